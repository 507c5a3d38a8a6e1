#include "engine/fieldnorm/fieldnorm_reader.h"

#include "engine/storage/invariant.h"

namespace orvalin {

std::uint8_t FieldNormReader::fieldnorm_id(DocId doc) const {
  if (constant_) return *constant_;
  if (doc >= ids_.len()) assertion_failed("doc < fieldnorm data length");
  return ids_.data()[doc];
}

}  // namespace orvalin
