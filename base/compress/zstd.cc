#include "base/compress/zstd.h"

#include <zdict.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

namespace tolvaran {
namespace {

struct CCtxFree {
  void operator()(ZSTD_CCtx* p) const { ZSTD_freeCCtx(p); }
};

std::unexpected<Error> fail_code(ZSTD_ErrorCode code) { return fail(ZSTD_getErrorString(code)); }

// ZSTD_createDDict reports failure only as a null pointer. With automatic content detection
// the one failure the data can cause is a dictionary that claims the dictionary format (magic
// number first, long enough for a header) and whose tables do not load; anything else is memory.
ZSTD_ErrorCode ddict_failure(Bytes dictionary) {
  if (dictionary.size() >= 8) {
    std::uint32_t magic;
    std::memcpy(&magic, dictionary.data(), 4);
    if (magic == ZSTD_MAGIC_DICTIONARY) return ZSTD_error_dictionary_corrupted;
  }
  return ZSTD_error_memory_allocation;
}

}  // namespace

// The deleters are nested rather than in the anonymous namespace: where this file is compiled
// inside a unity batch, GCC warns of a member whose type has internal linkage.
struct ZstdDecompressor::State {
  struct DCtxFree {
    void operator()(ZSTD_DCtx* p) const { ZSTD_freeDCtx(p); }
  };
  struct DDictFree {
    void operator()(ZSTD_DDict* p) const { ZSTD_freeDDict(p); }
  };
  std::unique_ptr<ZSTD_DCtx, DCtxFree> context;
  std::unique_ptr<ZSTD_DDict, DDictFree> dictionary;  // null without a dictionary
};

ZstdDecompressor::ZstdDecompressor(std::unique_ptr<State> state) : state_(std::move(state)) {}
ZstdDecompressor::ZstdDecompressor(ZstdDecompressor&&) noexcept = default;
ZstdDecompressor& ZstdDecompressor::operator=(ZstdDecompressor&&) noexcept = default;
ZstdDecompressor::~ZstdDecompressor() = default;

Result<ZstdDecompressor> ZstdDecompressor::create() {
  auto state = std::make_unique<State>();
  state->context.reset(ZSTD_createDCtx());
  if (!state->context) return fail_code(ZSTD_error_memory_allocation);
  // Decoding at once accepts any window; decoding in steps must accept the same frames.
  const ZSTD_bounds windows = ZSTD_dParam_getBounds(ZSTD_d_windowLogMax);
  if (ZSTD_isError(windows.error)) return fail(ZSTD_getErrorName(windows.error));
  const std::size_t set = ZSTD_DCtx_setParameter(state->context.get(), ZSTD_d_windowLogMax, windows.upperBound);
  if (ZSTD_isError(set)) return fail(ZSTD_getErrorName(set));
  return ZstdDecompressor(std::move(state));
}

Result<ZstdDecompressor> ZstdDecompressor::with_dictionary(Bytes dictionary) {
  auto decompressor = create();
  if (!decompressor) return decompressor;
  // The dictionary object keeps its own copy, so the caller's bytes may go away.
  decompressor->state_->dictionary.reset(ZSTD_createDDict(dictionary.data(), dictionary.size()));
  if (!decompressor->state_->dictionary) return fail_code(ddict_failure(dictionary));
  // Stepped decoding finds the dictionary on the context.
  const std::size_t referenced =
      ZSTD_DCtx_refDDict(decompressor->state_->context.get(), decompressor->state_->dictionary.get());
  if (ZSTD_isError(referenced)) return fail(ZSTD_getErrorName(referenced));
  return decompressor;
}

Result<std::vector<std::uint8_t>> ZstdDecompressor::decompress(Bytes frame, std::size_t max_output) {
  // libzstd treats zero input bytes as zero frames and succeeds; here a frame is required.
  if (frame.empty()) return fail_code(ZSTD_error_srcSize_wrong);

  // The buffer is never larger than the caller's bound. A single frame that declares its
  // content size gets exactly that much, so a generous bound costs nothing.
  std::size_t capacity = max_output;
  const unsigned long long declared = ZSTD_getFrameContentSize(frame.data(), frame.size());
  if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != ZSTD_CONTENTSIZE_ERROR &&
      ZSTD_findFrameCompressedSize(frame.data(), frame.size()) == frame.size()) {
    if (declared > max_output) return fail_code(ZSTD_error_dstSize_tooSmall);
    capacity = static_cast<std::size_t>(declared);
  }
  std::vector<std::uint8_t> out(capacity);
  auto written = decompress_to(frame, out);
  if (!written) return std::unexpected(std::move(written.error()));
  out.resize(*written);
  return out;
}

Result<std::size_t> ZstdDecompressor::decompress_to(Bytes frame, std::span<std::uint8_t> out) {
  if (frame.empty()) return fail_code(ZSTD_error_srcSize_wrong);
  const unsigned long long declared = ZSTD_getFrameContentSize(frame.data(), frame.size());
  if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != ZSTD_CONTENTSIZE_ERROR && declared > out.size()) {
    return fail_code(ZSTD_error_dstSize_tooSmall);
  }
  ZSTD_DCtx* context = state_->context.get();
  const std::size_t written =
      state_->dictionary
          ? ZSTD_decompress_usingDDict(context, out.data(), out.size(), frame.data(), frame.size(),
                                       state_->dictionary.get())
          : ZSTD_decompressDCtx(context, out.data(), out.size(), frame.data(), frame.size());
  if (ZSTD_isError(written)) return fail(ZSTD_getErrorName(written));
  return written;
}

