// The transaction log, transactions, and the table manager's transaction
// calls.
#include "engine/tables/transaction.h"

#include <algorithm>

#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "engine/base/context.h"
#include "engine/base/file_header.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file.h"
#include "engine/io/io_manager.h"
#include "engine/tables/journal.h"
#include "engine/tables/table.h"
#include "engine/tables/table_manager.h"
#include "engine/tables/table_status.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/os/folder_sync.h"
#include "platform/rtl/logging.h"

namespace {

// Open or create, read and write, shared with all (or exclusive).
constexpr uint32_t kLogModeShared = 0x342;
constexpr uint32_t kLogModeExclusive = 0x312;
constexpr int32_t kMaxTransTables = 4096;

std::string LogName(const std::string& folder) { return folder + kTransLogName; }

// Removes the commit record `name` for good, when it is there. A removed
// name reaches the disk only with its folder's sync; a record that came back
// after a power cut would be read for a later transaction of the same id
// (ids repeat: a station's next transaction in the same second gets the same
// one), and its counts from before would be put over that table's newer
// commits.
tKsStatus RemoveCommitRecord(const std::string& name) {
  const tKsStatus exists = amFileExists(name);
  if (exists <= 0) return exists;
  if (amUnlink(name) != kKsOk) return kKsIOError;
  return os::SyncFolderOf(name) == 0 ? kKsOk : kKsIOError;
}

// The heads of `t` at 0 of its .KDN; -1 on failure.
tKsStatus ReadHead(tDBFile* numbers, DNUMHEAD& head) {
  char buf[kJournalHeadSize];
  if (amReadFile(numbers, 0, buf, kJournalHeadSize) != kKsOk) return kKsIOError;
  return DecodeJournalHead(buf, head);
}

}  // namespace

// The log ---------------------------------------------------------------------

tTransLog::~tTransLog() { CloseFile(); }

void tTransLog::SetParam(int16_t flags, const std::string& station, const std::string& folder) {
  flags_ = flags;
  station_ = station;
  folder_ = AddBackSlash(PathWithDrive(folder.empty() ? std::string(".") : folder));
}

void tTransLog::CloseFile() {
  if (file_ == nullptr) return;
  if (held_) UnLockTransLogHead();
  LogFailureOf("Закрытие журнала транзакций", [this] { file_->FileClose(); });
  amClose(file_);
  file_ = nullptr;
}

tKsStatus tTransLog::OpenFile() {
  CloseFile();
  auto* f = new tDBFile(io_, Exclusive() ? kLogModeExclusive : kLogModeShared, LogName(folder_));
  if (f->FileReOpen() != kKsOk) {
    amClose(f);
    return kKsIOError;
  }
  file_ = f;
  return kKsOk;
}

tKsStatus tTransLog::Activate() {
  if (!Enabled()) return kKsOk;
  if (!IsValidFileName(station_)) return kKsBadStationName;
  for (int attempt = 0;; ++attempt) {
    tKsStatus st = OpenFile();
    if (st != kKsOk) return st;
    if ((st = LockTransLogHead()) != kKsOk) {
      CloseFile();
      return st;
    }
    const int32_t length = file_->FileLength();
    KSHEAD h{};
    if (length < 0 || (length >= static_cast<int32_t>(kKsHeadSize) &&
                       amReadFile(file_, 0, h.bytes, kKsHeadSize) != kKsOk)) {
      CloseFile();
      return kKsIOError;
    }
    if (length < static_cast<int32_t>(kKsHeadSize)) {
      list_.clear();
      changed_ = true;
      st = WriteTransLog();
    } else if ((st = amTestKsHeader(h, kKindTransLog)) != kKsOk) {
      CloseFile();
      if (attempt > 0) {
        amSetErrorName(LogName(folder_).c_str());
        return st;
      }
      if (amUnlink(LogName(folder_)) != kKsOk) return kKsIOError;
      if (tContext* c = KsThreadContext()) c->ErrorInfo().Clear();
      continue;
    }
    const tKsStatus un = UnLockTransLogHead();
    if (st == kKsOk) st = un;
    if (st != kKsOk) CloseFile();
    return st;
  }
}

