// The change journal of an open table at work: its state (the committed
// counts as this process sees them), the journal wait that every change
// enters by, and the steps of a record write. The files' bytes are laid out
// in journal_format.h; the table methods named here are declared in table.h
// and defined in journal.cpp.
//
// State. tDiffState is the journal head in memory plus its table. Every
// position of the journal follows from it: the next change entry goes at
// 32 + 6(A + X + M) of the .KDN, the next record image at 32 + (A + M) x
// record length of the .KDR (image number A + M + 1). Writes go behind the
// committed end and become visible only when the head with the new counts is
// written; a failed write just restores the state, and the next write goes
// over the abandoned bytes.
//
// Locks (shared tables only). Bytes 0-31 of the .KDN are the journal lock.
// Lock order: the transaction log head (KESTAR.TRT bytes 0-17) first, then a
// journal head; a journal head is never held while waiting for the log
// head. A writer holds its table's journal lock from the wait until the
// change is counted and the head written (tJournalUpdate); a reader holds it
// for one 32-byte read.
//
// Durability. The head is written only after the images and entries that
// its counts cover are synced: WriteLogHead syncs the .KDR and the .KDN when
// anything was written since the last head, then writes the head and syncs
// the .KDN again. A crash therefore never leaves counts that point past
// written data. Inside a transaction the images and entries are held in
// the files' memory (tDBFile::HoldWrites) and nothing is written or synced
// per record: the commit checks the stamp under the journal lock, writes the
// held images, then the held entries, syncs both and writes the head
// (transaction.h). A process killed before that leaves the disk untouched.
//
// Transactions (transaction.h). A table in a transaction keeps its own
// uncommitted counts in memory and only takes the transaction id from the
// disk head; a head that carries another id means another station cleared
// this transaction as dead, so the table is marked interrupted (-71) rather
// than written at stale positions.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/base/status.h"
#include "engine/tables/journal_format.h"

class tTab;

// "Недопустимое значение ключа"
inline constexpr tKsStatus kKsBadKeyValue = -13;
// "Недопустимое значение суррогатного ключа"
inline constexpr tKsStatus kKsBadSurrogate = -109;
// "Найден дубликат уникального ключа"
inline constexpr tKsStatus kKsDuplicateKey = -25;

// Fields longer than this are never keys and are not domain-tested.
inline constexpr int32_t kMaxKeyFieldLength = 384;

struct tDiffState : DNUMHEAD {
  tTab* Table = nullptr;
};

// Where the next change entry goes in the .KDN.
inline int64_t amDNumPosFromState(const tDiffState& s) { return DifferOffset(s.EntryCount()); }
// Where the next record image goes in the .KDR.
inline int64_t amDRecPosFromState(const tDiffState& s, int32_t recLength) {
  return ImageOffset(s.ImageCount() + 1, recLength);
}
// The number (1-based) of the next record image.
inline int32_t amRecPosFromState(const tDiffState& s) { return s.ImageCount() + 1; }
// The number of change entries.
inline int32_t amNumPosFromState(const tDiffState& s) { return s.EntryCount(); }
inline bool IsLogEmpty(const tDiffState& s) { return s.EntryCount() == 0; }
// Orders two states by T, then by A + X + M: the sign (-1, 0, 1).
int CmpLogState(const tDiffState& a, const tDiffState& b);

// The flat forms of the table methods (table.h).
tKsStatus amReadDiffHead(tTab* t, tDiffState& out);
tKsStatus amCommitLog(tTab* t);
tKsStatus amRollBackLog(tTab* t, const tDiffState& state);
tKsStatus amInitDiffPart(tTab* t);

// The journal wait, the entry of every journal change. For a table without
// journal: the state, 0. For a shared table: with `writer` outside a
// transaction the transaction log head is taken around the journal lock, so
// writers wait while a transaction starts or finishes; the journal head is
// locked and read into `out`. A table in a transaction returns 0 (or -71
// when it is interrupted and `interrupted` is set); unless it holds the
// journal lock already, it takes neither the lock nor the disk head (its
// stamp keeps others out, and its writes are held until the commit checks
// the stamp), and writes out what it holds beyond 4 MiB. A writer that finds the
// head stamped by another transaction lets the lock go, clears the stamp when
// that transaction's deadline has passed (also when the log no longer lists
// it), sleeps the manager's wait step x 55 ms and tries again; after the
// manager's timeout it returns -80 with the error record saying that the
// lock wait timed out (a lock conflict, not damage). On success the journal
// head stays locked (shared tables); on failure it is not held.
tKsStatus amLockDiffHead(tTab* t, tDiffState& out, bool writer, bool interrupted);
tKsStatus amUnlockDiffHead(tTab* t);

// Record writes ---------------------------------------------------------------

enum class tChangeKind { kAdd, kChange, kDelete };

// The unique-key check of a record write: 0 when `record` (canonical,
// numbered) may be written, else the status to fail with.
using tUniqueCheck = std::function<tKsStatus(tTab& t, const char* record)>;

// -43 when the table may not take a change of `kind` (no write rights, or
// its open mode refuses that kind).
tKsStatus amWriteAllowed(const tTab& t, tChangeKind kind);

// The steps of one record write, inside a journal wait (tJournalUpdate):
// kAdd numbers the record T + 1 (and gives it the surrogate counter);
// kChange and kDelete take its number (1..T, else -5). A record to write is
// validated (-13, -109), canonised and passed to `unique` (when set); its
// image, enciphered with the data key and the record number, goes to the
// .KDR (synced with the table's flush mode, outside a batch: a batch's
// images are synced once by the head write), then its change entry (position
// 0 for a deletion) to the .KDN, and the counts move on. On any failure the
// state is as before and nothing visible changed. -71 for an interrupted
// table, -43 as amWriteAllowed.
tKsStatus amWriteChange(tTab* t, char* record, tChangeKind kind, const tUniqueCheck& unique);
// The deletion entries of `count` records (numbers 1..T, none twice) in one
// step of a journal wait: written in pieces of at most 64 KiB, then counted.
// On a failure the state is as before. -71 and -43 as amWriteChange, -5 for
// a number outside 1..T.
tKsStatus amWriteDeletions(tTab* t, const int32_t* numbers, int32_t count);

// A journal wait held for one change: the constructor waits
// (amLockDiffHead), Commit writes the head (CommitLog) and lets the lock go;
// leaving without Commit restores the state saved by the wait and lets the
// lock go. Outside a transaction a writer's images and entries are held and
// written in pieces of 1 MiB, the rest by Commit before the head, so that a
// batch of many records writes each file in few large writes.
class tJournalUpdate {
 public:
  explicit tJournalUpdate(tTab* t, bool writer = true, bool interrupted = true);
  ~tJournalUpdate();
  tJournalUpdate(const tJournalUpdate&) = delete;
  tJournalUpdate& operator=(const tJournalUpdate&) = delete;

  // The wait's status; nothing else may be used when it is not 0.
  tKsStatus Status() const { return status_; }
  const tDiffState& Saved() const { return saved_; }
  // CommitLog and unlock; on a failure the saved state comes back.
  tKsStatus Commit();

 private:
  void Release();

  tTab* t_;
  tDiffState saved_;
  tKsStatus status_;
  bool held_;
  bool pieces_ = false;  // the journal's writes are held
};
