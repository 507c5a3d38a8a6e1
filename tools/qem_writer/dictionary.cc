/*
 * Chooses the bytes of the compression dictionary from the description's mode. Only the trained
 * mode does real work: it trains on the statement rows and falls back to the rows themselves when
 * training gives nothing usable.
 */
#include "tools/qem_writer/dictionary.h"

#include <algorithm>

#include "base/compress/zstd.h"
#include "src/modules/module_format.h"

namespace tolvaran::writer {
namespace {

// zstd reads a dictionary that starts with this number as a trained one.
constexpr std::uint8_t kDictionaryMagic[4] = {0x37, 0xA4, 0x30, 0xEC};

std::vector<std::uint8_t> raw_content(std::span<const std::vector<std::uint8_t>> rows, std::size_t capacity) {
  std::vector<std::uint8_t> out;
  for (const auto& row : rows) {
    // Stops at the first row that does not fit, even if a later one would: with capacity 10, rows
    // of 6, 5 and 3 bytes leave only the first.
    if (out.size() + row.size() > capacity) break;
    out.insert(out.end(), row.begin(), row.end());
  }
  // Dropping one byte is enough to break the match, so the content is read as raw.
  if (out.size() >= 4 && std::equal(out.begin(), out.begin() + 4, kDictionaryMagic)) out.erase(out.begin());
  return out;
}

}  // namespace

Result<std::vector<std::uint8_t>> make_dictionary(const ModuleDescription& description,
                                                  std::span<const std::vector<std::uint8_t>> statement_rows) {
  switch (description.dictionary) {
    case DictionaryMode::kNone:
      return std::vector<std::uint8_t>{};
    case DictionaryMode::kGiven:
      return description.dictionary_bytes;
    case DictionaryMode::kTrained:
      break;
  }
  // Raw statement blocks never use a dictionary, so none is trained for them.
  if (const auto it = description.tables.find(qem::kStatementSection);
      it != description.tables.end() && it->second.frame == FrameKind::kRaw) {
    return std::vector<std::uint8_t>{};
  }
  if (statement_rows.empty() || description.dictionary_capacity == 0) return std::vector<std::uint8_t>{};
  const std::vector<std::vector<std::uint8_t>> samples(statement_rows.begin(), statement_rows.end());
  auto trained = zstd_train_dictionary(samples, description.dictionary_capacity);
  // A training failure is not passed on as an error; the raw rows are used instead.
  if (trained && !trained->empty()) return trained;
  return raw_content(statement_rows, description.dictionary_capacity);
}

}  // namespace tolvaran::writer
