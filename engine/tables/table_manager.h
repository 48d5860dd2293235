// tTableManager: the open tables of one engine context, and the flat `am*`
// functions through which the engine's API opens, creates, describes and
// closes tables.
//
// Opening a table (amTableOpen):
//   1. A table whose head file is open in this context already: -56.
//   2. The head (.KSB) is opened (for writing with mode 0x100 or 0x1000;
//      shared with all for a shared table, else exclusively) and its header
//      tested; too short a head is -54.
//   3. Passwords: a head that carries a write password gives write rights
//      only for the same password; a different one fails with -9 under mode
//      0x200, else leaves the table without write rights (state 0x80 under
//      mode 0x20, else 0x10). The read password must equal the head's, else
//      -9. Tables opened without write rights skip the write check.
//   4. The elements (-64 for E outside 1..4095, -54 for counts that disagree,
//      -17, -61, -63 as the head format says) give the descriptions and the
//      details; the code page byte gives the case routines and the NULL
//      fill character of type 0 (160 for ANSI, else 255).
//   5. The associator and the permanent part when they exist (the
//      associator must exist for mode 0x4: -28), the journal unless the mode
//      keeps it closed (a missing journal file: -31); each file's head is
//      read and checked, then the files against each other (-31, -51, -33,
//      -80 naming the failing file).
//   6. A table with an associator marked unindexed and with indexed elements
//      opens only for maintenance (state 0x100 or 0x200), else -33.
// A failed open leaves nothing open. The first handle is returned.
//
// Creating (amTableCreate) writes the head through a head edit (a synced
// copy renamed over the old head), deletes the other files, writes an empty
// journal and then opens the table as above. A new table has no associator
// and no permanent part.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/ks_context.h"
#include "engine/io/context_io.h"
#include "engine/tables/table.h"
#include "engine/tables/transaction.h"
#include "platform/rtl/object.h"

class tTableManager : public TObject {
  KALO_CLASS(tTableManager, TObject)
 public:
  // `io` must outlive the manager.
  explicit tTableManager(tDataIOManager& io);
  // Frees every open table; failures are logged.
  ~tTableManager() override;
  tTableManager(const tTableManager&) = delete;
  tTableManager& operator=(const tTableManager&) = delete;

  // Lifetime and timeout at least 1 s, wait step 0 to 360 units; the log
  // takes its flags, station and folder.
  void SetParam(const tTableManagerParams& params);
  const tTableManagerParams& Params() const { return params_; }

  // The first handle of the open table whose head file is `name`'s (letter
  // case ignored), or nullptr.
  tTabHandle HandleByName(const std::string& name) const;
  bool TableExists(const std::string& name) const { return HandleByName(name) != nullptr; }

  // Deactivates tables in opening order until the I/O manager has room for
  // `n` more files; -60 when no table is left to deactivate.
  tKsStatus FreeHandles(int32_t n);
  // Frees every open table.
  void CloseTables();

  // The opening and creating steps (see the file comment). `trustRead`
  // skips the read password check, for the engine's own maintenance code,
  // which opens tables whose passwords it already holds.
  tKsStatus Open(const std::string& name, const std::string& readPswd, const std::string& writePswd,
                 tTabHandle& handle, uint32_t mode, bool trustRead);
  tKsStatus Create(const std::string& name, const std::string& dataPswd,
                   const std::string& readPswd, tTabHandle& handle, const ELEMENT* elems,
                   int32_t count, uint32_t mode, const std::string& writePswd);

  // Transactions (transaction.cpp; see transaction.h) ----------------------

  // Activates the log and clears this station's leftover transactions (a
  // damaged log is replaced by an empty one).
  tKsStatus Activate();
  // With `trans` nil: starts a transaction over the tables (those without
  // write rights are left out); else adds the tables to it. -69 when
  // transactions are disabled, -5 for a count outside 1..4096, -72 (naming
  // the table) when a shared table is in another transaction. On a failure
  // a new transaction is gone again and trans is nil.
  tKsStatus StartTrans(tTab* const* tables, int32_t count, tTrans*& trans);
  // Commits (or rolls back) the transaction and frees it; trans := nil.
  // A failed commit rolls back. -69, -5 for a nil transaction. A
  // transaction over one table commits before the log head is locked (its
  // stamp guards it), so commits of different tables do not wait for each
  // other; the lock is held only to delete the log entry.
  tKsStatus FinishTrans(tTrans*& trans, bool commit);
  // Clears every transaction of the log whose deadline has passed.
  tKsStatus RollBackAnyTrans();
  // Clears transaction `id` from the journal heads of `tables` and of its
  // commit record's tables: a head that carries the id gets back the counts
  // of the commit record (when one lists it) and loses the stamp; then the
  // commit record goes. A journal that cannot be opened counts as cleared.
  tKsStatus ClearTransaction(const TRID& id, const std::vector<std::string>& tables);
  // Rolls back the transaction that holds `t`.
  void RollBackTransOf(tTab* t);
  tTransLog& TransLog() { return *transLog_; }
  const std::vector<tTrans*>& Transactions() const { return trans_; }
  // The live transaction with this serial number; nil once it is finished,
  // also when closing one of its tables rolled it back.
  tTrans* TransBySerial(uint64_t serial) const;