tKsStatus tTransLog::LockTransLogHead() {
  if (file_ == nullptr || Exclusive()) return kKsOk;
  if (file_->FileLock(0, kTransLogHeadSize, kHeadLockPollMs) != kKsOk) return kKsIOError;
  held_ = true;
  return kKsOk;
}

tKsStatus tTransLog::UnLockTransLogHead() {
  if (file_ == nullptr || Exclusive() || !held_) return kKsOk;
  held_ = false;
  return file_->FileUnLock(0, kTransLogHeadSize);
}

tKsStatus tTransLog::ReadTransLog() {
  list_.clear();
  changed_ = false;
  grown_ = false;
  if (file_ == nullptr) return kKsIOError;
  const int32_t length = file_->FileLength();
  if (length < 0) return kKsIOError;
  std::string bytes(static_cast<size_t>(length), '\0');
  if (length > 0 && amReadFile(file_, 0, bytes.data(), length) != kKsOk) return kKsIOError;
  const tKsStatus st = DecodeTransLog(bytes, list_);
  if (st != kKsOk) amSetErrorName(LogName(folder_).c_str());
  return st;
}

tKsStatus tTransLog::WriteTransLog() {
  if (!Enabled() || !changed_) return kKsOk;
  if (file_ == nullptr) return kKsIOError;
  const std::string bytes = EncodeTransLog(list_);
  const auto size = static_cast<int32_t>(bytes.size());
  if (file_->SetFileLength(size) != kKsOk ||
      amWriteFile(file_, 0, bytes.data(), false, size) != kKsOk) {
    return kKsIOError;
  }
  syncOwed_ = syncOwed_ || grown_;
  changed_ = false;
  grown_ = false;
  return kKsOk;
}

tKsStatus tTransLog::SyncTransLog() {
  if (!syncOwed_ || file_ == nullptr) return kKsOk;
  if (file_->FileFlush() != kKsOk) return kKsIOError;
  syncOwed_ = false;
  return kKsOk;
}

bool tTransLog::IsOurs(const tTransData& e) const {
  return os::UpperCase1251(e.Station) == os::UpperCase1251(station_);
}

bool tTransLog::UsedInTrans(const std::string& fullName, TRID& id) const {
  for (const tTransData& e : list_) {
    if (e.UsedInTrans(fullName)) {
      id = e.Id;
      return true;
    }
  }
  return false;
}

tTransData* tTransLog::FindTrans(const TRID& id) {
  for (tTransData& e : list_) {
    if (e.Id == id && IsOurs(e)) return &e;
  }
  return nullptr;
}

void tTransLog::Delete(const TRID& id) {
  const auto before = list_.size();
  std::erase_if(list_, [&](const tTransData& e) { return e.Id == id && IsOurs(e); });
  if (list_.size() != before) changed_ = true;
}

tTransData& tTransLog::CreateTrans(int32_t lifetime) {
  uint16_t number = 0;
  while (std::any_of(list_.begin(), list_.end(),
                     [&](const tTransData& e) { return TridNumber(e.Id) == number; })) {
    ++number;
  }
  tTransData e;
  e.Station = station_;
  e.Id = MakeTrid(number, amEstimateDeath(lifetime));
  list_.push_back(std::move(e));
  MarkChanged(true);
  return list_.back();
}

// A transaction ---------------------------------------------------------------

tTrans::tTrans(tTableManager& manager, const TRID& id)
    : manager_(manager), id_(id), serial_(++manager.lastTransSerial_) {
  manager_.trans_.push_back(this);
}

tTrans::~tTrans() { std::erase(manager_.trans_, this); }

bool tTrans::Holds(const tTab* t) const {
  return std::find(tables_.begin(), tables_.end(), t) != tables_.end();
}

tKsStatus tTrans::AddTab(tTab* t) {
  tPinGuard pin(t);
  tKsStatus st = t->OpenFiles();
  if (st == kKsOk) st = t->LockLogHead();
  if (st != kKsOk) return st;
  auto saved = std::make_unique<tDiffState>();
  if ((st = t->ReadLogHead(*saved)) != kKsOk) {
    t->UnLockLogHead();
    return st;
  }
  tables_.push_back(t);
  t->SetSavedState(std::move(saved));
  t->DiffState().Trid = id_;
  t->SetStateBits(kTabInTrans);
  t->ClearStateBits(kTabInterrupted);
  st = t->WriteLogHead(false);
  if (st == kKsOk) t->HoldJournal(true);
  return FirstFailure(st, t->UnLockLogHead());
}

