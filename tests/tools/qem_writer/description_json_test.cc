// Reading module descriptions from JSON.
#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "tools/qem_writer/description_json.h"

namespace tolvaran::testing {
namespace {

using writer::parse_module_description;

using DescriptionJson = TempFolderTest;

// Feeds JSON text to parse_module_description together with a temporary folder, against which file
// members such as index.bin and seed.hex are resolved. One valid description is compared field by
// field with the parsed result, including how keys and indexes in facts, groups and summaries turn
// into numbers. A table of broken descriptions then checks that each one comes back as an error
// value whose message contains an expected fragment. The last test goes through
// load_module_description, which reads the text from a path and puts that path in front of the
// message.
constexpr std::string_view kDescription = R"({
  "metadata": {"module_slug": "tiny", "built_at": "2025-03-01T12:00:00Z"},
  "header": {"version": "1.2.3", "build_time": 1740830400, "salt": "000102030405060708090a0b0c0d0e0f",
             "form": "long", "directory_entry_size": 40, "extra_flags": 4},
  "relations": [{"name": "TREATS", "surfaces": ["treats"]}, {"name": "IS_A"}],
  "entities": ["zinc"],
  "aliases": {"zingiber officinale": "ginger"},
  "sources": [{"title": "Untitled"}, {"key": "review", "title": "Review", "locator": "https://example.org/r"}],
  "facts": [
    {"key": "t1", "subject": "turmeric", "relation": "TREATS", "object": "inflammation", "confidence": 0.7,
     "evidence": 4, "source": "review", "statement": "Turmeric eases inflammation."},
    {"subject": "ginger", "relation": null, "source": 0, "statement": "Ginger is a root."}
  ],
  "groups": [{"statement": "Turmeric helps.", "facts": ["t1", 1]}],
  "summaries": [
    {"key": ["t", "turmeric", "does"], "sentences": [["Turmeric eases inflammation.", ["t1", 1]]]},
    {"key": "p\u001fginger\u001fturmeric", "document": {"s": [], "extra": true}}
  ],
  "dictionary": "trained",
  "dictionary_capacity": 4096,
  "blocks": {"target_bytes": 1024, "rows_per_block": {"6": 16}},
  "compression_level": 3,
  "search_index_file": "index.bin",
  "signing_key_file": "seed.hex"
})";

