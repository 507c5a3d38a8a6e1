#pragma once
// A writer of posting lists for tests and benchmarks, written from the format alone: per term a
// VInt skip length and one skip entry per full block of 128 docs (when there is one), the full
// blocks bit-packed in the four-lane layout (doc gaps, then term frequencies), and the last
// docs as VInt gaps followed by their term frequencies.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "engine/schema/field_options.h"
#include "engine/termdict/term_info.h"

namespace orvalin::kit {

// Which full blocks are strict (gaps and term frequencies stored less one). A block is strict
// only where its docs strictly increase and its frequencies are at least 1.
enum class StrictBlocks { Never, Always, Alternate };

struct TermPostings {
  std::vector<std::uint32_t> docs;        // ascending
  std::vector<std::uint32_t> term_freqs;  // one per doc, or empty for all 1
  std::vector<std::uint8_t> fieldnorm_ids;  // one per doc, or empty for all 0
};

// Appends the postings of terms of one field, each after the previous one, and gives each
// term's TermInfo relative to the field's bytes.
class FieldPostingsWriter {
 public:
  explicit FieldPostingsWriter(RecordOption record, StrictBlocks strict = StrictBlocks::Always)
      : record_(record), strict_(strict) {}

  // Bytes that no term owns, such as the end of another field.
  void add_padding(std::size_t count, std::uint8_t byte = 0xEE) { bytes_.insert(bytes_.end(), count, byte); }
  // Refused (with a message) when the docs do not ascend or the lists differ in length.
  std::expected<TermInfo, std::string> add_term(const TermPostings& term);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  RecordOption record_;
  StrictBlocks strict_;
  std::vector<std::uint8_t> bytes_;
};

// The byte offset, inside a term's postings, of full block `block`'s skip entry.
std::size_t skip_entry_offset(const std::vector<std::uint8_t>& term_bytes, RecordOption record, std::size_t block);

}  // namespace orvalin::kit
