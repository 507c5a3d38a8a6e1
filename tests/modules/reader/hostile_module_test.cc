// A hostile module whose entity-name blocks each unpack to 256 MiB of zero bytes: 268 million
// empty rows where the block index says one. A question on it must stay small in memory, and
// the module's other tables must still serve.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "src/answer/answer_question.h"
#include "src/modules/block_reader.h"
#include "src/modules/knowledge_base.h"
#include "src/modules/row_lookups.h"
#include "tests/modules/reader/module_fixture.h"
#include "tools/qem_writer/byte_writer.h"
#include "tools/qem_writer/section_encoding.h"
#include "tools/qem_writer/table_encoding.h"

namespace tolvaran::testing {
namespace {

constexpr std::uint32_t kHostileBlockBytes = qem::kMaxDeclaredSize;  // 256 MiB, the most a block may declare

// One zstd frame of `size` zero bytes written as 128 KiB run-length blocks: 4 bytes each, so
// 256 MiB take 8 KiB.
std::vector<std::uint8_t> zero_frame(std::uint32_t size) {
  constexpr std::uint32_t kRun = 128 * 1024;
  // Magic, descriptor (4-byte content size, window descriptor present), window 2^17, content size.
  std::vector<std::uint8_t> frame = {0x28, 0xB5, 0x2F, 0xFD, 0x80, 0x38};
  writer::append_u32_le(frame, size);
  for (std::uint32_t done = 0; done < size;) {
    const std::uint32_t run = std::min(kRun, size - done);
    done += run;
    const std::uint32_t header = (done == size ? 1u : 0u) | (1u << 1) | (run << 3);  // last flag, RLE type, size
    frame.insert(frame.end(), {static_cast<std::uint8_t>(header), static_cast<std::uint8_t>(header >> 8),
                               static_cast<std::uint8_t>(header >> 16), 0x00});
  }
  return frame;
}

// The entity-name table of `names` (sorted, one per block) with every block replaced by a
// hostile one; the block index is the honest one.
writer::RawSection hostile_name_table(const std::vector<std::string>& names) {
  const Key32 key = derive_section_key(default_module_key(), kFixedSalt);
  writer::BlockIndex index;
  index.first_keys_flag = 1;
  std::vector<std::uint8_t> area;
  for (std::uint32_t k = 0; k < names.size(); ++k) {
    std::vector<std::uint8_t> block;
    writer::append_u32_le(block, kHostileBlockBytes);
    const auto frame = zero_frame(kHostileBlockBytes);
    block.insert(block.end(), frame.begin(), frame.end());
    apply_keystream(key, qem::kEntityNameSection, k, block);
    index.first_rows.push_back(k);
    index.offsets.push_back(area.size());
    index.first_keys.emplace_back(names[k].begin(), names[k].end());
    area.insert(area.end(), block.begin(), block.end());
  }
  index.first_rows.push_back(static_cast<std::uint32_t>(names.size()));
  index.offsets.push_back(area.size());
  const auto stored_index =
      writer::encode_compressed_section(qem::kEntityNameSection, writer::serialize_block_index(index), key, 3).value();
  std::vector<std::uint8_t> section;
  writer::append_u32_le(section, static_cast<std::uint32_t>(stored_index.size()));
  section.insert(section.end(), stored_index.begin(), stored_index.end());
  section.insert(section.end(), area.begin(), area.end());
  return {qem::kEntityNameSection, std::move(section), names.size()};
}

// Runs `work` in a child process and gives its peak resident size in bytes; none when the
// child did not finish normally.
std::optional<long> peak_resident_bytes(const std::function<void()>& work) {
  int channel[2];
  if (pipe(channel) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    work();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long peak = usage.ru_maxrss * 1024L;  // kibibytes on Linux
    const bool sent = write(channel[1], &peak, sizeof peak) == sizeof peak;
    _exit(sent ? 0 : 1);  // no exit handlers: the parent's test state is not the child's to tear down
  }
  close(channel[1]);
  long peak = 0;
  const bool received = child > 0 && read(channel[0], &peak, sizeof peak) == sizeof peak;
  close(channel[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return peak;
}

class HostileModuleTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    writer::ModuleDescription description = herbs_description();
    description.header.salt = kFixedSalt;
    // The names are unreadable, so the question's words reach their entities through surfaces.
    description.aliases = {{"ginger", "ginger"}, {"nausea", "nausea"}};
    description.section_overrides = {hostile_name_table({"ginger", "gingerol", "nausea"})};
    const auto image = build_image(description);
    ASSERT_LT(image.size(), 32u * 1024);
    std::filesystem::create_directories(folder_ / "modules");
    write("modules/herbs.qem", image);
    auto base = load_modules(folder_ / "modules", false, {}, default_module_key(), [](std::string_view) {});
    ASSERT_TRUE(base.has_value()) << base.error().message;
    kb_ = std::move(*base);
    ASSERT_EQ(kb_.modules.size(), 1u);
  }
  const ModuleFile& module() const { return *kb_.modules[0]; }

  KnowledgeBase kb_;
};

TEST_F(HostileModuleTest, QuestionStaysSmallInMemoryAndOtherTablesServe) {
  // The hostile frame really is 256 MiB of zeros (checked on a short one of the same make).
  auto context = ZstdDecompressor::create().value();
  EXPECT_EQ(context.decompress(zero_frame(300'000), 300'000).value(), std::vector<std::uint8_t>(300'000, 0));

  // In a child, so that the measure is this work's alone: a question, then every name row
  // twice (a damaged block is tried again on every read). The budget leaves room for the
  // sanitizer build's own overhead; without the limits one such block alone takes gigabytes.
  constexpr long kBudget = 256L * 1000 * 1000;
  const auto peak = peak_resident_bytes([&] {
    (void)answer_question(kb_, "Does ginger help with nausea?", 12, 5);
    const ModuleTable& names = *module().table(qem::kEntityNameTable);
    for (int round = 0; round < 2; ++round)
      for (std::uint32_t id = 0; id < names.row_count(); ++id) (void)read_row_bytes(module(), names, id);
  });
  ASSERT_TRUE(peak.has_value()) << "the child process failed";
  EXPECT_LT(*peak, kBudget);
  RecordProperty("peak_resident_bytes", std::to_string(*peak));

  // Here too, now that it is known to be cheap: the damaged blocks read as missing and are
  // never kept; the surfaces, facts, statements and sources answer the question.
  const ModuleTable& names = *module().table(qem::kEntityNameTable);
  for (std::uint32_t k = 0; k < names.block_count(); ++k) EXPECT_FALSE(load_string_block(module(), names, k)) << k;
  EXPECT_FALSE(read_row_bytes(module(), names, 0));
  {
    std::lock_guard lock(module().cache_lock());
    for (const auto& [key, entry] : module().block_cache().entries)
      EXPECT_NE(key >> 32, std::uint64_t{qem::kEntityNameSection});
  }
  const auto answer = answer_question(kb_, "Does ginger help with nausea?", 12, 5);
  ASSERT_TRUE(answer.has_value());
  std::vector<std::string> statements;
  for (const SupportingFact& fact : answer->supporting_facts) statements.push_back(fact.statement);
  EXPECT_THAT(statements, ::testing::Contains("Ginger may ease nausea."));
  EXPECT_EQ(read_source_row(module(), 0)->title, "Ginger review");
}

}  // namespace
}  // namespace tolvaran::testing
