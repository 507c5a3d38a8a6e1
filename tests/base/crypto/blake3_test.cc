/*
 * Checks the BLAKE3 wrapper against two independent sources: the official JSON vectors and, where
 * installed, the b3sum tool. The vectors are loaded once and shared, and they also supply the key
 * for the keyed tests. Input is fed whole or in uneven pieces, and output is read whole or from
 * several seek positions; every route must give the same bytes.
 */
#include "base/crypto/blake3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/base/crypto/hex.h"

namespace tolvaran {
namespace {

using testing::from_hex;

// The official vectors hash the repeating sequence 0, 1, ..., 250.
std::vector<std::uint8_t> vector_input(std::size_t length) {
  std::vector<std::uint8_t> input(length);
  for (std::size_t i = 0; i < length; ++i) input[i] = static_cast<std::uint8_t>(i % 251);
  return input;
}

struct VectorCase {
  std::size_t input_len;
  std::vector<std::uint8_t> hash;
  std::vector<std::uint8_t> keyed_hash;
};

struct Vectors {
  Key32 key;
  std::vector<VectorCase> cases;
};

const Vectors& vectors() {
  static const Vectors loaded = [] {
    Vectors v;
    std::ifstream file(TOLVARAN_FIXTURES_DIR "/blake3/test_vectors.json");
    if (!file) return v;  // no cases: the vector test reports the missing file
    const auto json = nlohmann::json::parse(file);
    // The key is used as the raw characters of the JSON string, not as hex, so its length must
    // equal the key size.
    const auto key = json.at("key").get<std::string>();
    if (key.size() != v.key.size()) std::abort();
    std::copy(key.begin(), key.end(), v.key.begin());
    for (const auto& c : json.at("cases"))
      v.cases.push_back({c.at("input_len").get<std::size_t>(), from_hex(c.at("hash").get<std::string>()),
                         from_hex(c.at("keyed_hash").get<std::string>())});
    return v;
  }();
  return loaded;
}

// Reading takes the hasher by const reference, so one hasher can be read many times at different
// positions.
std::vector<std::uint8_t> xof(const Blake3Hasher& hasher, std::uint64_t seek, std::size_t length) {
  std::vector<std::uint8_t> out(length);
  hasher.finalize_xof(seek, out);
  return out;
}

// Feeds `input` in chunk sizes that straddle block (64) and chunk (1024) boundaries.
void update_in_odd_pieces(Blake3Hasher& hasher, Bytes input) {
  // The first pieces end at offsets 1, 8, 71, 136 and 1159, crossing 64, 128 and 1024 on the way.
  // The list repeats for longer input, and the last piece is cut to what remains.
  static constexpr std::size_t kSizes[] = {1, 7, 63, 65, 1023, 1, 1025, 4097, 3};
  for (std::size_t done = 0, i = 0; done < input.size(); ++i) {
    const std::size_t n = std::min(kSizes[i % std::size(kSizes)], input.size() - done);
    hasher.update(input.subspan(done, n));
    done += n;
  }
}

TEST(Blake3, OfficialVectorsPlainAndKeyed) {
  ASSERT_FALSE(vectors().cases.empty()) << "no vectors in " TOLVARAN_FIXTURES_DIR "/blake3/test_vectors.json";
  for (const auto& c : vectors().cases) {
    SCOPED_TRACE(c.input_len);
    const auto input = vector_input(c.input_len);
    struct Mode {
      const char* name;
      // A plain function pointer, so the lambdas may not capture; the keyed one fetches the key
      // through vectors() instead.
      Blake3Hasher (*make)();
      const std::vector<std::uint8_t>& expected;
    };
    const Mode modes[] = {
        {"hash", [] { return Blake3Hasher(); }, c.hash},
        {"keyed_hash", [] { return Blake3Hasher::keyed(vectors().key); }, c.keyed_hash},
    };
    for (const auto& mode : modes) {
      SCOPED_TRACE(mode.name);
      const auto& expected = mode.expected;

      Blake3Hasher one_shot = mode.make();
      one_shot.update(input);
      EXPECT_EQ(xof(one_shot, 0, expected.size()), expected);
      const Digest32 digest = one_shot.finalize();
      // The 32-byte digest is the start of the extended output, so only that prefix is compared.
      EXPECT_TRUE(std::equal(digest.begin(), digest.end(), expected.begin()));

      Blake3Hasher pieces = mode.make();
      update_in_odd_pieces(pieces, input);
      EXPECT_EQ(xof(pieces, 0, expected.size()), expected);

      // Reads at seek positions that are not block-aligned land on the same bytes.
      for (std::size_t seek : {1, 31, 64, 100}) {
        // The expected output must be longer than the largest seek, 100, or this unsigned
        // subtraction would wrap.
        const std::size_t n = expected.size() - seek;
        EXPECT_EQ(xof(one_shot, seek, n), std::vector(expected.begin() + seek, expected.end())) << "seek " << seek;
      }
    }
    const Digest32 plain = blake3_hash(input);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), c.hash.begin()));
  }
}