tKsStatus tTrans::WriteHead(tTab* t, bool stamp, bool onlyOurs, bool durable, bool covered) {
  tPinGuard pin(t);
  tKsStatus st = t->OpenFiles();
  if (st == kKsOk) st = t->LockLogHead();
  if (st != kKsOk) return st;
  // The held images and entries go before the head that counts them.
  if (onlyOurs && (st = t->CheckStamp()) == kKsOk) st = t->WriteHeldJournal();
  if (st == kKsOk) {
    if (!stamp) t->ClearStateBits(kTabInTrans);
    st = t->WriteLogHead(durable, covered ? t->SavedState() : nullptr);
    if (!stamp) t->SetStateBits(kTabInTrans);
  }
  return FirstFailure(st, t->UnLockLogHead());
}

bool tTrans::Wrote(tTab* t) {
  const tDiffState* saved = t->SavedState();
  return saved == nullptr || CmpLogState(t->DiffState(), *saved) != 0;
}

bool tTrans::ClearUnwritten(tTab* t) {
  // Its counts never moved, so only the stamp goes, unsynced: a crash that
  // loses this leaves a stamp cleared as a dead one's. Only over a head
  // that still carries it: a dead stamp cleared by another station may
  // have let its writes in since.
  const tKsStatus st = WriteHead(t, false, true, false);
  if (st != kKsOk && st != kKsTransInterrupted) {
    LogMessage("Снятие метки транзакции: " + t->FullTabName());
  }
  t->Photos().CommitPhoto(id_);
  Release(t);
  return st == kKsOk || st == kKsTransInterrupted;
}

void tTrans::Release(tTab* t) {
  t->HoldJournal(false);
  t->ClearStateBits(kTabInTrans | kTabInterrupted);
  t->DiffState().Trid = TRID();
  t->SetSavedState(nullptr);
}

tKsStatus tTrans::CommitTrans() {
  tTransLog& log = manager_.TransLog();
  if (!log.Exists(id_)) return kKsTransInterrupted;
  for (tTab* t : tables_) {
    if ((t->State() & kTabInterrupted) != 0) return kKsTransInterrupted;
  }
  // Only the tables written in the transaction commit; the others just
  // lose their stamps. A transaction that wrote one table commits it with
  // one head write, without a commit record.
  std::vector<tTab*> written;
  std::vector<tTab*> unwritten;
  for (tTab* t : tables_) (Wrote(t) ? written : unwritten).push_back(t);
  if (written.size() <= 1) {
    if (!written.empty()) {
      const tKsStatus st = CommitOneTable(written.front());
      if (st != kKsOk) return st;
    }
    bool cleared = true;
    for (tTab* t : unwritten) cleared = ClearUnwritten(t) && cleared;
    if (cleared) log.Delete(id_);
    return kKsOk;
  }
  // The counts from before go to the commit record, so that a crash in the
  // first pass can be undone by whoever clears the transaction.
  tCommitRecord record;
  record.Id = id_;
  for (tTab* t : written) record.Tables.push_back({t->FullTabName(), *t->SavedState()});
  const std::string recordName = log.Folder() + CommitRecordName(id_);
  const std::string bytes = EncodeCommitRecord(record);
  // The first pass makes stamped heads durable: our entry goes first.
  tKsStatus st = log.SyncTransLog();
  if (st == kKsOk) st = amWriteNewFile(recordName, bytes);
  if (st != kKsOk) {
    RemoveCommitRecord(recordName);
    return st;
  }
  // First pass: the new counts, stamps kept, each over a head that is still
  // ours. Until the commit point readers take the record's counts, so each
  // table syncs its .KDR and then its .KDN with the head once.
  for (tTab* t : written) {
    if ((st = WriteHead(t, true, true, true, true)) != kKsOk) {
      if (st == kKsTransInterrupted) t->SetStateBits(kTabInterrupted);
      return st;
    }
  }
  // The commit point.
  if ((st = amUnlink(recordName)) != kKsOk) return st;
  if (os::SyncFolderOf(recordName) != 0) return kKsIOError;
  // Second pass: the stamps go. The transaction is committed whatever
  // happens here; a stamp left behind keeps the entry in the log, so that
  // it is cleared like a dead transaction's (counts untouched).
  bool cleared = true;
  for (tTab* t : written) {
    if (WriteHead(t, false, false, false) != kKsOk) {
      LogMessage("Снятие метки транзакции: " + t->FullTabName());
      cleared = false;
    }
    t->Photos().CommitPhoto(id_);
    Release(t);
  }
  for (tTab* t : unwritten) cleared = ClearUnwritten(t) && cleared;
  if (cleared) log.Delete(id_);
  return kKsOk;
}

