// The CRC-32 accumulator over the core's CRC step.
#include "lib/checksum/crc.h"

#include "core/checksum/crc_step.h"

void crcAssign(uint32_t& crc) { crc = 0xFFFFFFFFu; }

void crcUpdate(uint8_t byte, uint32_t& crc) { crc = UpDateCRC(crc, &byte, 1); }

uint32_t crcOfArray(const void* buffer, uint16_t length, uint32_t seed) {
  return UpDateCRC(seed, buffer, length);
}
