#pragma once
// FieldNormReader: the fieldnorm ids of one field in one segment, one byte per doc id, or one
// constant id for every doc when the segment keeps no norms for the field (or scoring does
// not need them).
#include <cstdint>
#include <optional>

#include "engine/fieldnorm/fieldnorm_table.h"
#include "engine/postings/doc_id.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin {

class FieldNormReader {
 public:
  // Every doc has the id; 1 (a length of 1) is what a field without norms reads as.
  static FieldNormReader constant(std::uint8_t id = 1) { return FieldNormReader(OwnedBytes(), id); }
  // One id per doc id.
  static FieldNormReader over(OwnedBytes ids) { return FieldNormReader(std::move(ids), std::nullopt); }

  // The constant id, when the reader has no bytes.
  std::optional<std::uint8_t> constant_id() const { return constant_; }
  // The id of `doc`, which must lie inside the bytes (every doc id below max_doc does: the
  // segment reader refuses shorter norms); any other doc is a broken invariant.
  std::uint8_t fieldnorm_id(DocId doc) const {
    if (constant_) return *constant_;
    if (doc >= ids_.len()) [[unlikely]] fail_beyond_norms();
    return ids_.data()[doc];
  }
  std::uint32_t fieldnorm(DocId doc) const { return fieldnorm_id_to_length(fieldnorm_id(doc)); }

 private:
  // Kept out of line: the read above is on every scored doc's path.
  [[noreturn]] static void fail_beyond_norms();

  FieldNormReader(OwnedBytes ids, std::optional<std::uint8_t> constant)
      : ids_(std::move(ids)), constant_(constant) {}

  OwnedBytes ids_;
  std::optional<std::uint8_t> constant_;
};

}  // namespace orvalin