tKsStatus tTrans::CommitOneTable() {
  tTab* t = tables_.front();
  if (Wrote(t)) return CommitOneTable(t);
  ClearUnwritten(t);
  return kKsOk;
}

tKsStatus tTrans::CommitOneTable(tTab* t) {
  // Past its deadline the transaction is dead to others, as it is to the
  // dead-transaction sweep of the two-table path.
  t->CheckDeadline();
  if ((t->State() & kTabInterrupted) != 0) return kKsTransInterrupted;
  const tKsStatus st = WriteHead(t, false, true);
  if (st == kKsTransInterrupted) t->SetStateBits(kTabInterrupted);
  if (st != kKsOk) return st;
  t->Photos().CommitPhoto(id_);
  Release(t);
  return kKsOk;
}

tKsStatus tTrans::RollBack() {
  tTransLog& log = manager_.TransLog();
  const bool inLog = log.Exists(id_);
  for (tTab* t : tables_) {
    t->SetStateBits(kTabInterrupted);
    const bool wrote = Wrote(t);
    t->HoldJournal(false);
    if (tDiffState* saved = t->SavedState()) {
      const tDiffState back = *saved;
      t->RollBackLog(back);
      // Snapshots taken inside the transaction show the counts from before.
      t->Photos().RollBackPhoto(back, id_);
      t->DiffState().Trid = id_;
      // Heads without our id may hold other stations' writes by now. A
      // table the transaction never wrote has its counts on the disk
      // already: only its stamp goes, unsynced, as after a commit.
      if (inLog) WriteHead(t, false, true, wrote);
    }
    Release(t);
  }
  if (!inLog) return kKsOk;
  // The record goes for good before the entry that names it.
  const tKsStatus st = RemoveCommitRecord(log.Folder() + CommitRecordName(id_));
  log.Delete(id_);
  return st;
}

// The table manager's calls -----------------------------------------------------

tKsStatus tTableManager::Activate() {
  tTransLog& log = *transLog_;
  tKsStatus st = log.Activate();
  if (st != kKsOk || !log.Enabled()) return st;
  if ((st = log.LockTransLogHead()) != kKsOk) return st;
  // A damaged log is replaced by the (empty) list in memory.
  log.ReadTransLog();
  st = kKsOk;
  auto& list = log.List();
  for (size_t i = list.size(); i-- > 0;) {
    if (!log.IsOurs(list[i])) continue;
    const tTransData e = list[i];
    st = FirstFailure(st, ClearTransaction(e.Id, e.Tables));
    list.erase(list.begin() + static_cast<long>(i));
  }
  log.MarkChanged();
  st = FirstFailure(st, log.WriteTransLog());
  return FirstFailure(st, log.UnLockTransLogHead());
}

