// The journal methods of an open table, the journal wait and the record
// write steps.
#include "engine/tables/journal.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/base/context.h"
#include "engine/base/error_info.h"
#include "engine/base/field_keys.h"
#include "engine/base/ks_context.h"
#include "engine/base/ks_types.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file.h"
#include "engine/io/os_code.h"
#include "engine/tables/rec_packer.h"
#include "engine/tables/table.h"
#include "engine/tables/table_manager.h"
#include "engine/tables/table_status.h"
#include "engine/tables/transaction.h"
#include "platform/os/ticks.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/logging.h"

namespace {

constexpr int32_t kWaitStepMs = 55;

tKsStatus NamedFailure(const tTab& t, int16_t kind, tKsStatus status) {
  std::string file;
  if (t.SysFileName(kind, file) == kKsOk) amSetErrorName(file.c_str());
  return status;
}

// A journal wait that ran out of time is a lock conflict, not damage: the
// record names the journal's lock as busy, so that nobody repairs a healthy
// table because of it.
tKsStatus WaitTimedOut(const tTab& t) {
  std::string file;
  t.SysFileName(kKindNumbers, file);
  if (tContext* c = KsThreadContext()) {
    c->ErrorInfo().IoError(file, kFileOpLock, kOsCodeLockViolation);
    c->ErrorInfo().SetErrorName(file);
  }
  return kKsJournalDamaged;
}

}  // namespace

int CmpLogState(const tDiffState& a, const tDiffState& b) {
  if (a.Total != b.Total) return a.Total < b.Total ? -1 : 1;
  const int32_t ea = a.EntryCount();
  const int32_t eb = b.EntryCount();
  return ea == eb ? 0 : (ea < eb ? -1 : 1);
}

// Table methods --------------------------------------------------------------

bool tTab::NoJournal() const {
  return (state_ & (kTabNoJournal | kTabJournalClosed)) != 0 ||
         (mode_ & (kOpenDataOnly | kOpenRepair | kOpenNoJournal | kOpenHeadOnly)) != 0;
}

void tTab::CheckDeadline() {
  if (InTrans() && amIsNeedRoll(journal_.Trid)) state_ |= kTabInterrupted;
}

tRecUnPacker& tTab::JournalPacker() {
  if (!journalPacker_) journalPacker_ = CreateRecUnPacker(true);
  return *journalPacker_;
}

tKsStatus tTab::LockLogHead() {
  if (!Shared() || NoJournal()) return kKsOk;
  if (files_[kKindNumbers] == nullptr) return kKsIOError;
  if (files_[kKindNumbers]->FileLock(kJournalLockOffset, kJournalLockLength, kHeadLockPollMs) !=
      kKsOk) {
    return kKsIOError;
  }
  state_ |= kTabHeadLocked;
  return kKsOk;
}

tKsStatus tTab::UnLockLogHead() {
  if (!Shared() || NoJournal() || (state_ & kTabHeadLocked) == 0) return kKsOk;
  state_ &= ~kTabHeadLocked;
  if (files_[kKindNumbers] == nullptr) return kKsIOError;
  return files_[kKindNumbers]->FileUnLock(kJournalLockOffset, kJournalLockLength);
}

tKsStatus tTab::LogHeaderToFields(const DNUMHEAD& head, int64_t dnLength) {
  if (InTrans()) {
    // Our counts hold our own uncommitted changes. Another id on the head
    // means our stamp was cleared and others may have written since.
    if (!(head.Trid == journal_.Trid)) state_ |= kTabInterrupted;
    return kKsOk;
  }
  if (head.Total != int64_t{data_.Count} + head.Added ||
      dnLength < DifferOffset(head.EntryCount())) {
    return NamedFailure(*this, kKindNumbers, kKsJournalDamaged);
  }
  const uint32_t surrogate = HasSurrogate() ? head.Surrogate : journal_.Surrogate;
  journalKeys_.CutBack(head.EntryCount());
  journalImages_.CutBack(head.ImageCount());
  static_cast<DNUMHEAD&>(journal_) = head;
  journal_.Surrogate = surrogate;
  return kKsOk;
}

