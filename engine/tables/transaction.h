// Transactions over several tables, shared by the stations of a database
// folder, and their log "KESTAR.TRT" (trans_log_format.h).
//
// The engine keeps no undo copy of data: a journal only grows, and its head
// says how much of it is committed. A transaction
//   1. stamps the journal head of each of its tables with its id
//      (writers of other stations wait while the stamp is there, journal.h),
//   2. writes its records behind the committed end of each journal without
//      moving the committed counts on disk,
//   3. commits one table with one head write (the new counts, no stamp),
//      and several in two passes: first, with a commit record holding the
//      counts from before (trans_log_format.h) synced in the transaction
//      folder, it writes every table's new counts and keeps the stamps; then
//      it deletes the commit record (the commit point) and clears the stamps.
//      Only the tables it wrote count: the stamps of the others are cleared
//      without a sync, so a transaction that wrote one table commits as one
//      over a single table.
// A rollback writes back the saved counts, but only over heads that still
// carry the id: a head without it may already hold other stations' writes.
//
// The log lists the running transactions of all stations with their tables,
// so that anybody can clear a dead one (deadline passed): for each of its
// tables that still carries the id, the counts of its commit record come
// back when one exists, and the stamp is cleared; the log entry goes. A
// station clears its own leftovers whatever their deadline when its table
// manager is activated.
//
// Lock order: the log head (bytes 0-17 of the log) before any journal head;
// every change of the log happens under its head lock (read the file, change
// the list, write the file, unlock).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/status.h"
#include "engine/tables/trans_log_format.h"
#include "platform/rtl/object.h"

class tDataIOManager;
class tDBFile;
class tTab;
class tTableManager;

// "Механизм транзакций не инициализирован"
inline constexpr tKsStatus kKsTransDisabled = -69;
// "Таблица задействована в транзакциях"
inline constexpr tKsStatus kKsTableInTrans = -72;

// Log flags.
enum : int16_t { kTransEnabled = 0x1, kTransExclusive = 0x8 };

class tTransLog : public TObject {
  KALO_CLASS(tTransLog, TObject)
 public:
  // `io` must outlive the log.
  explicit tTransLog(tDataIOManager& io) : io_(io) {}
  // Closes the file (failures are logged).
  ~tTransLog() override;
  tTransLog(const tTransLog&) = delete;
  tTransLog& operator=(const tTransLog&) = delete;

  // `folder` is made absolute; the log is folder + "/KESTAR.TRT".
  void SetParam(int16_t flags, const std::string& station, const std::string& folder);
  // Opens (or creates) the log; a file whose header is wrong is deleted and
  // made anew once. -103 for a station name that is not a valid file name.
  // Nothing when transactions are disabled.
  tKsStatus Activate();

  bool Enabled() const { return (flags_ & kTransEnabled) != 0; }
  bool Exclusive() const { return (flags_ & kTransExclusive) != 0; }
  bool Opened() const { return file_ != nullptr; }
  // Lock and unlock bytes 0-17 (nothing when the log is exclusive or not
  // open).
  tKsStatus LockTransLogHead();
  tKsStatus UnLockTransLogHead();
  bool HeadHeld() const { return held_; }
  // The list := the file's (-105 and an empty list when it is damaged).
  tKsStatus ReadTransLog();
  // Writes the list when transactions are enabled and it changed: the file
  // is set to its exact size and written; when it grew, a sync is owed.
  tKsStatus WriteTransLog();
  // Makes an owed write durable. A transaction over one table never makes
  // its stamp durable (its commit head has none), so only the commit of
  // several tables, whose first pass syncs stamped heads, pays for it.
  tKsStatus SyncTransLog();