tKsStatus tTableManager::StartTrans(tTab* const* tables, int32_t count, tTrans*& trans) {
  tTransLog& log = *transLog_;
  if (!log.Enabled() || !log.Opened()) return kKsTransDisabled;
  if (tables == nullptr || count < 1 || count > kMaxTransTables) return kKsBadOperand;
  tKsStatus st = log.LockTransLogHead();
  if (st != kKsOk) return st;
  st = log.ReadTransLog();
  if (st == kKsOk) st = RollBackAnyTrans();
  std::vector<tTab*> list;
  for (int32_t i = 0; st == kKsOk && i < count; ++i) {
    tTab* t = tables[i];
    if (t == nullptr) {
      st = kKsBadHandle;
      break;
    }
    if ((t->State() & kTabNoWriteRights) != 0 || t->NoJournal()) continue;
    TRID user;
    if (t->Shared() && log.UsedInTrans(t->FullTabName(), user) &&
        (trans == nullptr || !(user == trans->Id()))) {
      amSetErrorName(t->FullTabName().c_str());
      st = kKsTableInTrans;
      break;
    }
    if (std::find(list.begin(), list.end(), t) == list.end() &&
        (trans == nullptr || !trans->Holds(t))) {
      list.push_back(t);
    }
  }
  if (st == kKsOk) {
    TRID id;
    tTransData* entry = nullptr;
    if ((st = FreeHandles(1)) == kKsOk) {
      if (trans == nullptr) {
        entry = &log.CreateTrans(params_.TransTimeOut);
      } else if ((entry = log.FindTrans(trans->Id())) == nullptr) {
        st = kKsTransInterrupted;
      }
    }
    if (st == kKsOk) {
      id = entry->Id;
      for (tTab* t : list) {
        if (t->Shared()) entry->AddTable(t->FullTabName());
      }
      log.MarkChanged(true);
      st = log.WriteTransLog();
      if (st == kKsOk && trans == nullptr) trans = new tTrans(*this, id);
      for (size_t i = 0; st == kKsOk && i < list.size(); ++i) st = trans->AddTab(list[i]);
    }
    if (st != kKsOk) {
      if (entry != nullptr) log.Delete(id);
      if (trans != nullptr) {
        trans->RollBack();
        FreeObject(trans);
        trans = nullptr;
      }
    }
  }
  st = FirstFailure(st, log.WriteTransLog());
  return FirstFailure(st, log.UnLockTransLogHead());
}

tKsStatus tTableManager::FinishTrans(tTrans*& trans, bool commit) {
  tTransLog& log = *transLog_;
  if (!log.Enabled() || !log.Opened()) return kKsTransDisabled;
  if (trans == nullptr) return kKsBadOperand;
  // A transaction over one table commits outside the log head lock, so the
  // commits (and their syncs) of stations on different tables run side by
  // side; the lock is taken only to delete the entry. A failure there is
  // rolled back under the lock as below.
  tKsStatus early = kKsOk;
  bool committed = false;
  if (commit && trans->Tables().size() == 1) {
    early = FreeHandles(1);
    if (early == kKsOk) early = trans->CommitOneTable();
    committed = early == kKsOk;
    commit = false;
  }
  tKsStatus st = log.LockTransLogHead();
  if (st != kKsOk) {
    // The entry stays until it is cleared as dead; committed, our stamp is
    // gone already, so that only deletes it.
    if (committed) {
      LogMessage("Удаление записи журнала транзакций: " + log.Folder());
    } else {
      trans->RollBack();
    }
    FreeObject(trans);
    trans = nullptr;
    return committed ? kKsOk : FirstFailure(early, st);
  }
  st = log.ReadTransLog();
  if (st == kKsOk) st = RollBackAnyTrans();
  if (committed) {
    if (st == kKsOk) log.Delete(trans->Id());
  } else {
    if (st == kKsOk) st = FreeHandles(1);
    if (st == kKsOk && commit) st = trans->CommitTrans();
    if (st != kKsOk || !commit) trans->RollBack();
  }
  FreeObject(trans);
  trans = nullptr;
  st = FirstFailure(early, st);
  st = FirstFailure(st, log.WriteTransLog());
  st = FirstFailure(st, log.UnLockTransLogHead());
  if (committed && st != kKsOk) {
    // The records are committed: what failed only tidies the log, whose
    // entry is cleared as dead later. Reporting it as a failed commit would
    // make the caller redo work that is already stored.
    LogMessage("Удаление записи журнала транзакций (" + std::to_string(st) + "): " + log.Folder());
    return kKsOk;
  }
  return st;
}

tKsStatus tTableManager::RollBackAnyTrans() {
  tTransLog& log = *transLog_;
  if (!log.Enabled() || !log.Opened()) return kKsOk;
  tKsStatus st = FreeHandles(1);
  if (st != kKsOk) return st;
  const bool lockHere = !log.HeadHeld();
  if (lockHere) {
    if ((st = log.LockTransLogHead()) != kKsOk) return st;
    if ((st = log.ReadTransLog()) != kKsOk) {
      log.UnLockTransLogHead();
      return st;
    }
  }
  auto& list = log.List();
  for (size_t i = 0; i < list.size();) {
    if (!amIsNeedRoll(list[i].Id)) {
      ++i;
      continue;
    }
    const tTransData e = list[i];
    if ((st = ClearTransaction(e.Id, e.Tables)) != kKsOk) break;
    list.erase(list.begin() + static_cast<long>(i));
    log.MarkChanged();
  }
  if (lockHere) {
    st = FirstFailure(st, log.WriteTransLog());
    st = FirstFailure(st, log.UnLockTransLogHead());
  }
  return st;
}

