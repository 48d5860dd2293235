// The transaction log "KESTAR.TRT" (kind 7), one per database in the
// transaction folder, and the commit records beside it.
//
// Transaction log:
//   offset  0  10  common header, kind 7
//   offset 10   4  folder count C
//   offset 14   4  transaction count
//   offset 18  ..  folder table: C folder paths, each without its closing
//                  "/" and followed by one zero byte; each folder once
//   then one entry per transaction, in list order:
//           ..     station name, one zero byte
//            6     transaction id (trans_id.h)
//            4     table count
//           per table, in the entry's order:
//            4     offset of the table's folder in the folder table,
//                  counted from offset 18
//           ..     table name (the file name without folder and
//                  extension), one zero byte
// The file's last byte is always 0. A table's full name is its folder, "/",
// and its table name.
//
// Commit record "<the 12 hex digits of the id's bytes>.TRC" in the
// transaction folder: present only while a commit writes the new counts into
// its tables' journal heads, so that whoever clears the transaction after a
// crash can put back the counts of every table that still carries the id:
//   offset  0  10  common header, kind 7
//   offset 10   6  transaction id
//   offset 16   4  table count n
//   then per table:
//           32     the journal head as it was before the transaction
//                  (journal_format.h; id empty)
//           ..     the table's full name, one zero byte
//   last      4    CRC-32 (steps started with all bits set) of every byte
//                  before it
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/status.h"
#include "engine/tables/journal_format.h"
#include "engine/tables/trans_id.h"

// "Файл журнала транзакций поврежден"
inline constexpr tKsStatus kKsTransLogDamaged = -105;

inline constexpr char kTransLogName[] = "KESTAR.TRT";
inline constexpr char kCommitRecordExt[] = ".TRC";
// Bytes 0-17 of the log are its head and its lock.
inline constexpr uint32_t kTransLogHeadSize = 18;

// One running transaction.
struct tTransData {
  std::string Station;
  TRID Id;
  std::vector<std::string> Tables;  // full names, sorted, each once

  bool UsedInTrans(const std::string& fullName) const;
  // Adds a full name in order (nothing when it is listed).
  void AddTable(const std::string& fullName);
};

// The whole log file for `entries`.
std::string EncodeTransLog(const std::vector<tTransData>& entries);
// entries := the log in `bytes`. The header's status for a wrong header;
// -105 when a count, string or folder offset leaves the file or the last
// byte is not 0.
tKsStatus DecodeTransLog(const std::string& bytes, std::vector<tTransData>& entries);

struct tCommitRecord {
  TRID Id;
  struct Table {
    std::string FullName;
    DNUMHEAD Saved;
  };
  std::vector<Table> Tables;
};

// The name of the commit record of `id` (without folder).
std::string CommitRecordName(const TRID& id);
std::string EncodeCommitRecord(const tCommitRecord& record);
// False for anything but a whole record (a commit record is written and
// synced before it is relied on, so a torn one was never relied on).
bool DecodeCommitRecord(const std::string& bytes, tCommitRecord& record);
