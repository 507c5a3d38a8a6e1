/*
 * Checks the two stages of reading a catalogue CSV and the cleaning of a single field. Cutting the
 * text into records has to respect quotes, because a quoted field may hold a line break; the
 * quotes stay in the record and are resolved when it is split into fields.
 */
#include "src/render/catalogue_csv.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tolvaran {
namespace {

using Records = std::vector<std::string>;
using Fields = std::vector<std::string>;

// The parameter is a local copy of the view, and each call shortens it from the front until
// nullopt ends the loop. Empty text therefore gives no records, while a lone line feed gives one
// empty record.
Records all_records(std::string_view text) {
  Records records;
  while (std::optional<std::string> record = next_csv_record(text)) records.push_back(*record);
  return records;
}

TEST(NextCsvRecord, SplitsLinesAndJoinsOpenQuotes) {
  struct Case {
    std::string_view text;
    Records expected;
  };
  const Case cases[] = {
      {"", {}},
      {"a,b\r\nc,d\r\n", {"a,b", "c,d"}},
      {"a,b\nc,d", {"a,b", "c,d"}},
      {"a\r\r\n\r\nb", {"a", "", "b"}},              // every end-of-line CR goes; blank lines stay
      {"x,\"Oil,\r\n8 oz\",y\r\nz", {"x,\"Oil,\n8 oz\",y", "z"}},  // a quoted line break
      {"a,\"\"\"q\"\"\"\nb", {"a,\"\"\"q\"\"\"", "b"}},  // doubled quotes keep the parity
      {"a,\"open\nb\nc", {"a,\"open\nb\nc"}},          // unbalanced to the end of the text
      {"\n", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(all_records(c.text), c.expected) << c.text;
}

TEST(NextCsvRecord, AdvancesTheCursorPastEachRecord) {
  std::string_view rest = "one\r\ntwo";
  EXPECT_EQ(next_csv_record(rest), "one");
  EXPECT_EQ(rest, "two");
  EXPECT_EQ(next_csv_record(rest), "two");
  EXPECT_TRUE(rest.empty());
  EXPECT_EQ(next_csv_record(rest), std::nullopt);
}

TEST(SplitCsvFields, FollowsTheQuoteRules) {
  struct Case {
    std::string_view record;
    Fields expected;
  };
  // In the last case the first quote opens a quoted part and the next two make one literal quote,
  // so the field is a" with the part still open.
  const Case cases[] = {
      {"", {""}},
      {",", {"", ""}},
      {"a,b,,c", {"a", "b", "", "c"}},
      {"u,\"Oil, 8 oz\",v", {"u", "Oil, 8 oz", "v"}},
      {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
      {"ab\"c,d\"e", {"abc,de"}},              // a quote mid-field opens a quoted part
      {"\"line\none\",2", {"line\none", "2"}},
      {"\"unclosed,rest", {"unclosed,rest"}},  // kept whatever the flag at the end
      {"\"\"", {""}},
      {"\"a\"\"", {"a\""}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_csv_fields(c.record), c.expected) << c.record;
}

TEST(CleanCatalogueField, TrimsAndDropsOneApostropheAtEachEnd) {
  // White space goes first, then one apostrophe at each end, then white space again: "' a '"
  // becomes " a " and then "a". A lone apostrophe is both ends at once and leaves nothing.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {" '12345 ", "12345"}, {"'", ""},          {"''", ""},         {"'''x'''", "''x''"},
      {" $12.50 ", "$12.50"}, {"\t' a '\t", "a"}, {"O'Brien", "O'Brien"}, {"", ""},
      {"\u00A0x\u3000", "x"},  // Unicode white space
  };
  for (const auto& [field, cleaned] : cases) EXPECT_EQ(clean_catalogue_field(field), cleaned) << field;
}

}  // namespace
}  // namespace tolvaran