tTrans* tTableManager::TransBySerial(uint64_t serial) const {
  for (tTrans* tr : trans_) {
    if (tr->Serial() == serial) return tr;
  }
  return nullptr;
}

void tTableManager::RollBackTransOf(tTab* t) {
  for (tTrans* tr : trans_) {
    if (tr->Holds(t)) {
      FinishTrans(tr, false);
      return;
    }
  }
  t->ClearStateBits(kTabInTrans);
}

tKsStatus tTableManager::ReadCommitRecord(const TRID& id, tCommitRecord& record) {
  std::unique_ptr<os::File> f;
  const std::string name = transLog_->Folder() + CommitRecordName(id);
  int err = os::CurrentFileSystem()->Open(name, os::kOpenRead, 0, &f);
  if (err == ENOENT) return 0;
  uint64_t size = 0;
  if (err == 0) err = f->Size(&size);
  std::string bytes(static_cast<size_t>(std::min<uint64_t>(size, 1u << 24)), '\0');
  if (err == 0) err = os::ReadAll(*f, 0, bytes.data(), bytes.size());
  if (err != 0) return kKsIOError;
  return DecodeCommitRecord(bytes, record) && record.Id == id ? 1 : 0;
}

tKsStatus tTableManager::ClearTransaction(const TRID& id, const std::vector<std::string>& tables) {
  tCommitRecord record;
  const tKsStatus has = ReadCommitRecord(id, record);
  if (has < 0) return has;
  std::vector<std::string> names = tables;
  for (const tCommitRecord::Table& t : record.Tables) names.push_back(t.FullName);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const std::string& name : names) {
    const tKsStatus st = ClearTransLabel(name, id, has == 1 ? &record : nullptr);
    if (st != kKsOk) return st;
  }
  return RemoveCommitRecord(transLog_->Folder() + CommitRecordName(id));
}

tKsStatus tTableManager::ClearStamp(tDBFile* numbers, const std::string& fullName, const TRID& id,
                                    const tCommitRecord* record, tDBFile* records) {
  DNUMHEAD head;
  tKsStatus st = ReadHead(numbers, head);
  if (st != kKsOk || !(head.Trid == id)) return st;
  head.Trid = TRID();
  if (record != nullptr) {
    for (const tCommitRecord::Table& t : record->Tables) {
      if (t.FullName != fullName) continue;
      static_cast<DNUMHEAD&>(head) = t.Saved;
      head.Trid = TRID();
    }
  }
  return WriteJournalHead(numbers, head, true, records);
}

tKsStatus tTableManager::ClearTransLabel(const std::string& fullName, const TRID& id,
                                         const tCommitRecord* record) {
  for (tTab* t : tables_) {
    if (t->FullTabName() != fullName || (t->Mode() & kOpenNoWrite) != 0 || t->NoJournal()) {
      continue;
    }
    tPinGuard pin(t);
    const bool held = (t->State() & kTabHeadLocked) != 0;
    tKsStatus st = t->OpenFiles();
    if (st == kKsOk && !held) st = t->LockLogHead();
    if (st != kKsOk) return st;
    st = ClearStamp(t->File(kKindNumbers), fullName, id, record, t->File(kKindRecords));
    return held ? st : FirstFailure(st, t->UnLockLogHead());
  }
  std::string numbers;
  if (SysFileName(fullName, kKindNumbers, numbers) != kKsOk) return kKsOk;
  tDBFile* f = nullptr;
  if (amOpen(numbers, kDBOpenShared, f) != kKsOk) return kKsOk;
  tKsStatus st = f->FileLock(kJournalLockOffset, kJournalLockLength, kHeadLockPollMs);
  if (st == kKsOk) {
    st = ClearStamp(f, fullName, id, record);
    st = FirstFailure(st, f->FileUnLock(kJournalLockOffset, kJournalLockLength));
  }
  amClose(f);
  return st;
}
