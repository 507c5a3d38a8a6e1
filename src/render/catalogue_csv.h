#pragma once
// The CSV dialect of the compiled-in product catalogue: records that continue over line
// breaks while a double quote is open, fields split at commas outside quotes, and the field
// cleaning that drops spaces and the apostrophe that spreadsheets put before codes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaran {

// The next record at `rest`, which moves past it; none once no text remains. Carriage
// returns at the end of each line go; a record whose double quotes are unbalanced takes in
// the next line, joined by a line feed.
std::optional<std::string> next_csv_record(std::string_view& rest);

// The fields of one record, always at least one. Quotes may open anywhere in a field; a
// doubled quote inside quotes stands for one quote.
std::vector<std::string> split_csv_fields(std::string_view record);

// Trimmed of white space, then one leading and one trailing ASCII apostrophe removed, then
// trimmed again.
std::string clean_catalogue_field(std::string_view field);

}  // namespace tolvaran
