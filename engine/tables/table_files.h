// The files of a table: kind numbers, extensions and file names, and the head
// check sum that the associator and the permanent part share.
//
// A table is a set of files in one folder with the table's name and one
// extension per kind:
//   0 .KSB  table head            (head_format.h)
//   1 .KAS  associator            (assoc_format.h)
//   2 .KDT  permanent part        (data_format.h)
//   3 .KDN  change journal, numbers (journal_format.h)
//   4 .KDR  change journal, records (journal_format.h)
//   5 .KLK, 6 .KLL  reserved: never opened, but deleted, renamed and copied
//                   with the table
//   7 .TRT  transaction log (not a file of one table)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/status.h"

enum : int16_t {
  kKindHead = 0,
  kKindAssoc = 1,
  kKindData = 2,
  kKindNumbers = 3,
  kKindRecords = 4,
  kKindLockReserved = 5,
  kKindLogReserved = 6,
  kKindTransLog = 7,
};
// Kinds 0..kTableFileKinds-1 are the files that go with a table when it is
// deleted, renamed or copied.
inline constexpr int16_t kTableFileKinds = 7;
inline constexpr int16_t kFileKindCount = 8;

// The longest table name (the file name without extension); longer names are
// cut.
inline constexpr size_t kMaxTableName = 8;
// The longest table folder, with its closing delimiter.
inline constexpr size_t kMaxTableFolder = 129;

// The extension of `kind` with its dot (".KSB" ...); empty outside 0..7.
const char* KindExtension(int16_t kind);

// name := the canonical name of `path` with its extension replaced by that of
// `kind`. Returns 0; -5 for a kind outside 0..7; -62 when the name would be
// longer than the engine's 139 characters (name is then empty).
tKsStatus SysFileName(const std::string& path, int16_t kind, std::string& name);
// SysFileName on zero-terminated strings: `dest` must hold at least 140
// bytes (139 characters and the zero); it is "" on failure.
tKsStatus amSysFileName(char* dest, const char* path, int16_t kind);

// The head check sum: CRC-32 steps started with all bits set over `len`
// bytes of `buf`, the four bytes at `crcOffset` counted as zero.
uint32_t HeadCRC(const void* buf, size_t len, size_t crcOffset);