  // True, with the id, when a transaction of any station lists the table.
  bool UsedInTrans(const std::string& fullName, TRID& id) const;
  // The entry of `id` whose station is ours; nullptr when there is none.
  tTransData* FindTrans(const TRID& id);
  bool Exists(const TRID& id) { return FindTrans(id) != nullptr; }
  // Removes our entry of `id` (marks the list changed).
  void Delete(const TRID& id);
  // A new entry of ours with the smallest free number and a deadline
  // `lifetime` seconds from now.
  tTransData& CreateTrans(int32_t lifetime);
  std::vector<tTransData>& List() { return list_; }
  // `grown`: the list has a new entry or table, which owes a sync
  // (SyncTransLog) before our stamps are made durable: an entry that a
  // crash loses only leaves stamps that are cleared as dead ones, one that
  // it keeps is cleared by its station at once.
  void MarkChanged(bool grown = false) {
    changed_ = true;
    grown_ = grown_ || grown;
  }
  bool IsOurs(const tTransData& e) const;
  // The transaction folder, with its closing "/".
  const std::string& Folder() const { return folder_; }

 private:
  tKsStatus OpenFile();
  void CloseFile();

  tDataIOManager& io_;
  int16_t flags_ = 0;
  std::string station_ = "USER";
  std::string folder_;
  tDBFile* file_ = nullptr;
  std::vector<tTransData> list_;
  bool held_ = false;
  bool changed_ = false;
  bool grown_ = false;
  bool syncOwed_ = false;
};

// One running transaction of a table manager.
class tTrans : public TObject {
  KALO_CLASS(tTrans, TObject)
 public:
  // Joins the manager's list.
  tTrans(tTableManager& manager, const TRID& id);
  // Leaves the list.
  ~tTrans() override;
  tTrans(const tTrans&) = delete;
  tTrans& operator=(const tTrans&) = delete;

  // Takes `t` into the transaction: saves its committed state, gives it the
  // id and stamps its journal head (an exclusive table's too: its own writes
  // check the head they find against the id they carry).
  tKsStatus AddTab(tTab* t);
  // The two-pass commit (see the file comment); -71 when the log no longer
  // lists the id or a table is interrupted. A failure before the commit
  // point leaves the rollback to the caller.
  tKsStatus CommitTrans();
  // The commit of a transaction over one table, which needs no commit
  // record (nothing but its stamp to clear when it wrote nothing): its held
  // writes and its head with the new counts and no stamp,
  // over a head that still carries the id (-71 otherwise). It does not touch
  // the log, so the table manager runs it outside the log head lock and
  // deletes the entry afterwards (a crash in between leaves an entry whose
  // stamp is gone, which clearing it as dead just deletes).
  tKsStatus CommitOneTable();
  // Puts every table back to its saved state; heads that still carry the id
  // get the saved counts back and lose the stamp.
  tKsStatus RollBack();

  const TRID& Id() const { return id_; }
  // Unique within the manager's life: callers hold this, never the address,
  // so a handle kept past the transaction's end finds nothing.
  uint64_t Serial() const { return serial_; }
  const std::vector<tTab*>& Tables() const { return tables_; }
  bool Holds(const tTab* t) const;

 private:
  // Writes the journal head of `t` with its current state, with the stamp
  // or without, under its journal lock. `onlyOurs`: only over a head that
  // carries our id (-71 otherwise). `durable` as tTab::WriteLogHead;
  // `covered`: the commit record keeps the saved counts (its first pass).
  tKsStatus WriteHead(tTab* t, bool stamp, bool onlyOurs, bool durable = true,
                      bool covered = false);
  // CommitOneTable for `t`, one of the tables.
  tKsStatus CommitOneTable(tTab* t);
  // True when `t` holds writes of this transaction (its counts moved).
  static bool Wrote(tTab* t);
  // Commits a table the transaction did not write: its stamp goes, unsynced
  // and only over a head that still carries it, and it is released. False
  // when a stamp of ours may be left behind.
  bool ClearUnwritten(tTab* t);
  void Release(tTab* t);

  tTableManager& manager_;
  TRID id_;
  uint64_t serial_;
  std::vector<tTab*> tables_;
};
