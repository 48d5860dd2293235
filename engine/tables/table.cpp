// An open table: its name, mode, files, description and handles.
#include "engine/tables/table.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/base/context.h"
#include "engine/base/exceptions.h"
#include "engine/base/file_header.h"
#include "engine/base/ks_context.h"
#include "engine/base/names.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file.h"
#include "engine/io/io_manager.h"
#include "engine/io/os_code.h"
#include "engine/tables/rec_packer.h"
#include "engine/tables/table_files.h"
#include "engine/tables/table_manager.h"
#include "engine/tables/table_status.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/logging.h"

namespace {

// Works in place. Code page 1251 has one byte per character, so the converted text has `count`
// bytes again and fits the buffer.
void UpperAnsi(void* buf, uint32_t count) {
  const std::string up = os::UpperCase1251({static_cast<const char*>(buf), count});
  std::memcpy(buf, up.data(), count);
}

void LowerAnsi(void* buf, uint32_t count) {
  const std::string low = os::LowerCase1251({static_cast<const char*>(buf), count});
  std::memcpy(buf, low.data(), count);
}

// Eight zero bytes in the head mean that no password was set.
bool IsEmpty(const char* image) {
  static constexpr char kNone[8] = {};
  return std::memcmp(image, kNone, 8) == 0;
}

// The failure `status` of the check of file `kind`, with the file named in
// the error record.
tKsStatus FailOn(const tTab& t, int16_t kind, tKsStatus status) {
  std::string file;
  // Naming the file is an extra: if its name cannot be built, `status` is still returned
  // unchanged.
  if (t.SysFileName(kind, file) == kKsOk) amSetErrorName(file.c_str());
  return status;
}

}  // namespace

tTab::tTab(tTableManager& manager) : manager_(manager) {
  journal_.Table = this;
  manager_.Add(this);
  // The table gets its first handle here, because BuildDetails and IOEventNotify pass
  // FirstHandle() on.
  CreateHandle();
}

tTab::~tTab() {
  // The rollback comes before the files are closed, and the table leaves the manager last, since
  // the rollback is run by the manager.
  if (InTrans()) LogFailureOf("Откат транзакции", [this] { manager_.RollBackTransOf(this); });
  LogFailureOf("Закрытие таблицы", [this] { CloseFiles(); });
  manager_.Remove(this);
}

tKsStatus tTab::Assign(const std::string& name, uint32_t mode, const std::string& readPswd,
                       const std::string& writePswd) {
  std::string full;
  tKsStatus st = amCanonizeName(full, name);
  if (st != kKsOk) return st;
  const size_t slash = full.find_last_of('/');
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0: the folder becomes empty and
  // the whole string is the base name.
  folder_ = full.substr(0, slash + 1);
  if (folder_.size() > kMaxTableFolder) return kKsNameTooLong;
  std::string base = full.substr(slash + 1);
  base.resize(static_cast<size_t>(amGetFileExt(base.c_str()) - base.c_str()));
  // A long name is cut without an error, unlike a long folder, so names that differ only beyond
  // kMaxTableName lead to the same files.
  if (base.size() > kMaxTableName) base.resize(kMaxTableName);
  name_ = base;
  // File names are built once, and SysFileName later answers from this array. A failure here
  // leaves the mode and the passwords unset.
  for (int16_t kind = kKindHead; kind <= kKindRecords; ++kind) {
    if ((st = ::SysFileName(FullTabName(), kind, fileNames_[kind])) != kKsOk) return st;
  }
  SetMode(mode);
  amPreparePswd(readPswd_, readPswd);
  amPreparePswd(writePswd_, writePswd);
  return kKsOk;
}

void tTab::SetMode(uint32_t mode) {
  mode_ = NormalOpenMode(mode);
  state_ = StateOfMode(mode_);
}

tKsStatus tTab::SysFileName(int16_t kind, std::string& out) const {
  if (kind < kKindHead || kind > kKindRecords) return ::SysFileName(FullTabName(), kind, out);
  out = fileNames_[kind];
  return kKsOk;
}

tTabHandle tTab::CreateHandle() {
  // A handle is the address of a heap cell that holds the table pointer. The cell stays put when
  // handles_ grows, which would not hold for the address of a vector element.
  handles_.push_back(std::make_unique<tTab*>(this));
  return handles_.back().get();
}

bool tTab::FreeHandle(tTabHandle handle) {
  std::erase_if(handles_, [handle](const std::unique_ptr<tTab*>& h) { return h.get() == handle; });
  // True tells the caller that no handle is left. An unknown handle erases nothing.
  return handles_.empty();
}

uint8_t tTab::NullChar(int16_t fieldType) const {
  return fieldType >= 0 && fieldType < 3 ? nullChars_[fieldType] : 0;
}

// Opening ------------------------------------------------------------------

bool tTab::WantsKind(int16_t kind) const {
  if ((mode_ & kOpenHeadOnly) != 0) return false;
  switch (kind) {
    case kKindAssoc:
      return (mode_ & kOpenRepair) == 0;
    case kKindData:
      return true;
    default:
      return (mode_ & (kOpenDataOnly | kOpenRepair | kOpenNoJournal)) == 0;
  }
}

