// Digest and signature statuses, with the publisher key passed in.
#include <gtest/gtest.h>

#include <unistd.h>

#include "src/modules/module_verify.h"
#include "tests/modules/reader/module_fixture.h"
#include "tools/qem_writer/image_patch.h"

namespace tolvaran::testing {
namespace {

using Image = std::vector<std::uint8_t>;

class VerifyModuleTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    publisher_ = ed25519_public_key_from_seed(development_seed());
    writer::ModuleDescription description = herbs_description();
    description.search_index = Image(300, 0xAB);
    unsigned_image_ = build_image(description);
    description.signing_seed = development_seed();
    signed_image_ = build_image(description);
  }

  ModuleSignatureStatus status_of(const Image& image) {
    auto module = open_module(write("m.qem", image), default_module_key());
    EXPECT_TRUE(module) << module.error().message;
    if (!module) return ModuleSignatureStatus::kUnchecked;
    EXPECT_EQ((*module)->signature_status(), ModuleSignatureStatus::kUnchecked);
    const ModuleSignatureStatus status = verify_module_file(**module, publisher_);
    EXPECT_EQ((*module)->signature_status(), status);
    return status;
  }

  Ed25519PublicKey publisher_;
  Image unsigned_image_, signed_image_;
};

TEST_F(VerifyModuleTest, Statuses) {
  Image other_signer = signed_image_;
  Ed25519Seed other_seed = development_seed();
  other_seed[0] ^= 1;
  ASSERT_TRUE(writer::resign(other_signer, other_seed));
  Image bad_signature = signed_image_;
  bad_signature.back() ^= 0x01;
  Image bad_digest = signed_image_;
  bad_digest[qem::kDigestOffset + 31] ^= 0x01;

  const struct {
    const char* what;
    const Image* image;
    ModuleSignatureStatus status;
  } cases[] = {
      {"signed by the publisher", &signed_image_, ModuleSignatureStatus::kVerified},
      {"unsigned, intact", &unsigned_image_, ModuleSignatureStatus::kUnsigned},
      {"signed with another key", &other_signer, ModuleSignatureStatus::kNotSignedByPublisher},
      {"signature changed", &bad_signature, ModuleSignatureStatus::kNotSignedByPublisher},
      {"stored digest changed", &bad_digest, ModuleSignatureStatus::kModifiedOrDamaged},
  };
  for (const auto& c : cases) EXPECT_EQ(status_of(*c.image), c.status) << c.what;
}

TEST_F(VerifyModuleTest, DigestCoversSearchIndexButNotItself) {
  auto built = writer::build_module([&] {
                 writer::ModuleDescription description = herbs_description();
                 description.search_index = Image(300, 0xAB);
                 description.signing_seed = development_seed();
                 return description;
               }())
                   .value();
  const writer::SectionPlacement* index = built.section(qem::kSearchIndexSection);
  ASSERT_NE(index, nullptr);
  Image image = built.image;
  image[index->offset + 150] ^= 0x01;
  EXPECT_EQ(status_of(image), ModuleSignatureStatus::kModifiedOrDamaged);
}

TEST_F(VerifyModuleTest, WrongPublisherKeyIsNotSignedByPublisher) {
  publisher_ = {};  // not a valid point encoding of a usable key
  EXPECT_EQ(status_of(signed_image_), ModuleSignatureStatus::kNotSignedByPublisher);
}

TEST_F(VerifyModuleTest, FileOnDiskDecides) {
  const auto path = write("m.qem", signed_image_);
  auto module = open_module(path, default_module_key()).value();

  // Removed after loading: verified from the mapping.
  std::filesystem::remove(path);
  EXPECT_EQ(verify_module_file(*module, publisher_), ModuleSignatureStatus::kVerified);

  // Replaced on disk by a changed file: the next check finds it.
  Image changed = signed_image_;
  changed[200] ^= 1;
  write("m.qem", changed);
  EXPECT_EQ(verify_module_file(*module, publisher_), ModuleSignatureStatus::kModifiedOrDamaged);

  // Replaced by a shorter file that still opens: damaged, never the mapping's answer.
  write("m.qem", Image(signed_image_.begin(), signed_image_.begin() + 1000));
  EXPECT_EQ(verify_module_file(*module, publisher_), ModuleSignatureStatus::kModifiedOrDamaged);

  // Grown, or given another signature, behind the bytes the digest covers: not the loaded file.
  Image grown = signed_image_;
  grown.push_back(0);
  Image resigned = signed_image_;
  resigned.back() ^= 1;
  for (const Image& on_disk : {grown, resigned}) {
    write("m.qem", on_disk);
    EXPECT_EQ(verify_module_file(*module, publisher_), ModuleSignatureStatus::kModifiedOrDamaged);
  }
  write("m.qem", signed_image_);
  EXPECT_EQ(verify_module_file(*module, publisher_), ModuleSignatureStatus::kVerified);
}

TEST_F(VerifyModuleTest, TooShortToCoverHeader) {
  // A signed file of 191 bytes covers 127: damaged without reading anything. Build it by hand,
  // since no module of that size opens; a mapping alone is enough to check.
  auto small = std::make_shared<ModuleFile>();
  small->path = write("small.qem", Image(191, 0));
  small->mapping = MappedFile::open(small->path).value();
  small->is_signed = true;
  EXPECT_EQ(verify_module_file(*small, publisher_), ModuleSignatureStatus::kModifiedOrDamaged);
}

}  // namespace
}  // namespace tolvaran::testing