// The two files must be written before parsing, because the parser reads them itself and an absent
// one is an error, as the missing_index_file case below shows.
TEST_F(DescriptionJson, ReadsEveryMember) {
  write("index.bin", {0, 1, 'i', 'd', 'x'});
  // 64 hex digits make the 32 bytes of a seed, each pair "aa" giving 0xaa. The newline checks that
  // a line ending in the file is accepted.
  const std::string seed = std::string(64, 'a') + "\n";
  write("seed.hex", {seed.begin(), seed.end()});
  auto description = parse_module_description(kDescription, folder_);
  ASSERT_TRUE(description) << description.error().message;

  // Metadata is held as JSON text. The spaces of the input are gone, but module_slug still comes
  // before built_at, which a parser that sorts members would turn round.
  EXPECT_EQ(description->metadata, R"({"module_slug":"tiny","built_at":"2025-03-01T12:00:00Z"})") << "member order kept";
  EXPECT_EQ(description->header.version_major, 1);
  EXPECT_EQ(description->header.version_minor, 2);
  EXPECT_EQ(description->header.version_patch, 3);
  EXPECT_EQ(description->header.display_time, 1740830400u) << "defaults to the build time";
  ASSERT_TRUE(description->header.salt);
  // The 32 hex digits decode in written order, so the final pair "0f" lands in byte 15.
  EXPECT_EQ((*description->header.salt)[15], 0x0f);
  EXPECT_EQ(description->header.directory_entry_size, 40u);
  EXPECT_EQ(description->header.extra_flags, 4);

  ASSERT_EQ(description->relations.size(), 2u);
  EXPECT_EQ(description->relations[1].name, "IS_A");
  EXPECT_TRUE(description->relations[1].surfaces.empty());
  EXPECT_EQ(description->aliases, (std::vector<std::pair<std::string, std::string>>{{"zingiber officinale", "ginger"}}));

  ASSERT_EQ(description->facts.size(), 2u);
  // The key "review" belongs to the second source, hence index 1. The first source has no key and
  // can be named by index alone, as fact 1 does with 0.
  EXPECT_EQ(description->facts[0].source, 1u) << "source by key";
  EXPECT_DOUBLE_EQ(description->facts[0].confidence, 0.7);
  EXPECT_EQ(description->facts[0].evidence, 4);
  // Fact 1 gives its relation as null and leaves its object out; both must end as an empty
  // optional.
  EXPECT_EQ(description->facts[1].relation, std::nullopt);
  EXPECT_EQ(description->facts[1].object, std::nullopt);
  EXPECT_EQ(description->facts[1].confidence, 1.0) << "default";
  // Keys and indexes may be mixed in one list: "t1" resolves to input fact 0 and 1 stays 1. Group
  // members remain input positions here, unlike the fact numbers in summary documents below.
  EXPECT_EQ(description->groups.at(0).members, (std::vector<std::size_t>{0, 1}));

  // ginger sorts before turmeric, so input fact 1 becomes fact 0 and fact 0 becomes fact 1.
  ASSERT_EQ(description->summaries.size(), 2u);
  // A key given as a list is joined with the 0x1F separator. The literal is split before "does"
  // because the d would otherwise be read as another hex digit of the escape.
  EXPECT_EQ(description->summaries[0].key, "t\x1Fturmeric\x1F" "does");
  // The list ["t1", 1] means input facts 0 and 1, which become fact ids 1 and 0. The ids keep the
  // order in which the sentence lists them, so the result is [1,0] and not sorted.
  EXPECT_EQ(description->summaries[0].document, R"({"s":[["Turmeric eases inflammation.",[1,0]]]})");
  EXPECT_EQ(description->summaries[1].key, "p\x1Fginger\x1Fturmeric");
  // A ready document is only rewritten without spaces; a member the parser does not know, such as
  // "extra", survives.
  EXPECT_EQ(description->summaries[1].document, R"({"s":[],"extra":true})");

  EXPECT_EQ(description->dictionary, writer::DictionaryMode::kTrained);
  EXPECT_EQ(description->dictionary_capacity, 4096u);
  EXPECT_EQ(description->blocks.target_bytes, 1024u);
  // JSON member names are strings, so the section id "6" has to be converted to the number 6.
  EXPECT_EQ(description->blocks.rows_per_block, (std::map<std::uint16_t, std::uint32_t>{{6, 16}}));
  EXPECT_EQ(description->compression_level, 3);
  EXPECT_EQ(description->search_index, (std::vector<std::uint8_t>{0, 1, 'i', 'd', 'x'}));
  ASSERT_TRUE(description->signing_seed);
  EXPECT_EQ((*description->signing_seed)[0], 0xaa);
}

// One row of the error table. The name becomes part of the test name, so it must be unique and
// made of letters, digits and underscores; the message is a fragment to be found, not the whole
// text.
struct BadDescription {
  const char* name;
  const char* json;
  const char* message;
};

// Adds the parameter through WithParamInterface because TempFolderTest already brings in the gtest
// base class, which TestWithParam would add a second time.
class DescriptionJsonErrors : public TempFolderTest, public ::testing::WithParamInterface<BadDescription> {};

// Even a syntax error must come back as a value and not as an exception. The assertion stops the
// test before error() is read from a successful result.
TEST_P(DescriptionJsonErrors, AreValuesNamingTheMember) {
  const auto description = parse_module_description(GetParam().json, folder_);
  ASSERT_FALSE(description);
  EXPECT_NE(description.error().message.find(GetParam().message), std::string::npos) << description.error().message;
}