tKsStatus tTab::CommittedCounts(DNUMHEAD& head) {
  if (amIsTrIDEmpty(head.Trid)) return kKsOk;
  // The commit record is made durable before the first head with new
  // counts and removed at the commit point, so while it exists the counts
  // from before are the committed ones; without it the head's are.
  tCommitRecord record;
  const tKsStatus has = Manager().ReadCommitRecord(head.Trid, record);
  if (has <= 0) return has;
  const std::string name = FullTabName();
  for (const tCommitRecord::Table& t : record.Tables) {
    if (t.FullName != name) continue;
    const TRID id = head.Trid;
    head = t.Saved;
    head.Trid = id;
  }
  return kKsOk;
}

tKsStatus tTab::ReadDiskHead(bool lock, DNUMHEAD& head) {
  tDBFile* numbers = files_[kKindNumbers];
  tDBFile* records = files_[kKindRecords];
  bool torn = false;
  tKsStatus st = ReadJournalHead(numbers, lock, head, &torn);
  if (st != kKsOk || !torn) return st;
  if (records == nullptr) return kKsJournalDamaged;
  // Again under the lock, with the whole journal: another station may be
  // mending it too.
  const bool lockHere = lock && Shared();
  if (lockHere && LockLogHead() != kKsOk) return kKsIOError;
  st = ReadJournalHead(numbers, false, head, &torn);
  if (st == kKsOk && torn) {
    const int32_t dnLength = numbers->FileLength();
    const int32_t drLength = records->FileLength();
    std::string bytes(static_cast<size_t>(std::max(dnLength, 0)), '\0');
    char copy[kHeadCopySize];
    numbers->FFileSeek(0, 0);
    records->FFileSeek(kHeadCopyOffset, 0);
    if (dnLength < 0 || drLength < 0 || numbers->FileReadD(bytes.data(), dnLength, true) < 0 ||
        records->FileReadD(copy, kHeadCopySize, true) < 0) {
      st = kKsIOError;
    } else {
      st = RecoverJournalHead(head, copy, bytes, drLength, data_.Count, data_.Surrogate, recLength_,
                              head);
    }
    // A station that only reads leaves the mending to the next writer.
    if (st == kKsOk && (mode_ & kOpenNoWrite) == 0 &&
        WriteJournalHead(numbers, head, true, records) != kKsOk) {
      LogMessage("Восстановление заголовка журнала: " + FullTabName());
      if (tContext* c = KsThreadContext()) c->ErrorInfo().Clear();
    }
  }
  if (lockHere) st = FirstFailure(st, UnLockLogHead());
  return st;
}

tKsStatus tTab::ReadLogHead(tDiffState& out) {
  out = tDiffState();
  if (NoJournal()) {
    out.Table = this;
    out.Total = data_.Count;
    out.Surrogate = data_.Surrogate;
    return kKsOk;
  }
  CheckDeadline();
  // Inside a transaction our own counts are the state, and the stamp is
  // checked where it matters: before held writes reach the disk.
  if (InTrans()) {
    out = journal_;
    return kKsOk;
  }
  if (Shared()) {
    tDBFile* f = files_[kKindNumbers];
    DNUMHEAD head;
    const bool lock = (state_ & kTabHeadLocked) == 0;
    tKsStatus st = ReadDiskHead(lock, head);
    if (st != kKsOk) return st == kKsIOError ? st : NamedFailure(*this, kKindNumbers, st);
    if ((st = CommittedCounts(head)) != kKsOk) return st;
    // The length is checked against the counts that are taken in.
    const int32_t length = amFileLength(f);
    if (length < 0) return kKsIOError;
    if ((st = LogHeaderToFields(head, length)) != kKsOk) return st;
  }
  out = journal_;
  return kKsOk;
}