TEST(Blake3, LongExtendedOutputReadInPiecesMatchesOneRead) {
  Blake3Hasher hasher = Blake3Hasher::keyed(vectors().key);
  hasher.update(vector_input(5000));
  // 12388 bytes, a multiple of none of the piece sizes, so each pass ends with a short read: 100,
  // 388 and 30 bytes.
  constexpr std::size_t kLength = 3 * 4096 + 100;
  const auto whole = xof(hasher, 0, kLength);

  // 4,096-byte pieces as the keystream reads them, then odd pieces that cross block boundaries.
  for (std::size_t piece : {std::size_t{4096}, std::size_t{1000}, std::size_t{37}}) {
    SCOPED_TRACE(piece);
    std::vector<std::uint8_t> joined;
    for (std::size_t seek = 0; seek < kLength; seek += piece) {
      const auto part = xof(hasher, seek, std::min(piece, kLength - seek));
      joined.insert(joined.end(), part.begin(), part.end());
    }
    EXPECT_EQ(joined, whole);
  }
}

TEST(Blake3, LargeInputMatchesCommandLineTool) {
  // A multi-megabyte input exercises the wide SIMD paths that the vectors' sizes do not all
  // reach; a long output read in 4,096-byte pieces checks seeking against an independent oracle.
  const auto input = vector_input((3 << 20) + 12345);
  const std::string path = ::testing::TempDir() + "/blake3_oracle_input";
  {
    // The inner scope closes the stream, so the data is flushed before b3sum opens the file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
  }
  constexpr std::size_t kLength = 5 * 4096 + 77;
  // Leaving names out matters because letters of the path could pass the hex filter below. With
  // stderr discarded, a missing tool shows up as empty output.
  const std::string command = "b3sum --no-names --length " + std::to_string(kLength) + " '" + path + "' 2>/dev/null";
  std::string expected_hex;
  {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_NE(pipe, nullptr);
    // An int keeps EOF distinct from every byte value; the filter drops the newline.
    for (int c; (c = std::fgetc(pipe.get())) != EOF;)
      if (std::isxdigit(c)) expected_hex.push_back(static_cast<char>(c));
  }
  // Removed before the skip, so the file is cleaned up on that path too.
  std::remove(path.c_str());
  if (expected_hex.empty()) GTEST_SKIP() << "b3sum is not available";
  const auto expected = from_hex(expected_hex);
  ASSERT_EQ(expected.size(), kLength);

  Blake3Hasher hasher;
  update_in_odd_pieces(hasher, input);
  std::vector<std::uint8_t> joined;
  // Five full reads and a last one of 77 bytes.
  for (std::size_t seek = 0; seek < kLength; seek += 4096) {
    const auto part = xof(hasher, seek, std::min<std::size_t>(4096, kLength - seek));
    joined.insert(joined.end(), part.begin(), part.end());
  }
  EXPECT_EQ(joined, expected);
}

}  // namespace
}  // namespace tolvaran
