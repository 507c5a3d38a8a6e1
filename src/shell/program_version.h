#pragma once
// The program's compiled-in version and publish date, as the start-up line, --version and
// --info show them.
#include <string_view>

namespace tolvaran {

inline constexpr std::string_view kProgramVersion = TOLVARAN_VERSION;
inline constexpr std::string_view kProgramPublished = "2026-11-27";

}  // namespace tolvaran
