// The change journal of a table: change entries in the .KDN (kind 3) and
// record images in the .KDR (kind 4).
//
// Journal head (DNUMHEAD), 32 bytes at offset 0 of the .KDN:
//   offset  0  10  common header, kind 3
//   offset 10   4  surrogate counter, journal included
//   offset 14   3  T: total records, N plus those added in the journal
//   offset 17   3  A: records added in the journal
//   offset 20   3  X: deletions in the journal
//   offset 23   3  M: changes of existing records
//   offset 26   6  id of the transaction that holds the journal; zero: none
// Byte 6 of the common header (0 in files of earlier versions, and never
// checked by them) seals the head: 1 + (the sum of bytes 10-31 modulo 255)
// when the counts were first copied into the .KDR (below), 0 when not. A
// sealed head whose byte 6 does not match its bytes was torn by a crash in
// the middle of its write; its counts then come from that copy.
// Change entries (DIFFER, engine/base/ks_types.h) follow in writing order:
// entry i at 32 + 6i, the next one at 32 + 6(A + X + M).
//
// Records head, 32 bytes at offset 0 of the .KDR:
//   offset  0  10  common header, kind 4
//   offset 10   2  record length (with the 3-byte number)
//   offset 12   8  image of the data password
//   offset 20   9  copy of the counts A, X and M (3 bytes each) of the
//                  last sealed journal head, written and synced before it
//   offset 29   1  1 + (the sum of bytes 20-28 modulo 255); 0: no copy
//   offset 30   2  zero
// (all 12 bytes zero in a new file and in files of earlier versions)
// Record images follow, one per addition or change, each a full record whose
// bytes after the number are enciphered with the data key and the record
// number; image p (1-based) at 32 + (p - 1) * record length.
//
// Bytes 0-31 of the .KDN are the journal lock: held while a shared table's
// journal head is read and through a whole journal update.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/cipher.h"
#include "engine/base/status.h"
#include "engine/tables/trans_id.h"

class tDBFile;

inline constexpr size_t kJournalHeadSize = 32;
inline constexpr uint32_t kJournalLockOffset = 0;
inline constexpr uint32_t kJournalLockLength = 32;
// Journal and log heads are held briefly and often: a busy one is tried
// again at this pace (ms).
inline constexpr int32_t kHeadLockPollMs = 5;

struct DNUMHEAD {
  uint32_t Surrogate = 0;
  int32_t Total = 0;    // T
  int32_t Added = 0;    // A
  int32_t Deleted = 0;  // X
  int32_t Changed = 0;  // M
  TRID Trid;

  int32_t EntryCount() const { return Added + Deleted + Changed; }
  int32_t ImageCount() const { return Added + Changed; }
};

struct tJournalRecHead {
  uint16_t RecLength = 0;
  tPSWD Pswd{};
};

// Offset of change entry i (0-based) and of record image p (1-based).
inline int64_t DifferOffset(int32_t i) { return 32 + 6 * static_cast<int64_t>(i); }
inline int64_t ImageOffset(int32_t p, int32_t recLength) {
  return 32 + static_cast<int64_t>(p - 1) * recLength;
}

// Encodes an unsealed head (byte 6 zero).
void EncodeJournalHead(const DNUMHEAD& head, char out[kJournalHeadSize]);
// Sets the seal of an encoded head.
void SealJournalHead(char head[kJournalHeadSize]);
// True for a sealed head whose seal does not match its bytes.
bool JournalHeadTorn(const char head[kJournalHeadSize]);
// The counts copy at offset 20 of the .KDR.
inline constexpr int32_t kHeadCopyOffset = 20;
inline constexpr int32_t kHeadCopySize = 10;
void EncodeHeadCopy(const DNUMHEAD& head, char out[kHeadCopySize]);
// False for no copy or one that does not match its check; else A, X and M
// of `head` := the copy's.
bool DecodeHeadCopy(const char in[kHeadCopySize], DNUMHEAD& head);
// The head of a journal whose sealed head was torn: `torn` with the counts of
// `copy` (T = count + A), when the entries of `numbers` (the whole .KDN)
// agree with them (the first A + X + M entries hold A additions, X
// deletions and M changes, numbered and placed in order) and the images fit
// in `recordsLength` bytes; the surrogate counter is at least `surrogate` + A.
// The stamp stays as read: a torn stamp is at worst a dead one. -80 when the
// copy is missing or disagrees.
tKsStatus RecoverJournalHead(const DNUMHEAD& torn, const char copy[kHeadCopySize],
                             const std::string& numbers, int64_t recordsLength, int32_t count,
                             uint32_t surrogate, int32_t recLength, DNUMHEAD& out);
// The common header's status, else 0.
tKsStatus DecodeJournalHead(const char in[kJournalHeadSize], DNUMHEAD& head);
void EncodeRecordsHead(const tJournalRecHead& head, char out[kJournalHeadSize]);
tKsStatus DecodeRecordsHead(const char in[kJournalHeadSize], tJournalRecHead& head);

// Which file failed a check, and how.
struct tFileCheck {
  tKsStatus Status = kKsOk;
  int16_t Kind = -1;  // kind of the file that failed; -1 none
};

// The open checks of a journal against a permanent part of `count` records
// and a table of `recLength` and data password image `pswd`: -80 on the .KDN
// when T is not N + A or the .KDN is shorter than its entries; -51 on the
// .KDR when its record length or password image differ; -80 on the .KDR
// when it is shorter than its images.
tFileCheck CheckJournal(const DNUMHEAD& dn, int64_t dnLength, const tJournalRecHead& dr,
                        int64_t drLength, int32_t count, int32_t recLength, const tPSWD& pswd);

// Reads the journal head; with `lock` the head's range is locked for the
// read and released after it. -1 on an I/O failure (or a lock that could not
// be taken), -80 for a file shorter than its head, else the header's status.
// A torn head (JournalHeadTorn) is -80, or with `torn` given 0 and *torn
// set (the head as read).
tKsStatus ReadJournalHead(tDBFile* f, bool lock, DNUMHEAD& head, bool* torn = nullptr);
tKsStatus ReadRecordsHead(tDBFile* f, tJournalRecHead& head);
// Writes the journal head at offset 0 (and with `flush` makes it durable);
// -1 on failure. With `flush` and the .KDR in `records`, the counts (those
// of `copied` when given) are first copied into the .KDR, which is synced,
// and the head is sealed.
tKsStatus WriteJournalHead(tDBFile* f, const DNUMHEAD& head, bool flush = true,
                           tDBFile* records = nullptr, const DNUMHEAD* copied = nullptr);

// Creates an empty journal in `numbersName` and `recordsName` for a
// permanent part of `count` records with surrogate counter `surrogate`.
// -104 when either file exists already (nothing is changed then; a .KDN made
// here is removed again if the .KDR turns out to exist), -1 on failure.
tKsStatus CreateJournal(const std::string& numbersName, const std::string& recordsName,
                        int32_t count, uint32_t surrogate, int32_t recLength, const tPSWD& pswd);
// Empties the journal: head reset (T = N, the permanent part's surrogate
// counter, no transaction; sealed, with its copy) and both files cut to 32
// bytes. -1 on failure.
tKsStatus TruncateJournal(tDBFile* numbers, tDBFile* records, int32_t count, uint32_t surrogate);
