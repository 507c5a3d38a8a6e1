// Opening document stores written by the kit: footer and skip index checks, the layers as views
// of the file, the block cache, and a truncation-and-corruption sweep.
#include <gtest/gtest.h>

#include <string>

#include "engine/store/doc_store_footer.h"
#include "engine/store/doc_store_reader.h"
#include "tools/engine_kit/store/doc_store_writer.h"
#include "tests/support/damage_sweep.h"

namespace orvalin {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Opens from memory through the same call that takes a file slice. Tests that pass no cache size
// get the default one.
IoResult<DocStoreReader> open_bytes(const Bytes& bytes, std::size_t cache_blocks = kDocStoreCacheBlocks) {
  return open_doc_store(FileSlice(OwnedBytes::from_vector(bytes)), cache_blocks);
}

std::string text_of(const OwnedBytes& bytes) { return std::string(bytes.as_slice().begin(), bytes.as_slice().end()); }

TEST(DocStore, OpensVersionsAndCompressorsWithLayerViews) {
  // Both format versions are crossed with both compressor ids. Opening does not decompress, so
  // plain text can stand in for the blocks.
  for (const std::uint32_t version : {1u, 2u}) {
    for (const std::uint8_t id : {0, 1}) {
      kit::DocStoreInput input;
      input.version = version;
      input.decompressor_id = id;
      input.blocks = bytes_of("compressed blocks");
      // The empty middle layer makes two neighbouring ends equal: the stored ends are 9, 9 and 20.
      // Equal ends are valid; only decreasing ones are refused.
      input.layers = {bytes_of("layer-one"), bytes_of(""), bytes_of("layer-three")};
      input.after_layers = bytes_of("ignored");
      auto owned = OwnedBytes::from_vector(kit::write_doc_store(input));
      // Taken before opening, so that the layers' addresses can be compared with positions in the
      // file.
      const std::uint8_t* const file_start = owned.data();
      const auto opened = open_doc_store(FileSlice(owned), kDocStoreCacheBlocks);
      ASSERT_TRUE(opened.has_value()) << opened.error().message();
      EXPECT_EQ(opened->doc_store_version, version);
      EXPECT_EQ(static_cast<int>(opened->decompressor_id), id);
      // "compressed blocks" is 17 bytes long, so the skip index starts at offset 17. Its count and
      // three ends take one byte each, which puts the first layer at 17 + 4.
      EXPECT_EQ(opened->data_len, 17u);
      EXPECT_EQ(opened->data.len(), 17u);
      // Count, three ends, 20 layer bytes and the 7 ignored ones.
      EXPECT_EQ(opened->skip_index_len, 1u + 3u + 20u + 7u);
      ASSERT_EQ(opened->skip_index->layers.size(), 3u);
      EXPECT_EQ(text_of(opened->skip_index->layers[0]), "layer-one");
      EXPECT_EQ(text_of(opened->skip_index->layers[1]), "");
      EXPECT_EQ(text_of(opened->skip_index->layers[2]), "layer-three");
      // Views of the file's buffer, not copies.
      EXPECT_EQ(opened->skip_index->layers[0].data(), file_start + 17 + 4);
      // A shared owner keeps the buffer alive for as long as a layer is held, even after the file
      // slice is gone.
      EXPECT_EQ(opened->skip_index->layers[0].owner(), owned.owner());
      ASSERT_NE(opened->cache, nullptr);
      EXPECT_EQ(opened->cache->capacity(), 100u);
      EXPECT_EQ(opened->cache->len(), 0u);
      // Opening reads no blocks through the cache, so neither counter has moved.
      EXPECT_EQ(opened->cache->hits() + opened->cache->misses(), 0u);
    }
  }
}

TEST(DocStore, NoLayersAndNoCache) {
  kit::DocStoreInput input;
  // With a layer count of zero, these bytes follow the index and must not be taken for a layer.
  input.after_layers = bytes_of("trailing");
  const auto opened = open_bytes(kit::write_doc_store(input), 0);
  ASSERT_TRUE(opened.has_value()) << opened.error().message();
  EXPECT_TRUE(opened->skip_index->layers.empty());
  // A cache size of 0 means no cache object, so code using the reader has to allow for a null
  // pointer.
  EXPECT_EQ(opened->cache, nullptr);
}

// Writes the given bytes in place of the encoded skip index, which allows counts and ends that the
// writer would not produce from a list of layers. Three bytes of blocks go before it.
Bytes with_raw_skip_index(Bytes skip) {
  kit::DocStoreInput input;
  input.blocks = bytes_of("blk");
  input.raw_skip_index = std::move(skip);
  return kit::write_doc_store(input);
}

TEST(DocStore, Refusals) {
  kit::DocStoreInput good;
  // This makes a body of four bytes: 0x81 for one layer, 0x82 for its end at 2, then "ab". There
  // are no blocks, so the stored data length is 0.
  good.layers = {bytes_of("ab")};
  const Bytes store = kit::write_doc_store(good);
  // Returns a copy with one footer byte replaced, counted from the footer's start. Offset 0 is the
  // low byte of the version, and offset 12 is the compressor id.
  const auto with = [&store](std::size_t at, std::uint8_t value) {
    Bytes bytes = store;
    bytes[bytes.size() - kDocStoreFooterSize + at] = value;
    return bytes;
  };
  kit::DocStoreInput long_data = good;
  long_data.data_len = 5;  // the body holds only the 4-byte skip index
  kit::DocStoreInput huge_data = good;
  // The largest 64-bit value, to which nothing can be added without wrapping around. A bounds
  // check that first added the footer's size would let it pass.
  huge_data.data_len = ~std::uint64_t{0};

  // The label names the case in failure output, since several cases share a message.
  struct Case {
    const char* label;
    Bytes bytes;
    IoErrorKind kind;
    std::string message;
  };
  // In the raw skip indexes, bytes of 0x80 and above end a number. So 0x82, 0x83, 0x81 reads as
  // two layers ending at 3 and 1, and the second would run backwards. In 0x82, 0x81, 0x05 the
  // second end never finishes. Four zero bytes and 0x81 put a single 1 at bit 28, giving
  // 268435456. A file shorter than the footer is reported as UnexpectedEof, the other damage as
  // InvalidData.
  const std::vector<Case> cases = {
      {"27 bytes", Bytes(27, 0), IoErrorKind::UnexpectedEof,
       "File corrupted. The file is smaller than Footer::SIZE_IN_BYTES (len=27)."},
      {"empty file", Bytes{}, IoErrorKind::UnexpectedEof,
       "File corrupted. The file is smaller than Footer::SIZE_IN_BYTES (len=0)."},
      {"version 0", with(0, 0), IoErrorKind::InvalidData, "Invalid doc store version 0"},
      {"version 3", with(0, 3), IoErrorKind::InvalidData, "Invalid doc store version 3"},
      {"compressor 2", with(12, 2), IoErrorKind::InvalidData, "Unknown doc store compressor id 2"},
      {"compressor 255", with(12, 255), IoErrorKind::InvalidData, "Unknown doc store compressor id 255"},
      {"data length past the body", kit::write_doc_store(long_data), IoErrorKind::InvalidData,
       "Doc store data length 5 exceeds the 4 bytes before the footer"},
      {"data length near 2^64", kit::write_doc_store(huge_data), IoErrorKind::InvalidData,
       "Doc store data length 18446744073709551615 exceeds the 4 bytes before the footer"},
      {"empty skip index", with_raw_skip_index({}), IoErrorKind::InvalidData, "Reach end of buffer while reading VInt"},
      {"layer end cut off", with_raw_skip_index({0x82, 0x81, 0x05}), IoErrorKind::InvalidData,
       "Reach end of buffer while reading VInt"},
      // 2^28 layers in 3 bytes: refused before any list is sized by it.
      {"layer count beyond the bytes", with_raw_skip_index({0, 0, 0, 0, 0x81, 1, 2, 3}), IoErrorKind::InvalidData,
       "Doc store skip index claims 268435456 layers in 3 bytes"},
      {"layer ends decrease", with_raw_skip_index({0x82, 0x83, 0x81, 'a', 'b', 'c'}), IoErrorKind::InvalidData,
       "Doc store skip index layer [3, 1) does not lie in its 3 bytes"},
      {"layer end past the bytes", with_raw_skip_index({0x81, 0x84, 'a', 'b', 'c'}), IoErrorKind::InvalidData,
       "Doc store skip index layer [0, 4) does not lie in its 3 bytes"},
  };
  for (const auto& c : cases) {
    const auto opened = open_bytes(c.bytes);
    // Stops at the first case that opens, because there would be no error to look at.
    ASSERT_FALSE(opened.has_value()) << c.label;
    EXPECT_EQ(opened.error().kind(), c.kind) << c.label;
    EXPECT_EQ(opened.error().message(), c.message) << c.label;
  }
}

TEST(DocStore, TwentyEightBytesPassTheLengthCheck) {
  // A bare footer: the length is fine, the (empty) skip index is what fails.
  kit::DocStoreInput input;
  // Setting an empty vector is not the same as leaving the field unset: unset, the writer still
  // encodes a layer count, and the store opens.
  input.raw_skip_index = Bytes{};
  const Bytes store = kit::write_doc_store(input);
  ASSERT_EQ(store.size(), 28u);
  const auto opened = open_bytes(store);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().message(), "Reach end of buffer while reading VInt");
}