// The number is an upper estimate, as a wanted file that does not exist is counted too. OpenFiles
// asks the manager for this many handles before it opens anything.
int32_t tTab::FilesToOpen() const {
  int32_t n = files_[kKindHead] == nullptr ? 1 : 0;
  for (int16_t kind = kKindAssoc; kind <= kKindRecords; ++kind) {
    if (files_[kind] == nullptr && WantsKind(kind)) ++n;
  }
  return n;
}

tKsStatus tTab::OpenTable(bool trustRead) {
  trustRead_ = trustRead;
  tKsStatus st = OpenFiles();
  if (st != kKsOk || (mode_ & kOpenHeadOnly) != 0) return st;
  if ((state_ & kTabAssoc) != 0) {
    // Without indexed elements an associator is as good as indexed.
    if (assoc_.Indexed != kAssocUnindexed || head_.IndexedCount() == 0) {
      state_ |= kTabIndexed;
    } else if ((state_ & (kTabMaintain | kTabRepair)) == 0) {
      return FailOn(*this, kKindAssoc, kKsNotIndexed);
    }
  }
  st = manager_.IO().DefineClusterSize(folder_, clusterSize_);
  // Both flags must be set: only a table that is read-only and has no journal qualifies for the
  // cached image of its files.
  if (st == kKsOk && (state_ & (kTabReadOnly | kTabNoJournal)) == (kTabReadOnly | kTabNoJournal)) {
    st = LoadConstants();
  }
  // Index definitions come last because they depend on kTabIndexed, settled above, and on the
  // associator's head.
  return st == kKsOk ? CreateIndexDefs() : st;
}

tKsStatus tTab::LoadConstants() {
  if (manager_.IO().Dictionary() == nullptr || files_[kKindAssoc] == nullptr ||
      files_[kKindData] == nullptr) {
    return kKsOk;
  }
  try {
    Owned<tTabConstImage> image(new tTabConstImage(*this));
    // Not being able to load the image is no error; the table simply goes on reading its files.
    if (!image->CanUpLoad()) return kKsOk;
    image->AddToCache();
    files_[kKindData]->SetCachedLength(image->KdtLength());
    files_[kKindAssoc]->SetCachedLength(image->KasLength());
    // The handles are closed but the tDBFile objects stay in files_, so a null test does not tell
    // whether a file is open. FileHandleCount asks IsOpened for that reason.
    files_[kKindData]->FileClose();
    files_[kKindAssoc]->FileClose();
    constImage_ = std::move(image);
    // A pinned table is refused by IsDeactivateable, so it is not put out of use to save handles.
    Pin();
    return kKsOk;
  } catch (...) {
    return manager_.IO().Context().ErrorInfo().SaveException();
  }
}

// The journal cache is optional. It is left out when one is already attached, when there is no
// records file, dictionary or pool, and in the maintain, repair and no-journal modes. A failure to
// create it is logged and does not fail the opening.
void tTab::AttachJournalImage() {
  if ((mode_ & (kOpenMaintain | kOpenRepair | kOpenNoJournal)) != 0 || journalImage_ ||
      files_[kKindRecords] == nullptr || manager_.IO().Dictionary() == nullptr ||
      manager_.IO().PoolKB() <= 0) {
    return;
  }
  LogFailureOf("Кэш журнала таблицы не подключён",
               [this] { journalImage_.reset(new tKDRImage(*this)); });
}

int32_t tTab::CommittedRecordsEnd() const {
  // Inside a transaction only what was there before it is committed.
  const tDiffState& s = SavedState() != nullptr ? *SavedState() : journal_;
  return static_cast<int32_t>(amDRecPosFromState(s, recLength_));
}

void tTab::IOEventNotify(tDBFile* file, tInfo_DataIO* info) {
  int32_t kind = 0;
  while (kind < kKindRecords && files_[static_cast<size_t>(kind)] != file) ++kind;
  tEvent_TableIO data{FirstHandle(), kind, info};
  manager_.IO().Context().UserInfo().EventNotify(kEvTableIO, &data);
}

tKsStatus tTab::Activate() {
  CheckDeadline();
  // An interrupted transaction is reported before any file is opened again.
  if ((state_ & kTabInterrupted) != 0) return kKsTransInterrupted;
  return OpenFiles();
}

tKsStatus tTab::OpenFiles() {
  // Calling this on an active table costs nothing, so it may precede every use.
  if ((state_ & kTabActive) != 0) return kKsOk;
  tKsStatus st = manager_.FreeHandles(FilesToOpen());
  if (st == kKsOk) st = OpenHead();
  if (st == kKsOk) st = OpenOthers();
  if (st != kKsOk) {
    // The head is not in this loop: OpenHead has already closed it on its own failure or for a
    // shared table. Otherwise it stays held until CloseFiles.
    for (int16_t kind = kKindAssoc; kind <= kKindRecords; ++kind) CloseFile(kind);
    return st;
  }
  // On the first opening indexes_ is still empty and there is nothing to compare. Later a shared
  // table may have been changed by others while its files were closed, so each index gets its
  // current head.
  if (Shared() && !indexes_.empty() && (st = RecheckIndexes()) != kKsOk) {
    for (int16_t kind = kKindAssoc; kind <= kKindRecords; ++kind) CloseFile(kind);
    return st;
  }
  // Set only after every check has passed; a failed opening leaves the table inactive and the next
  // Activate tries again in full.
  state_ |= kTabActive;
  AttachJournalImage();
  return kKsOk;
}

