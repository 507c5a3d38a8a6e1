#pragma once
// The one-byte field norm of a field's token count: ids 0 to 39 are exact lengths, and from 40
// on each run of 8 ids doubles its step, so 255 stands for 2013265944 tokens and more.
#include <cstdint>

namespace orvalin::kit {

// The length that id `id` stands for.
std::uint32_t fieldnorm_id_to_length(std::uint8_t id);
// The largest id whose length does not exceed `token_count`.
std::uint8_t fieldnorm_id_of(std::uint64_t token_count);

}  // namespace orvalin::kit
