#pragma once
// RangeDocSet: the docs of a segment whose value in one fast-field column lies in an inclusive
// range. It never holds every match at once: it asks the column for the matching rows of one
// window of docs at a time, starting with 128 docs and doubling, up to 100,000, while windows
// come back empty. A seek raises the next window's start to its target, so skipped docs are
// never read, and a long seek (128 docs or more past the last one) returns to small windows.
// A window of a multivalued column is read 100,000 value rows at a time.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/columnar/column/column.h"
#include "engine/query/doc_set.h"

namespace orvalin {

inline constexpr std::uint32_t kFirstFetchHorizon = 128;
inline constexpr std::uint32_t kLargestFetchHorizon = 100'000;
// A seek this far or further past the previous target resets the window to its first size.
inline constexpr std::uint32_t kLongSeek = 128;

// T is std::uint64_t (codes) or columnar::Ipv6Addr.
template <class T>
class RangeDocSet final : public DocSet {
 public:
  // Stands on the first match, or on TERMINATED; a range outside the column's values reads
  // nothing.
  RangeDocSet(Column<T> column, columnar::ValueRange<T> range);

  DocId advance() override;
  DocId seek(DocId target) override;
  SeekExactResult seek_exact(DocId target) override;
  DocId doc() const override { return cursor_ < loaded_.size() ? loaded_[cursor_] : TERMINATED; }
  // Estimates from the column's doc count, without reading it: a tenth of it, and 0.8 times it.
  std::uint32_t size_hint() const override { return column_docs_ / 10; }
  std::uint64_t cost() const override { return static_cast<std::uint64_t>(column_docs_ * 0.8); }

  std::uint32_t fetch_horizon() const { return fetch_horizon_; }

 private:
  // Loads the matches of the next windows, stopping at the first window that has some.
  void fetch();
  // Appends the docs among `rows` whose value lies in the range, reading at most 100,000 rows
  // at a time.
  void load_window(columnar::RowRange rows);

  std::vector<DocId> loaded_;
  std::size_t cursor_ = 0;
  std::optional<DocId> last_seek_target_;
  Column<T> column_;
  columnar::ValueRange<T> range_;
  DocId next_fetch_start_ = 0;
  std::uint32_t fetch_horizon_ = kFirstFetchHorizon;
  std::uint32_t column_docs_;
};

}  // namespace orvalin