  tDataIOManager& IO() const { return io_; }
  const std::vector<tTab*>& Tables() const { return tables_; }

 private:
  friend class tTab;
  friend class tTrans;
  void Add(tTab* t) { tables_.push_back(t); }
  // The stamp of `id` out of one table's journal head (see ClearTransaction).
  tKsStatus ClearTransLabel(const std::string& fullName, const TRID& id,
                            const tCommitRecord* record);
  // With the .KDR in `records` the head written is sealed (WriteJournalHead).
  tKsStatus ClearStamp(tDBFile* numbers, const std::string& fullName, const TRID& id,
                       const tCommitRecord* record, tDBFile* records = nullptr);
  // The commit record of `id`: 1 read, 0 none (or torn), -1 failure.
  tKsStatus ReadCommitRecord(const TRID& id, tCommitRecord& record);
  void Remove(tTab* t);
  // Runs `steps` on a new table: on success handle := its first handle, on
  // failure the table is freed again.
  tKsStatus Keep(tTabHandle& handle, const std::function<tKsStatus(tTab*)>& steps);

  tDataIOManager& io_;
  tTableManagerParams params_;
  std::vector<tTab*> tables_;  // in opening order; owned through their handles
  Owned<tTransLog> transLog_;
  std::vector<tTrans*> trans_;  // owned
  uint64_t lastTransSerial_ = 0;
};

// The context level that owns the table manager (above the I/O level).
class tContextTM : public tContextIO {
  KALO_CLASS(tContextTM, tContextIO)
 public:
  tContextTM();
  explicit tContextTM(const os::MemoryStatus& status);
  ~tContextTM() override;
  tTableManager& TableManager() { return *tableManager_; }
  // The I/O level first; then the table manager takes its share of the
  // start parameters and is activated (its transaction log opened and this
  // station's leftover transactions cleared); the context stays active only
  // when that succeeds.
  tKsStatus Activate() override;

 private:
  Owned<tTableManager> tableManager_;
};

// The table manager of the calling thread's context, or nullptr.
tTableManager* amTableManager();

// The flat functions. Without a context with a table manager: -87.

// Opens table `name` (see the file comment); `handle` is the new handle, or
// nullptr on failure.
tKsStatus amTableOpen(const std::string& name, const std::string& readPswd,
                      const std::string& writePswd, tTabHandle& handle, uint32_t mode);
tKsStatus amTableOpenC(const char* name, const char* readPswd, const char* writePswd,
                       tTabHandle& handle, uint32_t mode);
// Creates table `name` with `count` elements (-5 for none, -64 for 4096 or
// more; -56 when it is open here; -9 when an existing head has other
// passwords and mode 0x80 is not given; the head writer's -17/-63) and opens
// it.
tKsStatus amTableCreate(const std::string& name, const std::string& dataPswd,
                        const std::string& readPswd, tTabHandle& handle, const ELEMENT* elems,
                        int32_t count, uint32_t mode, const std::string& writePswd);
// Frees the handle, and the table with its last handle; handle := nullptr.
tKsStatus amTableClose(tTabHandle& handle);
// table := the table of `handle`, activated, with room for `n` more files;
// -7 for a nil handle.
tKsStatus amTestTableHandle(tTabHandle handle, int32_t n, tTab*& table);
// Room for `n` more files, `table` kept active.
tKsStatus amFreeHandles(int32_t n, tTab* table);
// table := the table of `handle`; -7 for a nil one.
tKsStatus amTableDescription(tTabHandle handle, tTab*& table);
tKsStatus amDropFiles(tTab* table, bool withHead);
// Marks the table unindexed: the associator head is rewritten with the
// indexed flag 0, which cuts the index data off.
tKsStatus amDropIndexes(tTab* table);

// `out` := element `number` as a search sees it; 0 describes the record
// number; -20 above E.
tKsStatus amFetchFieldParm(tTab* table, int32_t number, QEL& out);
// detail := the table's description of element `number` (0..E; valid
// while the table is open), and the index comparer (`index`) or the key
// comparer into `compare` when given. -20 outside 0..E.
tKsStatus amCollectDetail(tTab* table, int32_t number, const tDetail*& detail, tCmpMethod* compare,
                          bool index);

// Creates table PROBLEM in the context's temp folder with the elements of
// `table` (index modes and flags cleared) and its passwords, replacing an
// earlier one; it receives the records an operation rejects.
tKsStatus amCreateProblemTable(tTab* table, tTabHandle& handle);
// Appends `text` (code page 1251; written as UTF-8) to "ksvrfy.log" in the
// current folder, creating it when missing. -1 when it cannot be written.
tKsStatus amVrfyError(const std::string& text);
