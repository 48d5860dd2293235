// Encoding, checking, creating and emptying the change journal's files.
#include "engine/tables/journal_format.h"

#include <algorithm>
#include <cstring>

#include "engine/base/file_header.h"
#include "engine/base/ks_types.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file.h"
#include "engine/tables/table_files.h"
#include "engine/tables/table_status.h"
#include "platform/rtl/coding.h"

namespace {

// Zeroes the whole head first, so bytes that neither the Kestar header nor a caller's fields fill
// go to disk as zero, not as leftovers from the stack.
void PutHeader(char* out, uint8_t kind) {
  std::memset(out, 0, kJournalHeadSize);
  KSHEAD h;
  amFormKestarHeader(h, kind);
  std::memcpy(out, h.bytes, kKsHeadSize);
}

// Copies the header bytes into a KSHEAD and returns the status of amTestKsHeader unchanged, so the
// decoders below stop before they read a field of a file of another kind.
tKsStatus TestHeader(const char* in, int16_t kind) {
  KSHEAD h;
  std::memcpy(h.bytes, in, kKsHeadSize);
  return amTestKsHeader(h, kind);
}

}  // namespace

// The three-byte counts limit each one to 16,777,215. The seal is not set here: WriteJournalHead
// adds it once these bytes are final.
void EncodeJournalHead(const DNUMHEAD& head, char out[kJournalHeadSize]) {
  PutHeader(out, kKindNumbers);
  EncodeFixed32(out + 10, head.Surrogate);
  EncodeFixed24(out + 14, static_cast<uint32_t>(head.Total));
  EncodeFixed24(out + 17, static_cast<uint32_t>(head.Added));
  EncodeFixed24(out + 20, static_cast<uint32_t>(head.Deleted));
  EncodeFixed24(out + 23, static_cast<uint32_t>(head.Changed));
  std::memcpy(out + 26, head.Trid.bytes, kTridSize);
}

namespace {

// The result lies in 1..255 and is never 0, which leaves 0 free to mean "no check stored". A byte
// sum of 300 gives 1 + 45 = 46, a sum of 255 gives 1.
uint8_t CheckOf(const char* bytes, size_t n) {
  uint32_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += static_cast<uint8_t>(bytes[i]);
  return static_cast<uint8_t>(1 + sum % 255);
}

// The seal byte lies in front of the range it covers, so storing it does not change its own sum.
constexpr size_t kSealAt = 6;
constexpr size_t kSealedFrom = 10;

}  // namespace

// Must be the last step on a head: a later change to the surrogate, the counts or the transaction
// id would make the head read as torn.
void SealJournalHead(char head[kJournalHeadSize]) {
  head[kSealAt] = static_cast<char>(CheckOf(head + kSealedFrom, kJournalHeadSize - kSealedFrom));
}

// A zero seal passes, because heads may be written without one; only a seal that is present and
// disagrees with the bytes marks a torn write.
bool JournalHeadTorn(const char head[kJournalHeadSize]) {
  const auto seal = static_cast<uint8_t>(head[kSealAt]);
  return seal != 0 && seal != CheckOf(head + kSealedFrom, kJournalHeadSize - kSealedFrom);
}

// Total is left out because RecoverJournalHead derives it from the data file's count and Added.
void EncodeHeadCopy(const DNUMHEAD& head, char out[kHeadCopySize]) {
  EncodeFixed24(out, static_cast<uint32_t>(head.Added));
  EncodeFixed24(out + 3, static_cast<uint32_t>(head.Deleted));
  EncodeFixed24(out + 6, static_cast<uint32_t>(head.Changed));
  out[9] = static_cast<char>(CheckOf(out, 9));
}

// On a failed check `head` stays as it was. On success only the three counts change, so the
// caller's surrogate and transaction id survive.
bool DecodeHeadCopy(const char in[kHeadCopySize], DNUMHEAD& head) {
  const auto check = static_cast<uint8_t>(in[9]);
  // CheckOf never yields 0, so a zero check byte means that no copy was ever stored.
  if (check == 0 || check != CheckOf(in, 9)) return false;
  head.Added = static_cast<int32_t>(DecodeFixed24(in));
  head.Deleted = static_cast<int32_t>(DecodeFixed24(in + 3));
  head.Changed = static_cast<int32_t>(DecodeFixed24(in + 6));
  return true;
}

