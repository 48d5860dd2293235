// The CRC-32 step (reflected polynomial 0xEDB88320, as in ISO-HDLC and IEEE
// 802.3) without initial or final inversion: the caller supplies the start
// value and any final step, so a checksum can be computed over pieces.
#pragma once

#include <cstddef>
#include <cstdint>

// `crc` updated by `len` bytes at `buf`; len 0 returns `crc`.
uint32_t UpDateCRC(uint32_t crc, const void* buf, size_t len);
