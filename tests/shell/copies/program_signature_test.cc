/*
 * Checks the two signature schemes, from reading hex text up to accepting or refusing a copy in a
 * folder. The first tests settle the parts: hex decoding, signature paths, contexts and the file
 * digest. The later ones verify real signatures, which come from the fixture's own digest code, so
 * a mistake in hash_program_file cannot cancel itself out. Both schemes hash a context before the
 * file, and the second one hashes the version between them.
 */
#include "src/shell/program_signature.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/shell/copies/copy_fixture.h"

namespace tolvaran {
namespace {

using testing::sign_v1;
using testing::sign_v2;
using Hex = std::optional<std::vector<std::uint8_t>>;
using Bytes8 = std::vector<std::uint8_t>;

// White space is dropped at the ends but not inside, so "ab cd" fails. Empty text decodes to no
// bytes and is not a failure, which leaves it to the signature check to refuse an empty signature.
// "+1" has an even length and would pass a number parser that takes signs, so each character has
// to be a hex digit.
TEST(DecodeHex, ReadsPairsAndRefusesAnythingElse) {
  const struct {
    std::string_view text;
    Hex expected;
  } cases[] = {
      {"AB", Bytes8{0xab}},
      {"ab", Bytes8{0xab}},
      {"ab\n", Bytes8{0xab}},
      {" \t0f10\r\n", Bytes8{0x0f, 0x10}},
      {"\u00a0ff\u2003", Bytes8{0xff}},  // White_Space beyond ASCII is trimmed too
      {"", Bytes8{}},
      {" \n ", Bytes8{}},
      {"abc", std::nullopt},
      {"ab cd", std::nullopt},
      {"0g", std::nullopt},
      {"a\u00e9", std::nullopt},  // é: two bytes, so an even length but not ASCII
      {"+1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_hex(c.text), c.expected) << c.text;
}

// The ending is added, not exchanged: replacing what looks like an extension would turn
// "Tolvaran-0.6.0" into "Tolvaran-0.6.sig".
TEST(SignaturePaths, AppendToTheLastComponent) {
  EXPECT_EQ(make_sig_path("/opt/app/Tolvaran-0.6.0"), "/opt/app/Tolvaran-0.6.0.sig");
  EXPECT_EQ(make_sig2_path("/opt/app/Tolvaran-0.6.0"), "/opt/app/Tolvaran-0.6.0.sig2");
  EXPECT_EQ(make_sig_path("Tolvaran-0.6.0.exe"), "Tolvaran-0.6.0.exe.sig");
}

TEST(SignatureContexts, AreNineteenCharactersAndAZeroByteAndDiffer) {
  for (const auto* context : {&program_signature_context_v1(), &program_signature_context_v2()}) {
    // The zero byte belongs to these contexts, while sign_program takes the text without it and
    // appends it itself.
    EXPECT_EQ(context->back(), 0);
    for (std::size_t i = 0; i + 1 < context->size(); ++i) EXPECT_TRUE((*context)[i] >= 0x20 && (*context)[i] < 0x7f);
  }
  // With equal contexts, the two schemes would no longer be told apart by the first part of the
  // message.
  EXPECT_NE(program_signature_context_v1(), program_signature_context_v2());
}

class ProgramSignatureTest : public testing::CopyFolderTest {};

TEST_F(ProgramSignatureTest, DigestCoversContextVersionAndEveryByte) {
  const Bytes8 bytes = pattern(600'000);  // more than two hashing buffers
  const auto path = write("program", bytes);
  // The expected message is put together by hand: context with its zero byte, version, another
  // zero byte, then the file.
  Bytes8 expected(program_signature_context_v2().begin(), program_signature_context_v2().end());
  for (const char c : std::string_view("0.6.0")) expected.push_back(static_cast<std::uint8_t>(c));
  expected.push_back(0);
  expected.insert(expected.end(), bytes.begin(), bytes.end());
  EXPECT_EQ(hash_program_file(path, program_signature_context_v2(), "0.6.0").value(), blake3_hash(expected));

  // Without a version, neither its text nor its closing zero byte enters the digest, so the file
  // follows the context directly.
  Bytes8 plain(program_signature_context_v1().begin(), program_signature_context_v1().end());
  plain.insert(plain.end(), bytes.begin(), bytes.end());
  EXPECT_EQ(hash_program_file(path, program_signature_context_v1(), std::nullopt).value(), blake3_hash(plain));
}

TEST_F(ProgramSignatureTest, HashingAMissingFileNamesItAndTheSystemError) {
  const auto result = hash_program_file(folder_ / "absent", program_signature_context_v1(), std::nullopt);
  ASSERT_FALSE(result);
  // A search within the message is used because the path before "absent" depends on the test's
  // folder. Error 2 is ENOENT.
  EXPECT_NE(result.error().message.find("absent: No such file or directory (os error 2)"), std::string::npos);
}

TEST_F(ProgramSignatureTest, EachSchemeAcceptsOnlyItsOwnSignatureOverTheExactFile) {
  const Bytes8 bytes = pattern(1000);
  const auto path = write("program", bytes);
  const std::string v2 = sign_v2(bytes, "0.6.0");
  const std::string v1 = sign_v1(bytes);
  EXPECT_TRUE(verify_program_signature_v2(path, "0.6.0", v2));
  // White space around the hex text is allowed, so a signature file saved with a line end still
  // works.
  EXPECT_TRUE(verify_program_signature_v2(path, "0.6.0", " " + v2 + "\r\n"));
  EXPECT_TRUE(verify_program_signature_v1(path, v1));
  EXPECT_FALSE(verify_program_signature_v2(path, "0.7.0", v2));  // the version is signed too
  EXPECT_FALSE(verify_program_signature_v2(path, "0.6.0", v1));
  EXPECT_FALSE(verify_program_signature_v1(path, v2));
  // Dropping two of the 128 digits leaves valid hex, so it is the length of 63 bytes that has to
  // be refused here, and 65 bytes on the next line.
  EXPECT_FALSE(verify_program_signature_v2(path, "0.6.0", v2.substr(2)));  // 126 digits
  EXPECT_FALSE(verify_program_signature_v2(path, "0.6.0", v2 + "00"));     // 130 digits
  EXPECT_FALSE(verify_program_signature_v2(path, "0.6.0", ""));
  // A program that cannot be read counts as not verified.
  EXPECT_FALSE(verify_program_signature_v2(folder_ / "absent", "0.6.0", v2));
}

TEST_F(ProgramSignatureTest, AnyChangedOrAddedByteBreaksBothSchemes) {
  const Bytes8 bytes = pattern(1000);
  const std::string v2 = sign_v2(bytes, "0.6.0");
  const std::string v1 = sign_v1(bytes);
  Bytes8 flipped = bytes;
  flipped[777] ^= 0x01;
  Bytes8 longer = bytes;
  longer.push_back(0);
  // The three variants are one flipped bit in byte 777, one zero byte added (1001 bytes) and the
  // last byte cut off (999 bytes). The old signatures must fit none of them.
  for (const Bytes8& changed : {flipped, longer, Bytes8(bytes.begin(), bytes.end() - 1)}) {
    const auto path = write("program", changed);
    EXPECT_FALSE(verify_program_signature_v2(path, "0.6.0", v2));
    EXPECT_FALSE(verify_program_signature_v1(path, v1));
  }
}

TEST_F(ProgramSignatureTest, FindsOnlyACopyWithAGoodSig2File) {
  const Bytes8 bytes = pattern(5000);
  const auto path = place_copy("0.6.0", bytes);
  const auto found = find_verified_program_copy(folder_, "0.6.0");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, path);
  EXPECT_EQ(found->file.path(), path);

  // A signature text followed by a line end is still one.
  write_text("Tolvaran-0.6.0.sig2", sign_v2(bytes, "0.6.0") + "\n");
  EXPECT_TRUE(find_verified_program_copy(folder_, "0.6.0"));
}

// Each version below has its own reason to be refused. They share one folder and are looked up by
// exact version, so they do not affect each other.
TEST_F(ProgramSignatureTest, RefusesCopiesThatFailAnyCheck) {
  const Bytes8 bytes = pattern(5000);
  const std::string good = sign_v2(bytes, "0.6.0");

  // The 0.6.0 signature beside the same bytes saved as 0.7.0.
  place_copy("0.7.0", bytes, false);
  write_text("Tolvaran-0.7.0.sig2", good);
  // A first-scheme signature only.
  place_copy("0.8.0", bytes, false);
  // The lookup by version reads the ".sig2" file, so a correct first-scheme signature does not
  // count.
  write_text("Tolvaran-0.8.0.sig", sign_v1(bytes));
  // A signature file that is not UTF-8.
  place_copy("0.9.0", bytes, false);
  // The bytes 0xff and 0xfe cannot occur in UTF-8 text.
  write("Tolvaran-0.9.0.sig2", {0xff, 0xfe, 'a', 'b'});
  // A folder under a copy's name, with a signature over nothing.
  std::filesystem::create_directory(folder_ / "Tolvaran-0.10.0");
  // The signature would match if the folder were read as a file without content, so the refusal
  // has to come from the kind of the entry.
  write_text("Tolvaran-0.10.0.sig2", sign_v2({}, "0.10.0"));
  // A version that is not plain, though signed correctly.
  place_copy("1.0", bytes);
  // A signature file too large to be one: the real text after much white space.
  place_copy("0.11.0", bytes, false);
  // decode_hex trims leading spaces, which would leave a correct signature, so it takes a limit on
  // the file's size to refuse this one.
  write_text("Tolvaran-0.11.0.sig2", std::string(70'000, ' ') + sign_v2(bytes, "0.11.0"));
  // A pipe under the signature's name must not stall the check.
  place_copy("0.12.0", bytes, false);
  // A plain open for reading waits until something opens the pipe for writing, and nothing here
  // does.
  ASSERT_EQ(::mkfifo((folder_ / "Tolvaran-0.12.0.sig2").c_str(), 0600), 0);
  // A missing copy.
  write_text("Tolvaran-0.13.0.sig2", good);

  for (const char* version : {"0.7.0", "0.8.0", "0.9.0", "0.10.0", "1.0", "0.11.0", "0.12.0", "0.13.0"}) {
    EXPECT_FALSE(find_verified_program_copy(folder_, version)) << version;
  }
}

TEST_F(ProgramSignatureTest, ThePipeUnderACopysNameIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo((folder_ / "Tolvaran-0.6.0").c_str(), 0700), 0);
  // The signature covers no bytes, so a pipe treated as an empty file would pass.
  write_text("Tolvaran-0.6.0.sig2", sign_v2({}, "0.6.0"));
  EXPECT_FALSE(find_verified_program_copy(folder_, "0.6.0"));
}

// Trust comes from the signature alone. The mode of the file matters later, when the system is
// asked to start it.
TEST_F(ProgramSignatureTest, TheExecuteBitNeitherGrantsNorDeniesTrust) {
  const Bytes8 bytes = pattern(100);
  const auto path = place_copy("0.6.0", bytes);
  ::chmod(path.c_str(), 0644);
  EXPECT_TRUE(find_verified_program_copy(folder_, "0.6.0"));
  place_copy("0.7.0", bytes, false);  // executable, unsigned
  EXPECT_FALSE(find_verified_program_copy(folder_, "0.7.0"));
}

}  // namespace
}  // namespace tolvaran
