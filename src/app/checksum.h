// Checksums of byte arrays, to tell whether bytes are those named before.
#pragma once

#include <cstdint>
#include <vector>

// zlib's CRC-32 of the bytes.
uint32_t Crc32(const std::vector<uint8_t>& bytes);
