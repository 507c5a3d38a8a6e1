/*
 * Looks the name up by the variant's index, so kNames must keep the order of DocValue's
 * alternatives.
 */
#include "tools/engine_kit/index/document.h"

namespace orvalin::kit {

std::string_view doc_value_kind_name(const DocValue& value) {
  static constexpr std::string_view kNames[] = {"text", "u64", "i64", "f64", "bool", "date", "bytes"};
  return kNames[value.index()];
}

}  // namespace orvalin::kit
