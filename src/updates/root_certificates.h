#pragma once
// The public root certificates that the update client trusts, compiled in at build time.
#include <string_view>

namespace tolvaran {

// PEM text of every trusted root certificate.
std::string_view built_in_root_certificates();

}  // namespace tolvaran
