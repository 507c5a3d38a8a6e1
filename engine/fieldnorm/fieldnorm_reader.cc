/*
 * Fails an assertion when a doc id lies beyond the norms.
 */
#include "engine/fieldnorm/fieldnorm_reader.h"

#include "engine/storage/invariant.h"

namespace orvalin {

void FieldNormReader::fail_beyond_norms() { assertion_failed("doc < fieldnorm data length"); }

}  // namespace orvalin
