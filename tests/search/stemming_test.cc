/*
 * Checks stem_word against the Snowball English list, against a short table of edge cases and from
 * four threads at once. read_stem_list loads two parallel files, so a word and its stem share an
 * index. kept_unchanged restates which words must come back as they are, and the list tests use it
 * to choose or skip the expected stem. The list has to be installed on the machine: a file that
 * cannot be read fails the test and does not skip it.
 */
#include "src/search/stemming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/platform/files.h"

namespace tolvaran {
namespace {

// Debian's snowball-data: the English vocabulary and, line for line, its Porter2 stems.
constexpr std::string_view kSnowballEnglishDir = "/usr/share/snowball/data/english";

std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  const auto bytes = read_whole_file(path);
  if (!bytes) {
    // ADD_FAILURE does not stop the test, so the caller goes on with an empty list.
    ADD_FAILURE() << "cannot read the Snowball English list (install snowball-data): " << bytes.error().message;
    return lines;
  }
  std::string current;
  for (std::uint8_t b : *bytes) {
    if (b == '\n') {
      lines.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(static_cast<char>(b));
    }
  }
  // Keeps a last line that has no newline; a file ending in a newline gains no empty line.
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

struct StemList {
  std::vector<std::string> words;
  std::vector<std::string> stems;
};

StemList read_stem_list() {
  const std::filesystem::path dir(kSnowballEnglishDir);
  return {read_lines(dir / "voc.txt"), read_lines(dir / "output.txt")};
}

// Words our rules keep as they are, whatever the stemmer would make of them.
bool kept_unchanged(std::string_view word) {
  // The size is in bytes. The cast is needed because a plain char may be signed, and then no byte
  // would compare as 0x80 or more.
  return word.size() < 4 || std::any_of(word.begin(), word.end(), [](char c) {
           const auto b = static_cast<unsigned char>(c);
           return b >= 0x80 || (b >= '0' && b <= '9');
         });
}

TEST(StemWord, MatchesTheSnowballEnglishList) {
  const StemList list = read_stem_list();
  ASSERT_FALSE(list.words.empty());
  ASSERT_EQ(list.words.size(), list.stems.size());
  std::size_t stemmed = 0;
  std::size_t mismatches = 0;
  for (std::size_t i = 0; i < list.words.size(); ++i) {
    const std::string& word = list.words[i];
    const std::string& expected = kept_unchanged(word) ? word : list.stems[i];
    if (!kept_unchanged(word)) ++stemmed;
    const std::string got = stem_word(word);
    // Counts each mismatch but prints the first 10 only, so a broken stemmer does not flood the
    // log.
    if (got != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "line " << i + 1 << ": " << word << " -> " << got << ", expected " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_GT(stemmed, list.words.size() / 2);  // the list really exercised the stemmer
}

TEST(StemWord, LeavesShortDigitAndNonAsciiWordsUnchanged) {
  struct Case {
    std::string_view word;
    std::string_view stem;
  };
  const Case cases[] = {
      {"", ""},
      {"any", "any"},  // the stemmer alone would give "ani"
      {"tea", "tea"},
      {"b12", "b12"},
      {"omega3s", "omega3s"},  // digit anywhere
      {"3rd", "3rd"},
      {"cafés", "cafés"},
      {"naïvely", "naïvely"},
      {"runs", "run"},  // 4 bytes: stemmed
      {"zinc", "zinc"},
      {"nutritional", "nutrit"},
      {"generously", "generous"},
  };
  for (const Case& c : cases) EXPECT_EQ(stem_word(c.word), c.stem) << c.word;
}

TEST(StemWord, GivesTheSameStemsOnConcurrentThreads) {
  const StemList list = read_stem_list();
  ASSERT_EQ(list.words.size(), list.stems.size());
  // Each thread writes its own slot and only reads the list, so no lock is needed; the counts are
  // read after the joins.
  std::array<std::size_t, 4> mismatches{};
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&list, &mismatches, t] {
      for (std::size_t i = 0; i < list.words.size(); ++i) {
        if (!kept_unchanged(list.words[i]) && stem_word(list.words[i]) != list.stems[i]) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t count : mismatches) EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace tolvaran