tKsStatus tTab::WriteLogHead(bool durable, const DNUMHEAD* covered) {
  tDBFile* numbers = files_[kKindNumbers];
  tDBFile* records = files_[kKindRecords];
  if (numbers == nullptr || records == nullptr) return kKsIOError;
  // The counts may only reach the disk after what they cover; the .KDR is
  // synced with the counts' copy that a durable head write puts in it.
  // Counts a commit record covers are not taken before the commit point,
  // whatever of the .KDN reached the disk: a head torn on its way comes
  // back as the copy, which then holds the counts from before.
  if (durable && journalDirty_ && covered == nullptr) {
    if (numbers->FileFlush() != kKsOk) return kKsIOError;
    journalDirty_ = false;
  }
  DNUMHEAD head = journal_;
  if (!InTrans()) head.Trid = TRID();
  const tKsStatus st = WriteJournalHead(numbers, head, durable, records, covered);
  if (st == kKsOk && durable) journalDirty_ = false;
  return st;
}

tKsStatus tTab::CommitLog() { return InTrans() ? kKsOk : WriteLogHead(); }

void tTab::HoldJournal(bool on, int32_t limit) {
  tDBFile* numbers = files_[kKindNumbers];
  tDBFile* records = files_[kKindRecords];
  if (numbers == nullptr || records == nullptr) return;
  numbers->HoldWrites(on ? static_cast<int32_t>(amDNumPosFromState(journal_)) : -1, limit);
  records->HoldWrites(on ? static_cast<int32_t>(amDRecPosFromState(journal_, recLength_)) : -1,
                      limit);
}

int32_t tTab::HeldJournalSize() const {
  int32_t size = 0;
  for (tDBFile* f : {files_[kKindNumbers], files_[kKindRecords]}) {
    if (f != nullptr) size += f->HeldSize();
  }
  return size;
}

tKsStatus tTab::CheckStamp() {
  DNUMHEAD head;
  const tKsStatus st = ReadDiskHead(false, head);
  if (st != kKsOk) return st == kKsIOError ? st : NamedFailure(*this, kKindNumbers, st);
  if (head.Trid == journal_.Trid) return kKsOk;
  state_ |= kTabInterrupted;
  return kKsTransInterrupted;
}

tKsStatus tTab::WriteHeldJournal() {
  tDBFile* numbers = files_[kKindNumbers];
  tDBFile* records = files_[kKindRecords];
  if (numbers == nullptr || records == nullptr) return kKsIOError;
  // Images before the entries that point at them.
  if (HeldJournalSize() == 0) return kKsOk;
  journalDirty_ = true;
  if (records->WriteHeld() != kKsOk || numbers->WriteHeld() != kKsOk) return kKsIOError;
  return kKsOk;
}

tKsStatus tTab::RollBackLog(const tDiffState& state) {
  journalKeys_.CutBack(state.EntryCount());
  journalImages_.CutBack(state.ImageCount());
  journal_ = state;
  journal_.Table = this;
  return kKsOk;
}

tKsStatus tTab::InitializeLog() {
  std::string numbers, records;
  tKsStatus st = SysFileName(kKindNumbers, numbers);
  if (st == kKsOk) st = SysFileName(kKindRecords, records);
  if (st != kKsOk) return st;
  journalImages_.Drop();
  return CreateJournal(numbers, records, data_.Count, journal_.Surrogate, recLength_,
                       head_.DataPswd);
}

tKsStatus tTab::TruncateLog() {
  tKsStatus st = OpenFiles();
  if (st != kKsOk) return st;
  journalKeys_.Drop();
  journalImages_.Drop();
  journal_ = tDiffState();
  journal_.Table = this;
  journal_.Total = data_.Count;
  journal_.Surrogate = data_.Surrogate;
  journalDirty_ = false;
  return TruncateJournal(files_[kKindNumbers], files_[kKindRecords], data_.Count, data_.Surrogate);
}

tKsStatus tTab::IOSynchronize(tDBFile* file, const tIOAction& action, void* /*data*/) {
  const bool lockHere = Shared() && (state_ & kTabHeadLocked) == 0;
  if (lockHere && LockLogHead() != kKsOk) return kKsIOError;
  tKsStatus st = action();
  // Under a held lock the head write syncs in its order (WriteLogHead); a
  // lone write reaches the disk before its lock goes.
  if (st >= 0 && lockHere) st = file->FileFlush();
  if (lockHere) {
    const tKsStatus un = UnLockLogHead();
    if (st >= 0) st = un;
  }
  return st;
}

