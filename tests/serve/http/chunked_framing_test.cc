/*
 * Runs the chunked-body scanner over whole bodies and checks two results: the verdict, and how
 * many bytes were looked at before it was reached. Each case is repeated with the body cut into
 * pieces of different sizes, because the scanner keeps its state between calls and the cuts must
 * not change either result.
 */
#include "src/serve/http/chunked_framing.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tolvaran {
namespace {

constexpr std::size_t kFields = 4;

struct Case {
  std::string name;
  std::string body;
  ChunkedVerdict verdict;
  std::size_t scanned;  // how far the framing looked; npos: the whole body
};

// Each field is 6 bytes, which the expected positions below rely on.
std::string fields(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "a: b\r\n";
  return text;
}

// Fed in every split of its bytes, as reads cut them, each case comes to the same verdict at the
// same place.
TEST(ChunkedFraming, BoundsSizeLinesAndTrailersWhereverTheReadsCutThem) {
  // The bound counts the whole size line, extension included, so scanning stops at the first byte
  // past it and never reaches the data.
  const std::string long_extension = "5;" + std::string(kChunkLineLimit, 'e') + "\r\nhello\r\n0\r\n\r\n";
  const std::string long_last_line = "0;" + std::string(kChunkLineLimit, 'e') + "\r\n\r\n";
  const std::string wide_trailer = "0\r\nX-Wide: " + std::string(kTrailerLimit, 'w') + "\r\n\r\n";
  // Chunk data the size of the bound holds line breaks and is no line of its own.
  const std::string long_data = "1001\r\n" + std::string(4097, '\n') + "\r\n0\r\n\r\n";
  // "plain" ends after 10 + 11 + 5 = 26 bytes, leaving the next request untouched. Hex 1001 is
  // 4097. With five fields, the refusal falls at the end of the fifth: 3 + 6 × 5 = 33.
  const Case cases[] = {
      {"plain", "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\nGET / HTTP/1.1\r\n", ChunkedVerdict::ended, 26},
      {"extensions and trailer", "5;x=\"y\"\r\nhello\r\n0;last\r\nA: b\r\nC: d\r\n\r\n", ChunkedVerdict::ended,
       std::string::npos},
      {"upper-case hex", "A\r\n0123456789\r\n0\r\n\r\n", ChunkedVerdict::ended, std::string::npos},
      {"long data", long_data, ChunkedVerdict::ended, std::string::npos},
      {"unfinished", "5\r\nhel", ChunkedVerdict::reading, std::string::npos},
      {"fields at the bound", "0\r\n" + fields(kFields) + "\r\n", ChunkedVerdict::ended, std::string::npos},
      {"a field beyond the bound", "0\r\n" + fields(kFields + 1) + "\r\n", ChunkedVerdict::trailer_too_large,
       3 + 6 * (kFields + 1)},
      {"a size line beyond the bound", long_extension, ChunkedVerdict::line_too_long, kChunkLineLimit + 1},
      {"a last line beyond the bound", long_last_line, ChunkedVerdict::line_too_long, kChunkLineLimit + 1},
      {"a trailer beyond the bound", wide_trailer, ChunkedVerdict::trailer_too_large, 3 + kTrailerLimit + 1},
  };
  for (const Case& test : cases) {
    const std::size_t expected = test.scanned == std::string::npos ? test.body.size() : test.scanned;
    // Zero stands for one single read; steps of 1 and 3 also cut inside line breaks and size
    // lines.
    for (std::size_t split : {std::size_t{0}, std::size_t{1}, std::size_t{3}, test.body.size() / 2}) {
      // A verdict is final for its object, so each split starts a new one.
      ChunkedFraming framing(kFields);
      std::size_t scanned = 0;
      for (std::size_t at = 0; at < test.body.size() && framing.verdict() == ChunkedVerdict::reading;) {
        const std::size_t step = split == 0 ? test.body.size() : split;
        // The last piece may be shorter than the step, as substr() stops at the end. Adding up the
        // returned counts gives the position in the whole body.
        scanned += framing.scan(std::string_view(test.body).substr(at, step));
        at += step;
      }
      EXPECT_EQ(framing.verdict(), test.verdict) << test.name << ", split " << split;
      EXPECT_EQ(scanned, expected) << test.name << ", split " << split;
    }
  }
}

}  // namespace
}  // namespace tolvaran
