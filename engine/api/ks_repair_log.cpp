// Repair of a damaged change journal: new journal files are written from
// the readable entries and images (an image that cannot stand becomes an
// added-and-deleted placeholder, so numbering stays dense), every such
// decision is reported, and the new files replace the old ones, which stay
// under ".~DN" and ".~DR". Nothing of the old journal changes before the
// final renames.
#include <algorithm>
#include <string>
#include <vector>

#include "core/text/hex.h"
#include "engine/api/api_call.h"
#include "engine/api/table_by_name.h"
#include "engine/base/context.h"
#include "engine/base/ks_context.h"
#include "engine/base/ks_types.h"
#include "engine/io/am_files.h"
#include "engine/tables/rec_packer.h"
#include "engine/tables/table_status.h"
#include "platform/rtl/coding.h"

namespace {

constexpr uint32_t kModeRepairLog = kOpenRepair | kOpenNoJournal;
constexpr int16_t kProgressRepairLog = 11;
constexpr const char* kNewNumbersExt = ".$DN";
constexpr const char* kNewRecordsExt = ".$DR";
constexpr const char* kOldNumbersExt = ".~DN";
constexpr const char* kOldRecordsExt = ".~DR";
constexpr const char* kSkipped = "пропущена";
constexpr const char* kRemoved = "удалена  ";

std::string WithExt(const std::string& file, const char* ext) {
  return file.substr(0, file.size() - 4) + ext;
}

// The whole content of file `name`; empty when it is missing or unreadable.
std::string ReadAll(const std::string& name) {
  tDBFile* f = nullptr;
  std::string bytes;
  if (amFileExists(name) != 1 || amOpen(name, kDBOpenReadOnly | kDBOpenShared, f) != kKsOk)
    return bytes;
  const int32_t length = amFileLength(f);
  if (length > 0) {
    bytes.assign(static_cast<size_t>(length), '\0');
    if (amReadFile(f, 0, bytes.data(), length) != kKsOk) bytes.clear();
  }
  amClose(f);
  return bytes;
}

class tLogRepair {
 public:
  tLogRepair(tTab& t, bool committedOnly) : t_(t), committedOnly_(committedOnly) {}
  tKsStatus Run();

 private:
  // Takes old image `index` (1-based) into the new journal.
  tKsStatus TakeImage(int32_t index);
  tKsStatus WriteImage(const char* image, int32_t number, bool deleted);
  void Report(int32_t index, const char* verdict, const char* image);

