#pragma once
// CRC-32 (IEEE), the checksum of file footers and of the watched meta file.
#include <cstdint>
#include <span>

namespace orvalin {

// Continues a checksum over more bytes; start from 0.
std::uint32_t crc32_update(std::uint32_t crc, std::span<const std::uint8_t> bytes);

}  // namespace orvalin
