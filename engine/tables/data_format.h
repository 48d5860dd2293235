// The permanent part (.KDT, kind 2): its head, the record area, a copy of the
// head after the area and an 18-byte trailer that ends the file.
//
// Prefix, 18 bytes (the first bytes of every head; alone it is the trailer):
//   offset  0  10  common header, kind 2; version byte (7) 4 when written,
//                  byte 8 at least 2
//   offset 10   4  CRC of the whole head (the trailer: of its 18 bytes) with
//                  this field 0 (HeadCRC)
//   offset 14   4  head length H, at most 65536
// Full head (H = 52, or 52 + record length + F + 1 in format 2):
//   offset 18   4  format: 0 records from before heads, 1 plain, 2 defaults
//   offset 22   4  D, size of the record area
//   offset 26   2  record length (with the 3-byte number)
//   offset 28   4  N, number of records
//   offset 32   8  image of the data password (equals the .KSB's)
//   offset 40   4  surrogate counter: the value the next added record gets
//   offset 44   4  CRC over the packed record images
//   offset 48   4  changes counter: journal changes merged since the last
//                  full rebuild
//   offset 52  RL  format 2: the defaults record, enciphered with the data
//                  key (c1 0, c2 the record length, from key byte 0) when
//                  the version byte is above 3 and there is a data key
//   offset 52+RL  F+1  format 2: per detail 0..F, 1 when the field takes
//                  part in default compression
// File: head at 0, record area at H (D bytes), head copy at H + D, trailer
// at 2H + D, the end of the file.
//
// Older heads are read, never written. Version byte 1: a 32-byte head
// without check sum (0-9 header, 10-11 record length, 12-15 N, 16-23
// password image, 24-27 surrogate counter, 28-31 reserved), the record area
// from 32 to the end of the file; read as format 0. Version byte 2: a 44-byte
// head (the full head without offsets 44-51). The record area starts at 32
// for format 0, at 44 for a version-2 head, else at H.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/cipher.h"
#include "engine/base/status.h"

class tDBFile;

inline constexpr size_t kDataPrefixSize = 18;
inline constexpr int32_t kDataHeadSize = 52;
inline constexpr int32_t kDataHeadV2Size = 44;
inline constexpr int32_t kDataOldHeadSize = 32;
inline constexpr int32_t kDataMaxHeadSize = 65536;
inline constexpr uint8_t kDataVersion = 4;
// The values a rebuilt head of a damaged table carries.
inline constexpr int32_t kRepairMaxRecords = 16777214;
inline constexpr int32_t kRepairChanges = 16777214;

enum : int32_t { kDataFormatOld = 0, kDataFormatPlain = 1, kDataFormatDefaults = 2 };

struct tDataHead {
  uint8_t Version = kDataVersion;  // byte 7 as read
  int32_t Format = kDataFormatPlain;
  int32_t DataSize = 0;  // D
  uint16_t RecLength = 0;
  int32_t Count = 0;  // N
  tPSWD Pswd{};
  uint32_t Surrogate = 0;
  uint32_t RecordsCrc = 0;
  int32_t Changes = 0;
  std::string Defaults;               // format 2: RecLength bytes, plain
  std::vector<uint8_t> Compressed;    // format 2: F + 1 flags
  int32_t AreaStart = kDataHeadSize;  // set when read

  // H of a head written now.
  int32_t HeadLength() const;
};

// out := the head as written now (version 4, CRC set). -5 when a format-2
// head's defaults record is not RecLength bytes, when it has no detail
// flags, or when the head would exceed 65536 bytes.
tKsStatus EncodeDataHead(const tDataHead& head, std::string& out);
// The trailer of an encoded head: its prefix with a CRC over 18 bytes.
void EncodeDataTrailer(const std::string& encodedHead, char out[kDataPrefixSize]);

// head := the version-2 or later head in `in` (H bytes, CRC checked).
// -12 when damaged.
tKsStatus DecodeDataHead(const char* in, int32_t len, tDataHead& head);

// Reads the head of the permanent part `f` as a table open does (see the
// layout above): the prefix, the head and, for formats 1 and 2, the trailer
// and the head copy, which must agree with the head. Returns -1 on an I/O
// failure, -39/-52/-111 for a wrong header, -12 for a damaged file.
// With `repair` a failure other than -1 sets `damaged` and falls back to the
// tail copy, a disagreeing copy is accepted, and when no copy is usable the
// head is rebuilt (format 1, D = file length - 52, N from `minRecLength`,
// changes 16777214; the caller supplies the record length and password).
tKsStatus ReadDataHead(tDBFile* f, bool repair, int32_t minRecLength, tDataHead& head,
                       bool& damaged);

// Writes `head` at 0, its copy at H + D and the trailer at 2H + D, and makes
// that the end of the file. Raises EKSCException(-1) on a write failure and
// EKSCException(-5) for a head that EncodeDataHead refuses or of format 0
// (whose records begin inside a full head).
void UpDateDataHead(tDBFile* f, const tDataHead& head);
