// The CRC-32 step through zlib's crc32, which runs several times faster than
// a table slicing by 8: the compression streams and the binary-data values
// check every plain byte, so this sits on a hot path.
#include "core/checksum/crc_step.h"

#include <zlib.h>

uint32_t UpDateCRC(uint32_t crc, const void* buf, size_t len) {
  // zlib inverts before and after; a null buffer would ask it for its start
  // value instead.
  if (len == 0) return crc;
  return ~static_cast<uint32_t>(crc32_z(~crc, static_cast<const Bytef*>(buf), len));
}
