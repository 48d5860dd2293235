// The stored layouts of the binary-data stores that came before the current
// one (bindata_format.h). Nothing writes them any more; the table converter
// reads them. All integers are little-endian.
//
// One-file store (the table's full file name with ".KBD"):
//   0   6  "MERID+" (upper case)
//   6   .. resources as in the older volumes below; a record names its
//          resource by "НачДанных" (offset of the head), "Размер",
//          "СохрРазмер" (length with the 3-byte head) and "CRCресурса".
//
// Older multi-volume store:
//   Lock file (named as the current one, ".KVL"), at least 1028 bytes, no head:
//     0   4    uint32 CRC of bytes 4..1027 (bindata_format.h's CRC, kept as
//              it is, never replaced)
//     4   1024 256 int32 used sizes, volume 0 first
//   Volume (".k00" .. ".kff"):
//     0   10   "Merid+", uint32 version 2; no used-size field
//     10  ..   resources
//   Resource: a 3-byte head, then the data:
//     0   2    "bd"
//     2   1    flag: not 0 = the data is in the compressed-stream format
//   Records name a resource by "N файла" (when the table has it),
//   "Нач.Данных" (offset of the head) and "СохрРазмер" (length with the
//   head). Volume 0 with start 0 means no data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/exceptions/exceptions.h"

class TStream;
class TSubSchema;

inline constexpr char kOneFileSignature[] = "MERID+";
inline constexpr size_t kOneFileSignatureSize = 6;

inline constexpr uint32_t kBinData4Version = 2;
inline constexpr size_t kBinData4LockFileSize = 1028;
inline constexpr size_t kBinData4SizesOffset = 4;
inline constexpr size_t kBinData4ResourceHeadSize = 3;

// The descriptor fields of a one-file store's table.
inline constexpr char kOneFileStartField[] = "НачДанных";

// Failures of the older multi-volume store.
class EBinData4Error : public ESException {
  KALO_EXCEPTION(EBinData4Error, ESException)
 public:
  using ESException::ESException;
};

// The 10-byte head of an older volume.
std::string BinData4VolumeHead();

// The table keeps its binary data in a one-file store: "НачДанных",
// "Размер", "СохрРазмер" and "CRCресурса" all exist as int32 fields.
bool IsOldOneFileBinData(const TSubSchema* table);
// The one-file store's name: the table's full file name with ".KBD".
std::string OldOneFileBinDataFileName(const TSubSchema* table);
// The stream begins with "MERID+" (upper case only); false for no stream
// or fewer than 6 bytes. The stream's position is put back.
bool CheckOldOneFileBinDataFileHeader(TStream* stream);

// The file `name` is an older lock file: it opens for reading and writing
// with sharing, and the CRC at 0 matches the 1024 bytes after it. Any
// failure answers false.
bool IsBinData4(const std::string& name);
