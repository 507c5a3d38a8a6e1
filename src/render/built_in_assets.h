#pragma once
// The data compiled into the program from assets/: the product catalogue CSV, the cover pack
// and the browser page. All three are views of constant bytes that live as long as the program.
#include <string_view>

#include "base/bytes/byte_reader.h"

namespace tolvaran {

std::string_view built_in_catalogue_csv();  // assets/product_catalogue.csv
Bytes built_in_cover_pack();                // assets/covers.pack
std::string_view built_in_page();           // assets/page.html, as stored

}  // namespace tolvaran