// Takes the counts from the copy and accepts them only when the entries themselves add up to the
// same. `out` is written on success alone and may be the same object as `torn`, as ReadDiskHead
// passes it. Example: count 100 and a copy with 2 added, 1 deleted, 1 changed need 32 + 6 x 4 = 56
// bytes of entries and three whole images.
tKsStatus RecoverJournalHead(const DNUMHEAD& torn, const char copy[kHeadCopySize],
                             const std::string& numbers, int64_t recordsLength, int32_t count,
                             uint32_t surrogate, int32_t recLength, DNUMHEAD& out) {
  DNUMHEAD head = torn;
  if (!DecodeHeadCopy(copy, head)) return kKsJournalDamaged;
  const int32_t entries = head.EntryCount();
  // This length test also keeps the loop below inside `numbers`.
  if (static_cast<int64_t>(numbers.size()) < DifferOffset(entries) ||
      recordsLength < ImageOffset(head.ImageCount() + 1, recLength)) {
    return kKsJournalDamaged;
  }
  // The entries say what they are: an addition numbers the next record, a
  // deletion has no image, a change names an existing record; every image
  // is the next one.
  int32_t total = count;
  int32_t images = 0;
  int32_t added = 0;
  int32_t deleted = 0;
  // With count 100, the entries (number, position) (101, 1), (5, 2), (102, 3), (7, 0) read as
  // addition, change, addition, deletion and end with total 102 and 3 images.
  for (int32_t i = 0; i < entries; ++i) {
    const char* e = numbers.data() + DifferOffset(i);
    const int32_t number = DifferToNum(e);
    const int32_t position = DifferToPos(e);
    if (position == 0) {
      // `total` grows with the additions seen so far, so an entry may name a record that an
      // earlier entry of this journal added, but not one added later.
      if (number < 1 || number > total) return kKsJournalDamaged;
      ++deleted;
      continue;
    }
    if (position != images + 1 || number < 1 || number > total + 1) return kKsJournalDamaged;
    ++images;
    if (number == total + 1) {
      ++total;
      ++added;
    }
  }
  // Changes need no counter of their own: images are additions plus changes, so matching Added and
  // the image count settles Changed too.
  if (added != head.Added || deleted != head.Deleted || images != head.ImageCount()) {
    return kKsJournalDamaged;
  }
  head.Total = count + head.Added;
  // Each addition takes one surrogate value, so the counter cannot be below the data file's plus
  // Added: 40 with 2 additions gives at least 42. A higher value in the head is kept.
  head.Surrogate = std::max(head.Surrogate, surrogate + static_cast<uint32_t>(head.Added));
  out = head;
  return kKsOk;
}

// Does not look at the seal; ReadJournalHead tests it first. A wrong header leaves `head` at its
// defaults.
tKsStatus DecodeJournalHead(const char in[kJournalHeadSize], DNUMHEAD& head) {
  head = DNUMHEAD();
  tKsStatus st = TestHeader(in, kKindNumbers);
  if (st != kKsOk) return st;
  head.Surrogate = DecodeFixed32(in + 10);
  head.Total = static_cast<int32_t>(DecodeFixed24(in + 14));
  head.Added = static_cast<int32_t>(DecodeFixed24(in + 17));
  head.Deleted = static_cast<int32_t>(DecodeFixed24(in + 20));
  head.Changed = static_cast<int32_t>(DecodeFixed24(in + 23));
  std::memcpy(head.Trid.bytes, in + 26, kTridSize);
  return kKsOk;
}

void EncodeRecordsHead(const tJournalRecHead& head, char out[kJournalHeadSize]) {
  PutHeader(out, kKindRecords);
  EncodeFixed16(out + 10, head.RecLength);
  std::memcpy(out + 12, head.Pswd.bytes, 8);
}

tKsStatus DecodeRecordsHead(const char in[kJournalHeadSize], tJournalRecHead& head) {
  head = tJournalRecHead();
  tKsStatus st = TestHeader(in, kKindRecords);
  if (st != kKsOk) return st;
  head.RecLength = DecodeFixed16(in + 10);
  std::memcpy(head.Pswd.bytes, in + 12, 8);
  return kKsOk;
}

// The result pairs the status with the kind of the file at fault. The .KDN is tested first,
// because the last test relies on its counts.
tFileCheck CheckJournal(const DNUMHEAD& dn, int64_t dnLength, const tJournalRecHead& dr,
                        int64_t drLength, int32_t count, int32_t recLength, const tPSWD& pswd) {
  if (dn.Total != int64_t{count} + dn.Added || dnLength < DifferOffset(dn.EntryCount())) {
    return {kKsJournalDamaged, kKindNumbers};
  }
  if (dr.RecLength != recLength || std::memcmp(dr.Pswd.bytes, pswd.bytes, 8) != 0) {
    return {kKsFilesDisagree, kKindRecords};
  }
  // Only a file that is too short fails. Bytes behind the counted images are allowed, since
  // abandoned writes stay there until they are overwritten.
  if (drLength < ImageOffset(dn.ImageCount() + 1, recLength)) {
    return {kKsJournalDamaged, kKindRecords};
  }
  return {};
}