TEST(DocStoreSweep, CutsAndFlippedBytesNeverReadOutside) {
  kit::DocStoreInput input;
  input.blocks = bytes_of("0123456789");
  input.layers = {bytes_of("first layer"), bytes_of("second")};
  input.after_layers = bytes_of("xy");
  const Bytes store = kit::write_doc_store(input);
  // Counts the stores that opened, so the sweep cannot pass merely because no input got as far as
  // the checks on layers.
  std::size_t opened_after_flips = 0;
  const auto check = [&opened_after_flips](const Bytes& bytes) {
    const auto opened = open_bytes(bytes);
    // A refusal is a good outcome for damaged bytes. The checks below are for those that still
    // open.
    if (!opened) return;
    ++opened_after_flips;
    // Whatever lengths the damaged bytes claim, the two parts and the footer must fit in the file
    // together.
    EXPECT_LE(opened->data_len + opened->skip_index_len + kDocStoreFooterSize, bytes.size());
    for (const auto& layer : opened->skip_index->layers) {
      std::size_t sum = 0;
      // Reads each byte of the layer, so that a view reaching outside the buffer is caught by a
      // sanitizer. The sum itself is of no interest.
      for (const std::uint8_t byte : layer.as_slice()) sum += byte;
      (void)sum;
    }
  };
  tolvaran::testing::for_each_cut(store, check);
  tolvaran::testing::for_each_flip(store, check, {0xFF, 0x01, 0x80, 0x7F});
  // Flips in the blocks and the layers' bytes leave the store openable.
  EXPECT_GT(opened_after_flips, 0u);
}

}  // namespace
}  // namespace orvalin