tKsStatus tTab::RecheckIndexes() {
  if ((state_ & kTabIndexed) == 0 || files_[kKindAssoc] == nullptr) return kKsOk;
  std::vector<tInxHead> heads;
  tKsStatus st = ReadKeyHeads(files_[kKindAssoc], assoc_, heads);
  for (size_t k = 0; st == kKsOk && k < indexes_.size(); ++k) {
    // heads and indexes_ are both numbered by element, so slot k means the same element in each;
    // elements without an index have an empty slot.
    if (indexes_[k]) st = indexes_[k]->Reopened(heads[k]);
  }
  // An I/O error is passed on as it is; other failures concern the contents, and FailOn names the
  // file at fault.
  return st == kKsOk || st == kKsIOError ? st : FailOn(*this, kKindAssoc, st);
}

tKsStatus tTab::OpenHead() {
  std::string file;
  tKsStatus st = SysFileName(kKindHead, file);
  if (st != kKsOk) return st;
  if (files_[kKindHead] == nullptr) {
    uint8_t flags = (mode_ & (kOpenMaintain | kOpenAllWrite)) != 0 ? 0 : kDBOpenReadOnly;
    if (Shared()) flags |= kDBOpenShared;
    if (amOpen(file, flags, files_[kKindHead]) != kKsOk) return kKsIOError;
    files_[kKindHead]->SetIOEvent(tIOEventNotify::Bind<&tTab::IOEventNotify>(this));
  }
  tDBFile* f = files_[kKindHead];
  const int32_t length = amFileLength(f);
  // Never more than the largest head, whatever the file's size.
  const auto size = std::min<int64_t>(length, kTableHeadSize + kElementDescSize * kMaxElements);
  // A negative length is turned into 0 for the buffer and reported as an I/O error below. An empty
  // file passes the read and is refused by TakeHead as too short.
  std::string bytes(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
  st = length < 0 || amReadFile(f, 0, bytes.data(), static_cast<int32_t>(bytes.size())) != kKsOk
           ? kKsIOError
           : TakeHead(bytes);
  // A shared table holds nothing that others must respect: its head handle
  // goes back at once.
  if (Shared() || st != kKsOk) CloseFile(kKindHead);
  return st == kKsOk || st == kKsIOError ? st : FailOn(*this, kKindHead, st);
}

tKsStatus tTab::TakeHead(const std::string& bytes) {
  if (bytes.size() < kTableHeadSize) return kKsHeadDamaged;
  KSHEAD h;
  std::memcpy(h.bytes, bytes.data(), kKsHeadSize);
  tKsStatus st = amTestKsHeader(h, kKindHead);
  if (st != kKsOk) return st;
  // Coming back into use: the head must be the one the table was opened
  // with (nobody may edit it while the table is open, but a shared table
  // does not hold it between uses).
  if (!headBytes_.empty()) return bytes == headBytes_ ? kKsOk : kKsFilesDisagree;
  const char* writeImage = bytes.data() + 34;
  // A wrong write password normally lowers the rights instead of failing: kTabReadOnly2 with
  // kOpenWeakWrite, kTabReadOnly without it. Only kOpenStrictPassword turns it into an error. A
  // head without a write password skips the test.
  if (!IsEmpty(writeImage) && (state_ & kTabNoWriteRights) == 0 &&
      std::memcmp(writeImage, writePswd_.bytes, 8) != 0) {
    if ((mode_ & kOpenStrictPassword) != 0) return kKsBadPassword;
    state_ |= (mode_ & kOpenWeakWrite) != 0 ? kTabReadOnly2 : kTabReadOnly;
  }
  // The read password is compared even when the head holds none, so in that case the given one
  // must have an all-zero image too. Only trustRead_ skips the check.
  if (!trustRead_ && std::memcmp(bytes.data() + 26, readPswd_.bytes, 8) != 0) {
    return kKsBadPassword;
  }
  st = DecodeTableHead(bytes.data(), bytes.size(), head_);
  if (st != kKsOk) return st;
  // Kept only after successful decoding. Stored earlier, the bytes would let a repeated call take
  // the short way above with head_ not filled in.
  headBytes_ = bytes;
  SetUpCodePage();
  BuildDetails();
  return kKsOk;
}

void tTab::SetUpCodePage() {
  const bool ansi = head_.CodePage == kCodePageAnsi;
  if (ansi) state_ |= kTabAnsi;
  caseUp_ = ansi ? UpperAnsi : amCaseUp;
  caseLow_ = ansi ? LowerAnsi : amCaseLow;
  // Entry 0 belongs to field type 0, the texts; NullChar reads it from here.
  nullChars_[0] = ansi ? kCodePageAnsi : 255;
}

void tTab::BuildDetails() {
  const auto& elems = head_.Elements;
  recLength_ = head_.RecordLength();
  flagACount_ = 0;
  uniqueCount_ = 0;
  surrogatePos_ = 0;
  surrogateField_ = -1;
  details_.clear();
  // Detail 0 is the record number, so element i is detail i + 1 and the first field starts right
  // behind the number.
  auto number = std::make_unique<tDetail>();
  number->Table = FirstHandle();
  number->KeyLength = kRecNumLength;
  number->Type = kRecNumType;
  amBuildKeyRank(kRecNumType, kRecNumLength, number->KeyCompare);
  amBuildIndexRank(kRecNumType, kRecNumLength, number->IndexCompare);
  details_.push_back(std::move(number));
  std::vector<int32_t> offsets;  // of each field, with the number
  int32_t offset = kRecNumLength;
  for (size_t i = 0; i < elems.size(); ++i) {
    const tHeadElement& e = elems[i];
    auto d = std::make_unique<tDetail>();
    d->Table = FirstHandle();
    d->Number = static_cast<int16_t>(i + 1);
    d->Name = e.Name;
    d->Kind = e.Kind;
    d->KeyLength = head_.KeyLength(i);
    d->AssocChar = amCryptoChar(&head_.DataPswd, d->Number);
    // Surrogate indexes are counted as unique ones as well, whatever the kind of the element.
    if (e.IndexMode == kIndexUnique || e.IndexMode == kIndexSurrogate) ++uniqueCount_;
    if (e.Kind == kElemField) {
      if ((e.Flags & kFieldFlagA) != 0) ++flagACount_;
      if (e.IndexMode == kIndexSurrogate) {
        surrogatePos_ = offset;
        surrogateField_ = static_cast<int32_t>(i);
      }
      // Only fields are added to `offsets`, while substrings and groups look it up by element
      // index. This works because fields come before the elements that refer to them.
      offsets.push_back(offset);
      d->Offset = offset;
      d->Type = e.FieldType;
      // Only fields move the offset. After the 3-byte number, fields of 4 and 10 bytes start at 3
      // and 7, and the offset ends at 17.
      offset += e.Length;
    } else if (e.Kind == kElemSubstring) {
      // The substring's start is counted inside its field: start 2 in a field at offset 7 gives 9.
      d->Offset = offsets[e.First] + e.Start;
      d->Type = 0;
    } else {
      d->Offset = offsets[e.First];
      bool texts = true;
      for (uint16_t f = e.First; f < e.First + e.Count; ++f) {
        const tHeadElement& m = elems[f];
        d->Members.push_back({tCmpMethod(), m.Length, m.FieldType});
        texts = texts && m.FieldType == 0;
      }
      // A group made up of texts alone is compared as one long text, with the ranks built below.
      // One member of another type makes it a kGroupType, compared member by member.
      d->Type = texts ? 0 : kGroupType;
      if (!texts) {
        // The extra empty member follows the `count` real ones. All additions are done before
        // data() is passed on, because a growing vector would move its members.
        d->Members.push_back({tCmpMethod(), 0, 0});
        const auto count = static_cast<int16_t>(e.Count);
        amBuildGroupRank(d->Members.data(), count, 0, d->KeyCompare);
        amBuildGroupRank(d->Members.data(), count, 1, d->IndexCompare);
      }
    }
    if (d->Type != kGroupType) {
      amBuildKeyRank(d->Type, static_cast<uint32_t>(d->KeyLength), d->KeyCompare);
      amBuildIndexRank(d->Type, static_cast<uint32_t>(d->KeyLength), d->IndexCompare);
    }
    details_.push_back(std::move(d));
  }
}

tKsStatus tTab::OpenKind(int16_t kind, bool write, bool shared) {
  std::string file;
  tKsStatus st = SysFileName(kind, file);
  if (st != kKsOk) return st;
  uint8_t flags = write ? 0 : kDBOpenReadOnly;
  if (shared) flags |= kDBOpenShared;
  // Whatever the reason for the failure, the caller sees kKsIOError.
  if (amOpen(file, flags, files_[kind]) != kKsOk) return kKsIOError;
  files_[kind]->SetIOEvent(tIOEventNotify::Bind<&tTab::IOEventNotify>(this));
  return kKsOk;
}

tKsStatus tTab::OpenOthers() {
  if ((mode_ & kOpenHeadOnly) != 0) return kKsOk;
  const bool repair = (mode_ & kOpenRepair) != 0;
  const bool writeParts = (mode_ & (kOpenMaintain | kOpenAllWrite)) != 0;
  // kOpenAllWrite overrides kOpenNoWrite for the journal. The associator and the permanent part
  // are opened for writing only in maintenance or with kOpenAllWrite.
  const bool writeJournal = (mode_ & kOpenNoWrite) == 0 || (mode_ & kOpenAllWrite) != 0;
  bool exists[kKindRecords + 1] = {};
  for (int16_t kind = kKindAssoc; kind <= kKindRecords; ++kind) {
    std::string file;
    tKsStatus st = SysFileName(kind, file);
    if (st != kKsOk) return st;
    // The answer has three cases: negative is an error, 1 means the file is there, anything else
    // that it is not. An error must not pass for a missing file.
    const tKsStatus e = amFileExists(file);
    if (e < 0) return kKsIOError;
    exists[kind] = e == 1;
  }
  // This method may run again when the table returns to use, so the flags it sets are cleared
  // first.
  state_ &= ~(kTabAssoc | kTabDataDamaged);
  // The associator and the permanent part go together.
  if (!repair && exists[kKindAssoc] != exists[kKindData]) {
    return FailOn(*this, exists[kKindAssoc] ? kKindData : kKindAssoc, kKsFileMissing);
  }
  tKsStatus st = kKsOk;
  if (WantsKind(kKindAssoc) && exists[kKindAssoc]) {
    if ((st = OpenKind(kKindAssoc, writeParts, Shared())) != kKsOk) return st;
    if ((st = ReadAssocHead(files_[kKindAssoc], assoc_)) != kKsOk) {
      return FailOn(*this, kKindAssoc, st);
    }
    // Without this flag the cross-check below gets no associator, and OpenTable leaves the table
    // unindexed.
    state_ |= kTabAssoc;
  } else if ((mode_ & kOpenDataOnly) != 0 && !repair) {
    return FailOn(*this, kKindAssoc, kKsNoDataPart);
  }
  const bool hasData = exists[kKindData];
  // A packing chosen for a part still to be written (SetPackDefaults)
  // outlives the table's going out of use and back.
  const tDataHead chosen = std::move(data_);
  data_ = tDataHead();
  // Applied to the fresh head, so nothing else of the former one survives. With a permanent part
  // on disk, the file's own packing counts instead.
  if (!hasData) SetPackDefaults(chosen.Format, chosen.Defaults, chosen.Compressed);
  if (hasData) {
    if ((st = OpenKind(kKindData, writeParts, Shared())) != kKsOk) return st;
    bool damaged = false;
    // A head rebuilt in repair counts records of the smallest packed size.
    st = ReadDataHead(files_[kKindData], repair, MinRecordLen(), data_, damaged);
    if (st != kKsOk) return FailOn(*this, kKindData, st);
    if (damaged) {
      state_ |= kTabDataDamaged;
      // The record length and the password image of a damaged head are replaced by those of the
      // table head, so that the cross-check below can go on.
      data_.RecLength = static_cast<uint16_t>(recLength_);
      data_.Pswd = head_.DataPswd;
    }
  } else {
    data_.RecLength = static_cast<uint16_t>(recLength_);
    data_.Pswd = head_.DataPswd;
    // No permanent part means that all records are in the journal, so the count is 0.
    data_.Count = 0;
  }
  const tFileCheck check = CheckTableFiles(head_, hasData ? &data_ : nullptr,
                                           (state_ & kTabAssoc) != 0 ? &assoc_ : nullptr, mode_);
  if (check.Status != kKsOk) return FailOn(*this, check.Kind, check.Status);
  if (hasData && data_.Format == kDataFormatDefaults) {
    // One flag for each field and one for the record number; any other size would index details_
    // wrongly in the loop below.
    if (data_.Compressed.size() != static_cast<size_t>(head_.FieldCount()) + 1) {
      return FailOn(*this, kKindData, kKsFilesDisagree);
    }
    for (size_t i = 0; i < data_.Compressed.size(); ++i) {
      details_[i]->DefaultCompressed = data_.Compressed[i] != 0;
    }
  }
  // Both journal files follow the same rule in WantsKind, so one question decides for the pair.
  if (!WantsKind(kKindNumbers)) return kKsOk;
  for (int16_t kind : {kKindNumbers, kKindRecords}) {
    if (!exists[kind]) return FailOn(*this, kind, kKsFileMissing);
    // Every process appends to the numbers file under its lock.
    const bool shared = kind == kKindNumbers || Shared();
    if ((st = OpenKind(kind, writeJournal, shared)) != kKsOk) return st;
    // Set before the first read of the journal head, so a shared table has the callback in place
    // from the start.
    if (Shared())
      files_[kind]->SetSynchronizer(tIOSynchronize::Bind<&tTab::IOSynchronize>(this), nullptr);
  }
  DNUMHEAD dn;
  if ((st = ReadDiskHead(Shared(), dn)) != kKsOk) {
    return st == kKsIOError ? st : FailOn(*this, kKindNumbers, st);
  }
  if ((st = CommittedCounts(dn)) != kKsOk) return st;
  tJournalRecHead records;
  if ((st = ReadRecordsHead(files_[kKindRecords], records)) != kKsOk) {
    return st == kKsIOError ? st : FailOn(*this, kKindRecords, st);
  }
  // The lengths are read after the counts, so CheckJournal tests the head against files at least
  // as recent as it.
  const int32_t dnLength = amFileLength(files_[kKindNumbers]);
  const int32_t drLength = amFileLength(files_[kKindRecords]);
  if (dnLength < 0 || drLength < 0) return kKsIOError;
  const tFileCheck jc =
      CheckJournal(dn, dnLength, records, drLength, data_.Count, recLength_, head_.DataPswd);
  if (jc.Status != kKsOk) return FailOn(*this, jc.Kind, jc.Status);
  return LogHeaderToFields(dn, dnLength);
}

// Closing ------------------------------------------------------------------

tKsStatus tTab::CloseFile(int16_t kind) {
  tDBFile*& f = files_[static_cast<size_t>(kind)];
  if (f == nullptr) return kKsOk;
  // The cache was built over the records file, so it goes before that file is closed.
  if (kind == kKindRecords) journalImage_.reset();
  const tKsStatus st = f->FileClose();
  amClose(f);
  f = nullptr;
  // The slot is emptied even when closing fails. The status is for information only, and a second
  // call returns kKsOk.
  return st;
}

tKsStatus tTab::CloseFiles() {
  tKsStatus st = kKsOk;
  // Every file is closed even if an earlier one fails; the first failure is the one returned.
  for (int16_t kind = kKindHead; kind <= kKindRecords; ++kind)
    st = FirstFailure(st, CloseFile(kind));
  // Closed, the table may be emptied or rebuilt by a station that has it
  // alone.
  journalImages_.Drop();
  DropKeptIndexData();
  state_ &= ~kTabActive;
  return st;
}

// Puts the table out of use but keeps the head's handle, if one is held, so others still find the
// table taken. Closing statuses are dropped, and CloseFiles is the method to use when they matter.
void tTab::Deactivate() {
  for (int16_t kind = kKindAssoc; kind <= kKindRecords; ++kind) CloseFile(kind);
  journalImages_.Drop();
  DropKeptIndexData();
  state_ &= ~kTabActive;
}

bool tTab::IsDeactivateable() const {
  // Held journal bytes live in the files' objects: closing them loses them.
  return (state_ & kTabActive) != 0 && (state_ & kTabHeadLocked) == 0 && pin_ == 0 &&
         HeldJournalSize() == 0;
}

int32_t tTab::FileHandleCount() const {
  return static_cast<int32_t>(std::count_if(std::begin(files_), std::end(files_), [](tDBFile* f) {
    return f != nullptr && f->IsOpened();
  }));
}

tKsStatus tTab::DropFile(int16_t kind) {
  // The file is closed before it is unlinked, and a failed close leaves it on disk. A file that
  // does not exist is no error.
  tKsStatus st = CloseFile(kind);
  std::string file;
  if (st == kKsOk) st = SysFileName(kind, file);
  return st == kKsOk ? amUnlinkIfExists(file) : st;
}

tKsStatus tTab::DropFiles(bool withHead) {
  tKsStatus st = kKsOk;
  for (int16_t kind = withHead ? kKindHead : kKindAssoc; kind <= kKindRecords; ++kind) {
    // Goes on after a failure, so as many files as possible are removed and the first error is
    // reported.
    st = FirstFailure(st, DropFile(kind));
  }
  state_ &= ~(kTabActive | kTabAssoc | kTabIndexed);
  return st;
}

// Elements -----------------------------------------------------------------

tKsStatus tTab::GetElement(ELEMENT& out, int32_t number) const {
  if (number < 1 || number > static_cast<int32_t>(head_.Elements.size())) return kKsBadOperand;
  const tDetail& d = Detail(number);
  // Detail offsets count the record number, ELEMENT offsets do not: a field at 7 in the record is
  // reported at 4.
  out = ElementOf(head_.Elements[static_cast<size_t>(number - 1)],
                  static_cast<uint16_t>(d.Offset - kRecNumLength));
  return kKsOk;
}

void tTab::GetElements(std::vector<ELEMENT>& out) const {
  out.resize(head_.Elements.size());
  // The statuses can be ignored, as every number passed lies within the list.
  for (size_t i = 0; i < out.size(); ++i) GetElement(out[i], static_cast<int32_t>(i + 1));
}

tKsStatus tTab::FetchFieldParm(int32_t number, QEL& out) const {
  out = QEL{};
  // Number 0 is valid and describes the record number; it has no element, so the name and the
  // flags stay empty.
  if (number < 0 || number > static_cast<int32_t>(head_.Elements.size())) {
    return kKsBadKeyNumber;
  }
  const tDetail& d = Detail(number);
  out.Number = static_cast<int16_t>(number);
  out.Length = d.KeyLength;
  out.Offset = d.Offset;
  out.Kind = d.Kind;
  out.Type = d.Type;
  out.AssocChar = d.AssocChar;
  if (number > 0) {
    ELEMENT e;
    GetElement(e, number);
    out.Flags = e.Flags;
    // A negative number tells the caller that none of the mode bits is set: element 5 comes back
    // as -5.
    if ((e.Flags & kElementModeMask) == 0) out.Number = static_cast<int16_t>(-number);
    std::memcpy(out.Name, e.Name, sizeof out.Name);
  }
  return kKsOk;
}

tKsStatus tTab::DropIndexes() {
  state_ &= ~kTabIndexed;
  // The slots are emptied but not removed, so element numbers still fit and Index returns nullptr
  // for each.
  for (Owned<tTableIndex>& index : indexes_) index.reset();
  assoc_.Indexed = kAssocUnindexed;
  return UpDateAssoHead(true);
}

int32_t tTab::HeaderSize(int16_t kind) const {
  switch (kind) {
    case kKindHead:
      return static_cast<int32_t>(kTableHeadSize);
    case kKindAssoc:
      return static_cast<int32_t>(kAssocHeadSize);
    case kKindData:
      return data_.AreaStart;
    default:
      return static_cast<int32_t>(kJournalHeadSize);
  }
}

void tTab::UpDateDataHead(const tDataHead& head) {
  ::UpDateDataHead(files_[kKindData], head);
  // The copy in memory follows the file: it changes only after the write call has returned.
  data_ = head;
}

tKsStatus tTab::UpDateAssoHead(bool cut) {
  if (files_[kKindAssoc] == nullptr) return kKsIOError;
  return WriteAssocHead(files_[kKindAssoc], assoc_, cut);
}

tKsStatus tTab::TestSpace(bool& enough, int64_t tempBytes, int64_t indexBytes) {
  return manager_.IO().FreeSpaceExists(folder_, indexBytes, tempBytes, enough);
}

// Index definitions -------------------------------------------------------

tKsStatus tTab::CreateIndexDefs() {
  const size_t count = head_.Elements.size();
  indexes_.clear();
  // One slot for each element, indexed or not, so that element number minus 1 always finds its
  // slot.
  indexes_.resize(count);
  bool any = false;
  for (size_t k = 0; k < count; ++k) {
    if (head_.Elements[k].IndexMode == kIndexNone) continue;
    indexes_[k].reset(new tTableIndex(*this, static_cast<int16_t>(k + 1)));
    any = true;
  }
  // The definitions exist even when the table is not indexed; only the reading of their heads is
  // skipped.
  if ((state_ & kTabIndexed) == 0 || !any || files_[kKindAssoc] == nullptr) return kKsOk;
  std::vector<tInxHead> heads;
  tKsStatus st = ReadKeyHeads(files_[kKindAssoc], assoc_, heads);
  for (size_t k = 0; st == kKsOk && k < count; ++k) {
    if (indexes_[k]) st = indexes_[k]->SetDef(heads[k]);
  }
  return st == kKsOk || st == kKsIOError ? st : FailOn(*this, kKindAssoc, st);
}

tKsStatus tTab::MarkIndexed() {
  if (files_[kKindAssoc] == nullptr) return kKsIOError;
  assoc_.Indexed = kAssocIndexed;
  const tKsStatus st = UpDateAssoHead(false);
  // The flag follows the write, so a table whose associator head could not be written does not
  // count as indexed.
  if (st == kKsOk) state_ |= kTabIndexed;
  return st;
}

tKsStatus tTab::WriteIndexesDef() {
  // The block starts as zeros, so elements without an index get an empty head. All heads go out in
  // one write.
  std::string block(static_cast<size_t>(KeyHeadListSize()), '\0');
  for (size_t k = 0; k < indexes_.size(); ++k) {
    if (indexes_[k]) EncodeKeyHead(indexes_[k]->Def(), block.data() + kInxHeadSize * k);
  }
  return amWriteFile(files_[kKindAssoc], KeyHeadListPos(), block.data(), false,
                     static_cast<int32_t>(block.size())) == kKsOk
             ? kKsOk
             : kKsIOError;
}

void tTab::AssignIndexesDef() {
  // Heads are numbered from 1, so the position of number count + 1 is the first byte behind the
  // list. `pos` is then handed from index to index in element order.
  int32_t pos = KeyHeadPos(static_cast<int32_t>(head_.Elements.size()) + 1);
  for (Owned<tTableIndex>& index : indexes_) {
    if (index) index->AssignIndexDef(pos);
  }
}

tKsStatus tTab::ReadIndexDef(int32_t element, tInxHead& def) {
  def = tInxHead();
  if (element < 1 || element > static_cast<int32_t>(head_.Elements.size())) {
    return kKsBadKeyNumber;
  }
  if ((state_ & kTabIndexed) == 0) return kKsNotIndexed;
  std::vector<tInxHead> heads;
  // Read from the file each time, so the result may differ from the definition held in indexes_.
  // `def` stays empty on every failure.
  const tKsStatus st = ReadKeyHeads(files_[kKindAssoc], assoc_, heads);
  if (st != kKsOk) return st == kKsIOError ? st : FailOn(*this, kKindAssoc, st);
  def = heads[static_cast<size_t>(element - 1)];
  return kKsOk;
}

tKsStatus tTab::DestroyIndex(int32_t element) {
  // A zeroed head takes the index out on disk only; the tTableIndex in memory and the state flags
  // are left alone.
  char zeros[kInxHeadSize] = {};
  return amWriteFile(files_[kKindAssoc], KeyHeadPos(element), zeros, false, kInxHeadSize) == kKsOk
             ? kKsOk
             : kKsIOError;
}

void tTab::DropKeptIndexData() {
  for (Owned<tTableIndex>& index : indexes_) {
    if (index) index->DropKept();
  }
}

tTableIndex* tTab::Index(int32_t element) const {
  if (element < 1 || element > static_cast<int32_t>(indexes_.size())) return nullptr;
  return indexes_[static_cast<size_t>(element - 1)].get();
}

// Creating -----------------------------------------------------------------

tKsStatus tTab::Initialize(const std::string& dataPswd, const std::string& readPswd,
                           const std::string& writePswd, const ELEMENT* elems, int32_t count) {
  tKsStatus st = kKsOk;
  int16_t flags = kHeadOpenWrite | kHeadOpenCreate | kHeadOpenAnsi;
  if ((mode_ & kOpenCreating) != 0) {
    // Old files go first, because the head is then opened with kHeadOpenMustBeNew.
    if ((st = DropFiles(true)) != kKsOk) return st;
    flags |= kHeadOpenMustBeNew;
  }
  THEAD h;
  if ((st = amTableHeadOpen(FullTabName(), dataPswd, readPswd, &h, flags, writePswd)) != kKsOk) {
    return st;
  }
  std::vector<ELEMENT> given(elems, elems + count);
  int32_t failed = -1;
  const int32_t written = amTableHeadWrite(&h, given.data(), count, &failed, 15);
  // A negative result is an error status. The head is then closed without keeping its handle, and
  // that first error is returned.
  if (written < 0) {
    amTableHeadClose(&h, nullptr);
    return static_cast<tKsStatus>(written);
  }
  // Unless the table is shared, the open head is taken over into files_, so the table stays held
  // while its other files are made.
  st = amTableHeadClose(&h, Shared() ? nullptr : &files_[kKindHead]);
  // Removes parts left by a former table of this name; the new head must survive, hence `false`.
  if (st == kKsOk) st = DropFiles(false);
  if (st != kKsOk) return st;
  std::string numbers, records;
  if ((st = SysFileName(kKindNumbers, numbers)) != kKsOk) return st;
  if ((st = SysFileName(kKindRecords, records)) != kKsOk) return st;
  tPSWD key;
  amPreparePswd(key, dataPswd);
  int32_t recLength = kRecNumLength;
  // Only fields take up room in a record; substrings and groups overlay them. Fields of 4 and 10
  // bytes give 3 + 4 + 10 = 17.
  for (const ELEMENT& e : given) recLength += e.Kind == kElemField ? e.Size : 0;
  return CreateJournal(numbers, records, 0, 0, recLength, key);
}

// Gives the size of the smallest packed record. A text can shrink to its zero byte, a fixed detail
// keeps its length, and a compressed one costs only its bit. Number 3, integer 4 and text 10 give
// 3 + 4 + 1 = 8; in the defaults format with the last two compressed it is 3 + 1 bitmap byte = 4.
int32_t tTab::MinRecordLen() const {
  const bool defaults = data_.Format == kDataFormatDefaults;
  const auto fields = static_cast<size_t>(head_.FieldCount());
  int32_t compressed = 0;
  int32_t length = 0;
  for (size_t i = 0; i <= fields; ++i) {
    const tDetail& d = *details_[i];
    if (defaults && d.DefaultCompressed) {
      ++compressed;
    } else {
      length += d.Type == 0 ? 1 : d.KeyLength;
    }
  }
  return length + (compressed + 7) / 8;
}

Owned<tRecUnPacker> tTab::CreateRecUnPacker(bool journal) const {
  Owned<tRecUnPacker> packer;
  // Journal images use the whole-record packer whatever the format of the permanent part.
  if (journal || data_.Format < kDataFormatDefaults) {
    packer.reset(new tKDTRecUnPacker(journal));
  } else {
    packer.reset(new tKDTNewRecUnPacker);
  }
  // A new packer has an empty description and is unusable until this call. It takes a copy, so
  // packers made earlier do not see later changes of the packing.
  packer->SetOwnTab(*this);
  return packer;
}

void tTab::CreateSameTempTable(std::string& path, const std::string& dataPswd, tTabHandle& handle,
                               uint32_t mode) {
  handle = nullptr;
  const std::string folder = folder_ + "$TECHTAB";
  const int err = os::CurrentFileSystem()->MakeDir(folder, 0755);
  // A folder that already exists is fine, as several temporary tables share it.
  if (err != 0 && err != EEXIST) {
    if (tContext* c = KsThreadContext()) {
      c->ErrorInfo().IoError(folder, kFileOpMakeDir, OsCodeOfErrno(err));
    }
    // This method reports failures by exception, unlike its neighbours; `handle` is set to null
    // first, so it holds nothing on this path.
    throw EKSCException(kKsIOError);
  }
  path = folder + "/" + name_;
  std::vector<ELEMENT> elems;
  GetElements(elems);
  std::string read, write;
  // The new table takes over the read and write passwords of this one, while the data password
  // comes from the caller.
  PwdToStr(&readPswd_, read);
  PwdToStr(&writePswd_, write);
  const tKsStatus st = manager_.Create(path, dataPswd, read, handle, elems.data(),
                                       static_cast<int32_t>(elems.size()), mode, write);
  if (st != kKsOk) throw EKSCException(st);
  (*handle)->SetPackDefaults(data_.Format, data_.Defaults, data_.Compressed);
}

void tTab::SetPackDefaults(int32_t format, const std::string& defaults,
                           const std::vector<uint8_t>& compressed) {
  data_.Format = format;
  // For the other formats the defaults and the flags in details_ are left as they were.
  if (format != kDataFormatDefaults) return;
  data_.Defaults = defaults;
  data_.Compressed = compressed;
  // The flags are copied to the details because MinRecordLen and PackSpecOf read them there. Both
  // bounds are needed, as the list may be longer or shorter than details_. Nothing is written to
  // disk here.
  for (size_t i = 0; i < compressed.size() && i < details_.size(); ++i) {
    details_[i]->DefaultCompressed = compressed[i] != 0;
  }
}