// With `torn` given, a torn head is still decoded, so the caller must look at the flag before it
// uses the counts; without it, a torn head is plain damage. The lock, when asked for, covers just
// the read.
tKsStatus ReadJournalHead(tDBFile* f, bool lock, DNUMHEAD& head, bool* torn) {
  if (f == nullptr) return kKsIOError;
  if (lock && f->FileLock(kJournalLockOffset, kJournalLockLength, kHeadLockPollMs) != kKsOk) {
    return kKsIOError;
  }
  char buf[kJournalHeadSize];
  f->FFileSeek(0, 0);
  const int32_t got = f->FileRead(buf, kJournalHeadSize, false);
  const tKsStatus st = got < 0                                        ? kKsIOError
                       : got < static_cast<int32_t>(kJournalHeadSize) ? kKsJournalDamaged
                                                                      : kKsOk;
  // Let go before the status is examined, so a failed or short read does not leave the journal
  // locked.
  if (lock) f->FileUnLock(kJournalLockOffset, kJournalLockLength);
  if (st != kKsOk) return st;
  const bool broken = JournalHeadTorn(buf);
  if (torn != nullptr) *torn = broken;
  if (broken && torn == nullptr) return kKsJournalDamaged;
  return DecodeJournalHead(buf, head);
}

tKsStatus ReadRecordsHead(tDBFile* f, tJournalRecHead& head) {
  const int32_t length = amFileLength(f);
  if (length < 0) return kKsIOError;
  // Tested before the read so that a file cut short is reported as damage and not as an I/O error.
  if (length < static_cast<int32_t>(kJournalHeadSize)) return kKsJournalDamaged;
  char buf[kJournalHeadSize];
  if (amReadFile(f, 0, buf, kJournalHeadSize) != kKsOk) return kKsIOError;
  return DecodeRecordsHead(buf, head);
}

// `copied` replaces the counts in the copy when those in `head` are not committed yet: if this
// write is torn, recovery then returns to the earlier counts. A write without `flush` or without
// `records` makes no copy and sets no seal.
tKsStatus WriteJournalHead(tDBFile* f, const DNUMHEAD& head, bool flush, tDBFile* records,
                           const DNUMHEAD* copied) {
  char buf[kJournalHeadSize];
  EncodeJournalHead(head, buf);
  // A head write torn by a crash must find its counts elsewhere: the copy
  // is durable before the sealed head is written.
  if (flush && records != nullptr) {
    char copy[kHeadCopySize];
    EncodeHeadCopy(copied != nullptr ? *copied : head, copy);
    if (amWriteFile(records, kHeadCopyOffset, copy, true, kHeadCopySize) != kKsOk) {
      return kKsIOError;
    }
    SealJournalHead(buf);
  }
  return amWriteFile(f, 0, buf, flush, kJournalHeadSize) == kKsOk ? kKsOk : kKsIOError;
}

// Either file already present refuses the creation, so an existing journal is never overwritten.
// The .KDN is created first, and a station that loses the race for it stops there with nothing to
// undo.
tKsStatus CreateJournal(const std::string& numbersName, const std::string& recordsName,
                        int32_t count, uint32_t surrogate, int32_t recLength, const tPSWD& pswd) {
  const tKsStatus dnExists = amFileExists(numbersName);
  const tKsStatus drExists = amFileExists(recordsName);
  if (dnExists < 0 || drExists < 0) return kKsIOError;
  if (dnExists == 1 || drExists == 1) return kKsJournalNotEmpty;
  DNUMHEAD dn;
  dn.Surrogate = surrogate;
  dn.Total = count;
  char dnBuf[kJournalHeadSize];
  EncodeJournalHead(dn, dnBuf);
  tJournalRecHead dr;
  dr.RecLength = static_cast<uint16_t>(recLength);
  dr.Pswd = pswd;
  char drBuf[kJournalHeadSize];
  EncodeRecordsHead(dr, drBuf);
  // Creating only when absent closes the race with another station that
  // makes the same journal between the test above and here.
  tDBFile* f = nullptr;
  tKsStatus st = amCreateTout(numbersName, dnBuf, kJournalHeadSize, f, true);
  if (st != kKsOk) return st == 1 ? kKsJournalNotEmpty : kKsIOError;
  st = amCreateTout(recordsName, drBuf, kJournalHeadSize, f, true);
  if (st == kKsOk) return kKsOk;
  // Removes the .KDN this call has just made, so that a failure does not leave half a journal
  // which would block the next attempt.
  amUnlink(numbersName);
  return st == 1 ? kKsJournalNotEmpty : kKsIOError;
}

tKsStatus TruncateJournal(tDBFile* numbers, tDBFile* records, int32_t count, uint32_t surrogate) {
  DNUMHEAD dn;
  dn.Surrogate = surrogate;
  dn.Total = count;
  // The emptied head goes to disk before the files are cut. A crash in between leaves surplus
  // bytes behind the counts, which CheckJournal accepts; cutting first could leave counts that
  // point past the end.
  if (WriteJournalHead(numbers, dn, true, records) != kKsOk) return kKsIOError;
  if (amSetSize(numbers, kJournalHeadSize) != kKsOk) return kKsIOError;
  return amSetSize(records, kJournalHeadSize) == kKsOk ? kKsOk : kKsIOError;
}