// Fragments with a path, such as facts[0].objekt, check that the error names the exact element.
// Several values sit just past a limit: evidence 256 against 255, source 1 with a single source,
// fact 1 with a single fact. These tests write no files, so absent.bin and absent.hex cannot be
// found.
INSTANTIATE_TEST_SUITE_P(
    DescriptionJson, DescriptionJsonErrors,
    ::testing::Values(
        BadDescription{"syntax", R"({"facts": [)", "parse error"},
        BadDescription{"not_an_object", R"([1, 2])", "description: expected an object"},
        BadDescription{"unknown_member", R"({"fact": []})", "fact: unknown member"},
        BadDescription{"unknown_fact_member", R"({"facts": [{"subject": "a", "objekt": "b"}]})", "facts[0].objekt: unknown"},
        BadDescription{"missing_subject", R"({"facts": [{"statement": "x"}]})", "facts[0].subject: expected a string"},
        BadDescription{"confidence_text", R"({"facts": [{"subject": "a", "confidence": "high"}]})",
                       "facts[0].confidence: expected a number"},
        BadDescription{"evidence_too_large", R"({"facts": [{"subject": "a", "evidence": 256}]})",
                       "facts[0].evidence: 256 is above 255"},
        BadDescription{"negative_evidence", R"({"facts": [{"subject": "a", "evidence": -1}]})",
                       "expected a non-negative integer"},
        BadDescription{"unknown_source_key", R"({"facts": [{"subject": "a", "source": "nope"}]})", "no element has the key"},
        BadDescription{"source_index_out_of_range", R"({"sources": [{}], "facts": [{"subject": "a", "source": 1}]})",
                       "facts[0].source: there is no element 1"},
        BadDescription{"duplicate_fact_key", R"({"facts": [{"key": "k", "subject": "a"}, {"key": "k", "subject": "b"}]})",
                       "facts[1].key: \"k\" is used twice"},
        BadDescription{"group_member_out_of_range", R"({"facts": [{"subject": "a"}], "groups": [{"facts": [1]}]})",
                       "groups[0].facts[0]: there is no element 1"},
        BadDescription{"summary_both_forms", R"({"summaries": [{"key": "k", "document": {}, "sentences": []}]})",
                       "either \"document\" or \"sentences\""},
        BadDescription{"summary_sentence_shape", R"({"summaries": [{"key": "k", "sentences": [["only text"]]}]})",
                       "summaries[0].sentences[0]: expected [text, [facts]]"},
        BadDescription{"summary_key_type", R"({"summaries": [{"key": 5, "document": {}}]})", "summaries[0].key"},
        BadDescription{"version_two_parts", R"({"header": {"version": "1.2"}})", "header.version"},
        BadDescription{"version_too_large", R"({"header": {"version": [1, 2, 70000]}})", "header.version"},
        BadDescription{"salt_short", R"({"header": {"salt": "00ff"}})", "header.salt: expected 32 hex digits"},
        BadDescription{"header_form", R"({"header": {"form": "medium"}})", "header.form"},
        BadDescription{"rows_per_block_key", R"({"blocks": {"rows_per_block": {"six": 4}}})",
                       "blocks.rows_per_block.six: not a section id"},
        BadDescription{"dictionary_mode", R"({"dictionary": "auto"})", "dictionary: expected"},
        BadDescription{"missing_index_file", R"({"search_index_file": "absent.bin"})", "search_index_file: "},
        BadDescription{"bad_seed_file", R"({"signing_key_file": "absent.hex"})", "signing_key_file: "},
        BadDescription{"alias_target_type", R"({"aliases": {"x": 1}})", "aliases.x: expected a string"},
        BadDescription{"member_twice", R"({"aliases": {"cold": "common cold", "cold": "low temperature"}})",
                       "member \"cold\" appears twice in one object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DescriptionJson, LoadPrefixesErrorsWithThePath) {
  const std::string json = R"({"entities": [1]})";
  const auto path = write("bad.json", {json.begin(), json.end()});
  const auto description = writer::load_module_description(path);
  ASSERT_FALSE(description);
  // Compared as a whole, so it fixes the order of path, member and reason, and the ": " between
  // them.
  EXPECT_EQ(description.error().message, path.string() + ": entities[0]: expected a string");
  EXPECT_FALSE(writer::load_module_description(folder_ / "absent.json"));
}

}  // namespace
}  // namespace tolvaran::testing