tKsStatus tTab::DomainKeyValues(const char* record) const {
  const auto& elems = head_.Elements;
  for (size_t i = 0; i < elems.size(); ++i) {
    const tHeadElement& e = elems[i];
    if (e.Kind != kElemField || e.IndexMode == kIndexNone || e.Length > kMaxKeyFieldLength) {
      continue;
    }
    const tDetail& d = Detail(static_cast<int32_t>(i + 1));
    const auto code = static_cast<int16_t>(e.FieldType + ((e.Flags & kFieldFlagB) != 0 ? 12 : 0));
    if (amDomainKey(record + d.Offset, code, static_cast<uint32_t>(e.Length),
                    NullChar(e.FieldType)) != 0) {
      return kKsBadKeyValue;
    }
  }
  return kKsOk;
}

tKsStatus tTab::ValidRecord(const char* record) const {
  tKsStatus st = DomainKeyValues(record);
  if (st != kKsOk || !HasSurrogate()) return st;
  const uint32_t value = DecodeFixed32(record + surrogatePos_);
  if (RecNumToPos(record) <= data_.Count && value > data_.Surrogate) return kKsBadSurrogate;
  return value > journal_.Surrogate ? kKsBadSurrogate : kKsOk;
}

void tTab::CanonizeFields(char* record) const {
  const int32_t fields = head_.FieldCount();
  for (int32_t i = 1; i <= fields; ++i) {
    const tDetail& d = Detail(i);
    char* value = record + d.Offset;
    const auto len = static_cast<uint32_t>(d.KeyLength);
    const uint8_t nullChar = NullChar(d.Type);
    if (amIsFieldNull(d.Type, len, nullChar, value) == 1) {
      amNullField(d.Type, 1, len, nullChar, value);
    } else if (d.Type == 0) {
      // Stored texts end at a zero byte: whatever follows one is not kept.
      if (auto* zero = static_cast<char*>(std::memchr(value, 0, len))) {
        std::memset(zero, ' ', static_cast<size_t>(value + len - zero));
      }
    }
  }
}

// Flat functions ---------------------------------------------------------------

tKsStatus amReadDiffHead(tTab* t, tDiffState& out) { return t->ReadLogHead(out); }
tKsStatus amCommitLog(tTab* t) { return t->CommitLog(); }
tKsStatus amRollBackLog(tTab* t, const tDiffState& state) { return t->RollBackLog(state); }
tKsStatus amInitDiffPart(tTab* t) { return t->InitializeLog(); }

tKsStatus amUnlockDiffHead(tTab* t) { return t->UnLockLogHead(); }

namespace {

// Held bytes beyond this are written out early (behind the committed end,
// still under our stamp), so a long transaction does not grow without end.
constexpr int32_t kMaxHeldJournal = 4 << 20;

// The journal wait of a table in a transaction. Its stamp keeps every other
// writer out and its writes are held in memory until the commit checks the
// stamp, so neither the lock nor the disk head is needed per write.
tKsStatus TransJournalWait(tTab* t, tDiffState& out, bool interrupted) {
  t->CheckDeadline();
  if ((t->State() & kTabInterrupted) != 0 && interrupted) return kKsTransInterrupted;
  if (t->HeldJournalSize() > kMaxHeldJournal) {
    tKsStatus st = t->LockLogHead();
    if (st == kKsOk && (st = t->CheckStamp()) == kKsOk) st = t->WriteHeldJournal();
    st = FirstFailure(st, t->UnLockLogHead());
    if (st != kKsOk) return st;
  }
  out = t->DiffState();
  return kKsOk;
}

}  // namespace