  tTab& t_;
  bool committedOnly_;
  std::string oldNumbers_, oldRecords_;
  tDBFile* dn_ = nullptr;
  tDBFile* dr_ = nullptr;
  DNUMHEAD head_;     // the new head as counted
  int32_t next_ = 0;  // the next new record number
  int32_t entries_ = 0;
  int32_t images_ = 0;
};

void tLogRepair::Report(int32_t index, const char* verdict, const char* image) {
  char prefix[128];
  std::snprintf(prefix, sizeof prefix,
                "Запись журнала (номер в журнале) %d %s, тело записи: ", index, verdict);
  tContext* c = KsThreadContext();
  if (c == nullptr) return;
  c->ErrorInfo().AppendInfoText(prefix + BinaryToStr(image, t_.RecordLength()) + "\r\n");
}

tKsStatus tLogRepair::WriteImage(const char* image, int32_t number, bool deleted) {
  const int32_t recLength = t_.RecordLength();
  ++images_;
  tKsStatus st = amWriteFile(dr_, static_cast<int32_t>(ImageOffset(images_, recLength)), image,
                             false, recLength);
  char entry[2 * kDifferSize];
  PosToRecNum(entry, number);
  PosToRecNum(entry + kRecFNumSize, images_);
  PosToRecNum(entry + kDifferSize, number);
  PosToRecNum(entry + kDifferSize + kRecFNumSize, 0);
  const int32_t count = deleted ? 2 : 1;
  if (st == kKsOk) {
    st = amWriteFile(dn_, static_cast<int32_t>(DifferOffset(entries_)), entry, false,
                     static_cast<int32_t>(kDifferSize) * count);
  }
  entries_ += count;
  return st;
}

tKsStatus tLogRepair::TakeImage(int32_t index) {
  const int32_t recLength = t_.RecordLength();
  const std::string& old = oldRecords_;
  const char* image = old.data() + ImageOffset(index, recLength);
  std::string record(static_cast<size_t>(recLength), '\0');
  t_.JournalPacker().UnPack(image, image + recLength, record.data());
  const int32_t number = RecNumToPos(image);
  const bool inDomain = t_.DomainKeyValues(record.data()) == kKsOk;
  if (number >= 1 && number <= next_ && inDomain) {
    const bool added = number == next_;
    const tKsStatus st = WriteImage(image, number, false);
    if (added) {
      ++head_.Added;
      ++next_;
      if (t_.HasSurrogate()) ++head_.Surrogate;
    } else {
      ++head_.Changed;
    }
    return st;
  }
  if (!inDomain && number >= 1 && number < next_) {
    Report(index, kSkipped, image);
    return kKsOk;
  }
  Report(index, kRemoved, image);
  std::string empty(static_cast<size_t>(recLength), '\0');
  PosToRecNum(empty.data(), next_);
  if (t_.HasSurrogate()) EncodeFixed32(empty.data() + t_.SurrogatePos(), head_.Surrogate++);
  std::string packed(static_cast<size_t>(recLength), '\0');
  t_.JournalPacker().Pack(empty.data(), packed.data());
  const tKsStatus st = WriteImage(packed.data(), next_, true);
  ++head_.Added;
  ++head_.Deleted;
  ++next_;
  return st;
}

tKsStatus tLogRepair::Run() {
  std::string numbersName, recordsName;
  tKsStatus st = t_.SysFileName(kKindNumbers, numbersName);
  if (st == kKsOk) st = t_.SysFileName(kKindRecords, recordsName);
  if (st != kKsOk) return st;
  const int32_t recLength = t_.RecordLength();
  const int32_t permanent = t_.DataHead().Count;
  if (amFileExists(numbersName) != 1) committedOnly_ = false;
  oldNumbers_ = ReadAll(numbersName);
  oldRecords_ = ReadAll(recordsName);
  const int32_t oldImages =
      std::max<int32_t>(0, (static_cast<int32_t>(oldRecords_.size()) - 32) / recLength);
  const int32_t oldEntries =
      std::max<int32_t>(0, (static_cast<int32_t>(oldNumbers_.size()) - 32) / 6);
  DNUMHEAD old;
  old.Total = permanent;
  if (oldNumbers_.size() >= kJournalHeadSize) {
    DecodeJournalHead(oldNumbers_.data(), old);
    if (!amIsTrIDEmpty(old.Trid)) committedOnly_ = true;
  }
  // The new journal starts from the permanent part.
  head_.Surrogate = t_.DataHead().Surrogate;
  head_.Total = permanent;
  next_ = permanent + 1;
  const std::string newNumbers = WithExt(numbersName, kNewNumbersExt);
  const std::string newRecords = WithExt(recordsName, kNewRecordsExt);
  if ((st = FirstFailure(amUnlinkIfExists(newNumbers), amUnlinkIfExists(newRecords))) != kKsOk)
    return st;
  if ((st = CreateJournal(newNumbers, newRecords, permanent, head_.Surrogate, recLength,
                          t_.DataKey())) != kKsOk) {
    return st;
  }
  if ((st = amOpen(newNumbers, 0, dn_)) == kKsOk) st = amOpen(newRecords, 0, dr_);
  tProgressScope progress(kProgressRepairLog, static_cast<uint32_t>(oldEntries + oldImages),
                          t_.Name());
  const int32_t committedImages = std::min(oldImages, std::max(0, old.Added + old.Changed));
  for (int32_t i = 1; st == kKsOk && i <= committedImages; ++i) st = TakeImage(i);
  for (int32_t i = 0; st == kKsOk && i < oldEntries; ++i) {
    const char* e = oldNumbers_.data() + DifferOffset(i);
    const int32_t number = RecNumToPos(e);
    if (RecNumToPos(e + kRecFNumSize) != 0 || number < 1 || number >= next_) continue;
    st = amWriteFile(dn_, static_cast<int32_t>(DifferOffset(entries_++)), e, false, kDifferSize);
    ++head_.Deleted;
  }
  const DNUMHEAD committed = head_;
  const int32_t committedNext = next_;
  for (int32_t i = committedImages + 1; st == kKsOk && i <= oldImages; ++i) st = TakeImage(i);
  if (committedOnly_) {
    head_ = committed;
    next_ = committedNext;
  }
  head_.Total = next_ - 1;
  head_.Trid = TRID();
  // Sealed, with the counts' copy in the new .KDR, as every durable head.
  if (st == kKsOk) st = WriteJournalHead(dn_, head_, true, dr_);
  if (st == kKsOk) st = FirstFailure(amFlush(dn_), amFlush(dr_));
  st = FirstFailure(st, FirstFailure(dn_ != nullptr ? amClose(dn_) : kKsOk,
                                     dr_ != nullptr ? amClose(dr_) : kKsOk));
  dn_ = dr_ = nullptr;
  if (st != kKsOk) {
    amUnlinkIfExists(newNumbers);
    amUnlinkIfExists(newRecords);
    return st;
  }
  // The old journal stays beside the new one.
  const std::string keptNumbers = WithExt(numbersName, kOldNumbersExt);
  const std::string keptRecords = WithExt(recordsName, kOldRecordsExt);
  amUnlinkIfExists(keptNumbers);
  amUnlinkIfExists(keptRecords);
  bool ok = true;
  if (amFileExists(numbersName) == 1) ok = amRename(numbersName, keptNumbers) == kKsOk && ok;
  if (amFileExists(recordsName) == 1) ok = amRename(recordsName, keptRecords) == kKsOk && ok;
  ok = amRename(newNumbers, numbersName) == kKsOk && ok;
  ok = amRename(newRecords, recordsName) == kKsOk && ok;
  return ok ? kKsOk : kKsIOError;
}

}  // namespace

int16_t ksRepairTableLog(const std::string& name, const std::string& readPswd,
                         const std::string& writePswd, bool committedOnly) {
  return KsApiCall([&] {
    return OnTable(name, readPswd, writePswd, kModeRepairLog,
                   [&](tTab* t) { return tLogRepair(*t, committedOnly).Run(); });
  });
}
