/*
 * Reads CSV text: next_csv_record takes one record off the front of `rest`, split_csv_fields cuts
 * a record at the commas outside quotes, and clean_catalogue_field tidies the text of a single
 * field.
 */
#include "src/render/catalogue_csv.h"

#include <algorithm>

#include "base/text/unicode.h"

namespace tolvaran {

std::optional<std::string> next_csv_record(std::string_view& rest) {
  if (rest.empty()) return std::nullopt;
  std::string record;
  bool first_line = true;
  while (true) {
    const std::size_t feed = rest.find('\n');
    std::string_view line = rest.substr(0, feed);
    rest = feed == std::string_view::npos ? std::string_view{} : rest.substr(feed + 1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!first_line) record.push_back('\n');
    record.append(line);
    first_line = false;
    const auto quotes = std::count(record.begin(), record.end(), '"');
    // An odd number of quotes means that a quoted field is still open, so the next line belongs to
    // this record; a doubled quote adds two and leaves the parity alone. A quote that is never
    // closed takes in the rest of the input.
    if (quotes % 2 == 0 || rest.empty()) return record;
  }
}

std::vector<std::string> split_csv_fields(std::string_view record) {
  std::vector<std::string> fields;
  std::string field;
  bool in_quotes = false;
  for (std::size_t i = 0; i < record.size(); ++i) {
    const char c = record[i];
    if (c == '"') {
      if (!in_quotes) {
        in_quotes = true;
      } else if (i + 1 < record.size() && record[i + 1] == '"') {
        field.push_back('"');
        ++i;
      } else {
        in_quotes = false;
      }
    } else if (c == ',' && !in_quotes) {
      fields.push_back(std::move(field));
      field.clear();
    } else {
      field.push_back(c);
    }
  }
  // The last field has no comma after it; an empty record therefore gives one empty field.
  fields.push_back(std::move(field));
  return fields;
}

std::string clean_catalogue_field(std::string_view field) {
  std::string_view text = trim_white_space(field);
  if (text.starts_with('\'')) text.remove_prefix(1);
  if (text.ends_with('\'')) text.remove_suffix(1);
  // The second trim removes space that stood inside the apostrophes: "' tea '" becomes "tea".
  return std::string(trim_white_space(text));
}

}  // namespace tolvaran