tKsStatus amLockDiffHead(tTab* t, tDiffState& out, bool writer, bool interrupted) {
  tKsStatus st = t->OpenFiles();
  if (st != kKsOk) return st;
  if (t->NoJournal()) return t->ReadLogHead(out);
  if (t->InTrans() && (t->State() & kTabHeadLocked) == 0) {
    return TransJournalWait(t, out, interrupted);
  }
  tTableManager& m = t->Manager();
  const uint64_t start = os::TickCount();
  for (;;) {
    if (t->Shared()) {
      tTransLog& log = m.TransLog();
      const bool logLocked = writer && !t->InTrans() && !log.HeadHeld();
      if (logLocked && (st = log.LockTransLogHead()) != kKsOk) return st;
      st = t->LockLogHead();
      if (logLocked) {
        const tKsStatus un = log.UnLockTransLogHead();
        if (st == kKsOk && un != kKsOk) {
          t->UnLockLogHead();
          st = un;
        }
      }
      if (st != kKsOk) return st;
    }
    if ((st = t->ReadLogHead(out)) != kKsOk) {
      t->UnLockLogHead();
      return st;
    }
    if (t->InTrans()) {
      if ((t->State() & kTabInterrupted) != 0 && interrupted) {
        t->UnLockLogHead();
        return kKsTransInterrupted;
      }
      return kKsOk;
    }
    if (!writer || amIsTrIDEmpty(out.Trid)) return kKsOk;
    // Another transaction holds the journal.
    t->UnLockLogHead();
    if (amIsNeedRoll(out.Trid)) {
      if ((st = m.RollBackAnyTrans()) != kKsOk) return st;
      // A stamp that the log no longer lists has nobody left to clear it.
      if ((st = m.ClearTransaction(out.Trid, {t->FullTabName()})) != kKsOk) return st;
      continue;
    }
    const int64_t elapsed = static_cast<int64_t>(os::TickCount() - start);
    if (elapsed > int64_t{m.Params().WaitTime} * 1000) return WaitTimedOut(*t);
    os::SleepMs(static_cast<unsigned>(m.Params().DelayUnits * kWaitStepMs));
  }
}

// Record writes ----------------------------------------------------------------

tKsStatus amWriteAllowed(const tTab& t, tChangeKind kind) {
  uint32_t refused = kTabNoWriteRights;
  switch (kind) {
    case tChangeKind::kAdd:
      refused |= kTabNoAdd;
      break;
    case tChangeKind::kChange:
      refused |= kTabNoChange;
      break;
    case tChangeKind::kDelete:
      refused |= kTabNoDelete;
      break;
  }
  return (t.State() & refused) != 0 || t.NoJournal() ? kKsForbidden : kKsOk;
}

namespace {

// amWriteAllowed, and -71 for an interrupted table.
tKsStatus ChangeAllowed(const tTab& t, tChangeKind kind) {
  const tKsStatus st = amWriteAllowed(t, kind);
  if (st != kKsOk) return st;
  return (t.State() & kTabInterrupted) != 0 ? kKsTransInterrupted : kKsOk;
}

}  // namespace

tKsStatus amWriteChange(tTab* t, char* record, tChangeKind kind, const tUniqueCheck& unique) {
  tKsStatus st = ChangeAllowed(*t, kind);
  if (st != kKsOk) return st;
  tDiffState& state = t->DiffState();
  const tDiffState saved = state;
  int32_t number;
  if (kind == tChangeKind::kAdd) {
    number = state.Total + 1;
    if (number > kMaxRecFNum) return kKsBadOperand;
    PosToRecNum(record, number);
    if (t->HasSurrogate()) EncodeFixed32(record + t->SurrogatePos(), state.Surrogate);
  } else {
    number = RecNumToPos(record);
    if (number < 1 || number > state.Total) return kKsBadOperand;
  }
  const int32_t recLength = t->RecordLength();
  tDBFile* numbers = t->File(kKindNumbers);
  tDBFile* records = t->File(kKindRecords);
  int32_t position = 0;
  std::string image;
  if (kind != tChangeKind::kDelete) {
    if ((st = t->ValidRecord(record)) != kKsOk) return st;
    t->CanonizeFields(record);
    if (unique && (st = unique(*t, record)) != kKsOk) return st;
    tRecUnPacker& packer = t->JournalPacker();
    image.assign(static_cast<size_t>(packer.MaxRecSize()), '\0');
    packer.Pack(record, image.data());
    position = amRecPosFromState(state);
    // A batch syncs its images once, when its head is written (WriteLogHead
    // syncs the .KDR before the counts), not once per record.
    // Held images are synced by the head write that counts them.
    const bool flush = (t->State() & kTabFlush) != 0 && !t->InBatch() && !records->HoldsWrites();
    if (amWriteFile(records, static_cast<int32_t>(amDRecPosFromState(state, recLength)),
                    image.data(), flush, recLength) != kKsOk) {
      return kKsIOError;
    }
  }
  DIFFER entry;
  SetDiffer(entry, number, position);
  t->NoteJournalWrite();
  if (amWriteFile(numbers, static_cast<int32_t>(amDNumPosFromState(state)), entry.bytes, false,
                  kDifferSize) != kKsOk) {
    t->RollBackLog(saved);
    return kKsIOError;
  }
  t->JournalKeys().Note(saved.EntryCount(), number, position, record);
  // The writer reads the record back (a card refreshes from it).
  t->JournalImages().Keep(position, t->DataHead().Count, image.data(), recLength);
  switch (kind) {
    case tChangeKind::kAdd:
      ++state.Total;
      ++state.Added;
      if (t->HasSurrogate()) ++state.Surrogate;
      break;
    case tChangeKind::kChange:
      ++state.Changed;
      break;
    case tChangeKind::kDelete:
      ++state.Deleted;
      break;
  }
  return kKsOk;
}

