// The chip image: one buffer as large as the largest chip, used in place by every subsystem.
// Its active range is the first `size` bytes of the selected chip type.
#pragma once

#include <array>
#include <cstdint>

namespace pellam {

inline constexpr int kDataBufferSize = 131072;
inline constexpr std::uint8_t kErasedByte = 0xFF;

using DataBuffer = std::array<std::uint8_t, kDataBufferSize>;

// Sum of the bytes modulo 65536.
std::uint16_t BufferChecksum(const std::uint8_t* data, int length);

// The CRC-32 of zip and Ethernet (reflected polynomial 0xEDB88320).
std::uint32_t BufferCrc32(const std::uint8_t* data, int length);

}  // namespace pellam