Result<std::optional<std::uint64_t>> zstd_frame_content_size(Bytes frame) {
  const unsigned long long declared = ZSTD_getFrameContentSize(frame.data(), frame.size());
  if (declared == ZSTD_CONTENTSIZE_UNKNOWN) return std::nullopt;
  if (declared == ZSTD_CONTENTSIZE_ERROR) {
    // The size query gives no reason; the frame-size query reads the same header and names it.
    const std::size_t found = ZSTD_findFrameCompressedSize(frame.data(), frame.size());
    if (ZSTD_isError(found)) return fail(ZSTD_getErrorName(found));
    return fail_code(ZSTD_error_frameParameter_unsupported);
  }
  return static_cast<std::uint64_t>(declared);
}

Result<std::vector<std::uint8_t>> ZstdDecompressor::decompress(Bytes frame, std::size_t max_output, const Watch& watch) {
  if (frame.empty()) return fail_code(ZSTD_error_srcSize_wrong);
  const unsigned long long declared = ZSTD_getFrameContentSize(frame.data(), frame.size());
  if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != ZSTD_CONTENTSIZE_ERROR && declared <= kWatchStep &&
      ZSTD_findFrameCompressedSize(frame.data(), frame.size()) == frame.size()) {
    auto out = decompress(frame, max_output);
    if (out && watch && !watch(*out)) return fail("decompression stopped");
    return out;
  }

  ZSTD_DCtx* context = state_->context.get();
  const std::size_t reset = ZSTD_DCtx_reset(context, ZSTD_reset_session_only);
  if (ZSTD_isError(reset)) return fail(ZSTD_getErrorName(reset));
  // Room for one byte past the bound tells an output that is too large.
  const std::size_t room_limit = max_output == SIZE_MAX ? max_output : max_output + 1;
  std::vector<std::uint8_t> out;
  ZSTD_inBuffer input{frame.data(), frame.size(), 0};
  std::size_t written = 0;
  for (;;) {
    if (written == out.size()) out.resize(std::min(room_limit, std::max(kWatchStep, 2 * out.size())));
    ZSTD_outBuffer output{out.data(), out.size(), written};
    const std::size_t consumed_before = input.pos;
    const std::size_t left = ZSTD_decompressStream(context, &output, &input);
    if (ZSTD_isError(left)) return fail(ZSTD_getErrorName(left));
    const bool progressed = output.pos != written || input.pos != consumed_before;
    if (output.pos != written) {
      written = output.pos;
      if (written > max_output) return fail_code(ZSTD_error_dstSize_tooSmall);
      if (watch && !watch(Bytes(out.data(), written))) return fail("decompression stopped");
    }
    if (left == 0 && input.pos == input.size) break;  // the last frame is complete and flushed
    if (!progressed) return fail_code(ZSTD_error_srcSize_wrong);  // the input ends inside a frame
  }
  out.resize(written);
  out.shrink_to_fit();
  return out;
}

Result<std::vector<std::uint8_t>> zstd_compress(Bytes input, int level, Bytes dictionary) {
  const std::size_t bound = ZSTD_compressBound(input.size());
  if (ZSTD_isError(bound)) return fail(ZSTD_getErrorName(bound));
  std::unique_ptr<ZSTD_CCtx, CCtxFree> context(ZSTD_createCCtx());
  if (!context) return fail_code(ZSTD_error_memory_allocation);

  std::vector<std::uint8_t> out(bound);
  const std::size_t written =
      dictionary.empty()
          ? ZSTD_compressCCtx(context.get(), out.data(), out.size(), input.data(), input.size(), level)
          : ZSTD_compress_usingDict(context.get(), out.data(), out.size(), input.data(), input.size(),
                                    dictionary.data(), dictionary.size(), level);
  if (ZSTD_isError(written)) return fail(ZSTD_getErrorName(written));
  out.resize(written);
  return out;
}

Result<std::vector<std::uint8_t>> zstd_train_dictionary(const std::vector<std::vector<std::uint8_t>>& samples,
                                                        std::size_t capacity) {
  if (samples.size() > UINT_MAX) return fail_code(ZSTD_error_srcSize_wrong);
  std::vector<std::uint8_t> joined;
  std::vector<std::size_t> sizes;
  sizes.reserve(samples.size());
  for (const auto& sample : samples) {
    joined.insert(joined.end(), sample.begin(), sample.end());
    sizes.push_back(sample.size());
  }

  std::vector<std::uint8_t> dictionary(capacity);
  const std::size_t written = ZDICT_trainFromBuffer(dictionary.data(), dictionary.size(), joined.data(), sizes.data(),
                                                    static_cast<unsigned>(sizes.size()));
  if (ZDICT_isError(written)) return fail(ZDICT_getErrorName(written));
  dictionary.resize(written);
  return dictionary;
}

}  // namespace tolvaran