tKsStatus amWriteDeletions(tTab* t, const int32_t* numbers, int32_t count) {
  tKsStatus st = ChangeAllowed(*t, tChangeKind::kDelete);
  if (st != kKsOk) return st;
  tDiffState& state = t->DiffState();
  constexpr int32_t kPerPiece = 65536 / static_cast<int32_t>(kDifferSize);
  std::string piece;
  int64_t at = amDNumPosFromState(state);
  for (int32_t first = 0; first < count; first += kPerPiece) {
    const int32_t n = std::min(kPerPiece, count - first);
    piece.resize(static_cast<size_t>(n) * kDifferSize);
    for (int32_t i = 0; i < n; ++i) {
      const int32_t number = numbers[first + i];
      if (number < 1 || number > state.Total) return kKsBadOperand;
      SetDiffer(piece.data() + static_cast<size_t>(i) * kDifferSize, number, 0);
    }
    t->NoteJournalWrite();
    if (amWriteFile(t->File(kKindNumbers), static_cast<int32_t>(at), piece.data(), false,
                    static_cast<int32_t>(piece.size())) != kKsOk) {
      return kKsIOError;
    }
    at += static_cast<int64_t>(piece.size());
  }
  state.Deleted += count;
  return kKsOk;
}

namespace {

// The pieces in which a change outside a transaction writes its images and
// entries: a batch of many records writes each file in few large writes.
constexpr int32_t kJournalPiece = 1 << 20;

}  // namespace

tJournalUpdate::tJournalUpdate(tTab* t, bool writer, bool interrupted)
    : t_(t), status_(amLockDiffHead(t, saved_, writer, interrupted)), held_(status_ == kKsOk) {
  pieces_ = held_ && writer && !t->InTrans() && !t->NoJournal();
  if (pieces_) t->HoldJournal(true, kJournalPiece);
}

tJournalUpdate::~tJournalUpdate() {
  if (!held_) return;
  t_->RollBackLog(saved_);
  Release();
}

void tJournalUpdate::Release() {
  held_ = false;
  if (pieces_) t_->HoldJournal(false);
  if (t_->UnLockLogHead() != kKsOk) LogMessage("Снятие захвата журнала: " + t_->FullTabName());
}

tKsStatus tJournalUpdate::Commit() {
  if (!held_) return status_ != kKsOk ? status_ : kKsBadOperand;
  tKsStatus st = pieces_ ? t_->WriteHeldJournal() : kKsOk;
  if (st == kKsOk) st = t_->CommitLog();
  if (st != kKsOk) t_->RollBackLog(saved_);
  held_ = false;
  if (pieces_) t_->HoldJournal(false);
  const tKsStatus un = t_->UnLockLogHead();
  return st != kKsOk ? st : un;
}
