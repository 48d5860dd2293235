// Verification of a table's files without changing them: the journal
// against its head, the permanent part record by record against the
// associator's directory and the data head, each index against the records
// (an index builder in checking mode), the indexes' check sums and the
// uniqueness of unique keys. Problems of the permanent part are also
// written to the verification log "ksvrfy.log".
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/checksum/crc_step.h"
#include "engine/api/api_call.h"
#include "engine/api/batch_parts.h"
#include "engine/api/table_by_name.h"
#include "engine/base/context.h"
#include "engine/base/exceptions.h"
#include "engine/base/ks_types.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file_stream.h"
#include "engine/results/group_results.h"
#include "engine/results/photo_results.h"
#include "engine/tables/index_builder.h"
#include "engine/tables/rec_packer.h"
#include "engine/tables/table_status.h"
#include "platform/rtl/coding.h"

namespace {

constexpr int16_t kProgressCheckData = 13;
constexpr int16_t kProgressCheckJournal = 14;
constexpr uint32_t kCrcStart = 0xFFFFFFFFu;
// Statuses of a verification.
constexpr tKsStatus kKsJournalDamaged = -80;
constexpr tKsStatus kKsBadFieldValue = -92;
constexpr tKsStatus kKsBadNull = -93;
constexpr tKsStatus kKsBadSurrogate = -94;
// The record check's statuses.
constexpr tKsStatus kKsKeyDomain = -13;
constexpr tKsStatus kKsNullKey = -108;
constexpr tKsStatus kKsSurrogateKey = -109;
// Pieces in which the journal and the permanent part are read.
constexpr int32_t kPiece = 65536;

// Reads [pos, pos + n) of `f` piece by piece.
class tPieceReader {
 public:
  tPieceReader(tDBFile* f, int32_t start, int32_t end) : f_(f), end_(end), pos_(start) {}
  // The `n` bytes at `at` (never before an earlier request), or nullptr when
  // they pass the end; throws EKSCException on an I/O failure.
  const char* At(int32_t at, int32_t n) {
    if (at < pos_ || n < 0 || int64_t{at} + n > end_) return nullptr;
    if (at + n > pos_ + static_cast<int32_t>(buf_.size())) {
      const int32_t len = std::min(end_ - at, std::max(n, kPiece));
      buf_.assign(static_cast<size_t>(len), '\0');
      if (amReadFile(f_, at, buf_.data(), len) != kKsOk) throw EKSCException(kKsIOError);
      pos_ = at;
    }
    return buf_.data() + (at - pos_);
  }

 private:
  tDBFile* f_;
  int32_t end_;
  int32_t pos_;
  std::string buf_;
};

tKsStatus VerifyJournal(tTab& t) {
  const tDiffState& s = t.JournalState();
  const int32_t entries = s.EntryCount();
  tDBFile* kdn = t.File(kKindNumbers);
  tDBFile* kdr = t.File(kKindRecords);
  if (kdn == nullptr || kdr == nullptr) return kKsJournalDamaged;
  const int32_t recLength = t.RecordLength();
  tPieceReader numbers(kdn, 0, amFileLength(kdn));
  tPieceReader images(kdr, 0, amFileLength(kdr));
  tProgressScope progress(kProgressCheckJournal, static_cast<uint32_t>(entries), t.Name());
  std::string record(static_cast<size_t>(recLength), '\0');
  tRecUnPacker& packer = t.JournalPacker();
  int32_t next = t.DataHead().Count + 1;
  int32_t added = 0, deleted = 0, changed = 0, image = 0;
  for (int32_t i = 0; i < entries; ++i) {
    const char* e = numbers.At(static_cast<int32_t>(DifferOffset(i)), kDifferSize);
    if (e == nullptr) return kKsJournalDamaged;
    const int32_t n = RecNumToPos(e);
    const int32_t p = RecNumToPos(e + kRecFNumSize);
    if (n == next) {
      ++added;
      ++next;
    } else if (n < 1 || n > s.Total) {
      return kKsJournalDamaged;
    } else {
      ++(p != 0 ? changed : deleted);
    }
    if (p != 0) {
      ++image;
      const char* img = images.At(static_cast<int32_t>(ImageOffset(image, recLength)), recLength);
      if (p != image || img == nullptr || RecNumToPos(img) != n ||
          packer.UnPack(img, img + recLength, record.data()) != recLength) {
        return kKsJournalDamaged;
      }
      const tKsStatus st = t.ValidRecord(record.data());
      if (st != kKsOk) return st;
    }
    amDrawPI(i + 1);
  }
  const bool agrees =
      added == s.Added && deleted == s.Deleted && changed == s.Changed && next - 1 == s.Total;
  return agrees ? kKsOk : kKsJournalDamaged;
}

// The text of the log line of record `number` at `offset` of the permanent
// part, with `problem`.
void LogRecordProblem(const tTab& t, int32_t number, int64_t offset, const char* problem) {
  char text[512];
  std::snprintf(text, sizeof text,
                "Проверка постоянной части таблицы \"%s\" : запись %d (смещение = $%llx): %s\n",
                t.Name().c_str(), number, static_cast<unsigned long long>(offset), problem);
  amVrfyError(text);
}

// The status and log text of a record that fails the record check.
tKsStatus RecordProblem(tKsStatus check, const char*& text) {
  switch (check) {
    case kKsKeyDomain:
      text = "недопустимое значение поля";
      return kKsBadFieldValue;
    case kKsNullKey:
      text = "NULL значение недопустимо";
      return kKsBadNull;
    case kKsSurrogateKey:
      text = "недопустимое значение суррогатного поля";
      return kKsBadSurrogate;
    default:
      text = nullptr;
      return check;
  }
}

// `keys` (may be nullptr) takes every good record and checks the indexes
// at the end.
tKsStatus VerifyPermanent(tTab& t, tIndexBuilder* keys) {
  const tDataHead& data = t.DataHead();
  tDBFile* kas = t.File(kKindAssoc);
  tDBFile* kdt = t.File(kKindData);
  if (kas == nullptr || kdt == nullptr) return kKsDataDamaged;
  const int32_t listed = t.AssocHead().Count;
  // Both empty, or both not.
  if ((listed == 0) != (data.DataSize == 0)) return kKsDataDamaged;
  std::string directory(4 * (static_cast<size_t>(listed) + 1), '\0');
  if (listed > 0 && amReadFile(kas, static_cast<int32_t>(kAssocHeadSize), directory.data(),
                               static_cast<int32_t>(directory.size())) != kKsOk) {
    return kKsDataDamaged;
  }
  const auto entry = [&](int32_t i) {
    return static_cast<int32_t>(DecodeFixed32(directory.data() + 4 * i));
  };
  if (listed > 0 && entry(0) != 0) return kKsDataDamaged;

  const int32_t areaStart = t.HeaderSize(kKindData);
  tDBFileStream area(kdt, false, areaStart, &t.DataKey());
  Owned<tRecUnPacker> packer = t.CreateRecUnPacker(false);
  std::string stored(static_cast<size_t>(packer->MaxRecSize()), '\0');
  std::string record(static_cast<size_t>(t.RecordLength()), '\0');
  tProgressScope progress(kProgressCheckData, static_cast<uint32_t>(data.Count), t.Name());
  uint32_t crc = kCrcStart;
  int32_t walked = 0;
  for (int32_t pos = 0; pos < data.DataSize;) {
    // Every record begins where the directory says, and the area holds it.
    if (walked >= listed || entry(walked) != pos) return kKsDataDamaged;
    const int32_t length = entry(walked + 1) - pos;
    if (length <= 0 || length > static_cast<int32_t>(stored.size()) ||
        pos + length > data.DataSize) {
      return kKsDataDamaged;
    }
    area.Seek(pos, 0);
    area.Read(stored.data(), length);
    if (packer->UnPack(stored.data(), stored.data() + length, record.data()) != length) {
      return kKsDataDamaged;
    }
    const int32_t number = walked + 1;
    const char* problem = nullptr;
    tKsStatus st = kKsOk;
    if (RecNumToPos(record.data()) != number) {
      problem = "неверный номер";
      st = kKsBadFieldValue;
    } else if ((st = t.ValidRecord(record.data())) != kKsOk) {
      st = RecordProblem(st, problem);
    }
    if (st != kKsOk) {
      if (problem != nullptr) LogRecordProblem(t, number, int64_t{areaStart} + pos, problem);
      return st;
    }
    crc = UpDateCRC(crc, stored.data(), static_cast<size_t>(length));
    if (keys != nullptr) keys->WriteItem(record.data());
    pos += length;
    amDrawPI(++walked);
  }
  if (walked != data.Count) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "Пфоверка постоянной части таблицы \"%s\" : кол-во записей %d, имеется %d\n",
                  t.Name().c_str(), walked, data.Count);
    amVrfyError(text);
    return kKsDataDamaged;
  }
  if (walked != listed || (walked > 0 && crc != data.RecordsCrc)) return kKsDataDamaged;
  return keys != nullptr ? keys->BuildKeysPartition(nullptr) : kKsOk;
}

tKsStatus VerifyIndexSums(tTab& t) {
  for (int32_t e = 1; e <= static_cast<int32_t>(t.Head().Elements.size()); ++e) {
    tTableIndex* index = t.Index(e);
    if (index != nullptr && index->Def().Len > 0) index->CheckCRC();
  }
  return kKsOk;
}

// A unique key holds as many distinct values as there are live records.
tKsStatus VerifyUniqueKeys(tTab& t) {
  Owned<tReqResult> live = LiveRecordSet(t.FirstHandle(), nullptr);
  const int32_t records = live->RecCount();
  for (int32_t e = 1; records > 0 && e <= static_cast<int32_t>(t.Head().Elements.size()); ++e) {
    if (t.Head().Elements[static_cast<size_t>(e - 1)].IndexMode != kIndexUnique) continue;
    int32_t distinct = 0;
    const tKsStatus st = ksCalcKeyValues(live.get(), ColNum(static_cast<int16_t>(e), 0),
                                         kFnCountDistinct, &distinct);
    if (st != kKsOk) return st;
    if (distinct < records) return kKsDuplicateKey;
  }
  return kKsOk;
}

}  // namespace

int16_t ksTableVerify(const std::string& name, const std::string& readPswd,
                      const std::string& writePswd, int16_t flags) {
  return KsApiCall([&] {
    return OnTable(name, readPswd, writePswd, 0, [&](tTab* t) -> tKsStatus {
      tKsStatus st = kKsOk;
      if (!IsLogEmpty(t->JournalState()) && (st = VerifyJournal(*t)) != kKsOk) return st;
      if (t->DataHead().Count > 0 || t->AssocHead().Count > 0) {
        Owned<tIndexBuilder> keys;
        if ((flags & kKsvKeyPartitions) != 0) {
          keys = MakeOwned<tIndexBuilder>(*t);
          keys->SetChecking(true);
          keys->Prepare(0, false, t->DataHead().Count);
        }
        if ((st = VerifyPermanent(*t, keys.get())) != kKsOk) return st;
        if ((flags & kKsvIndexSums) != 0 && (st = VerifyIndexSums(*t)) != kKsOk) return st;
      }
      if ((flags & kKsvUniqueKeys) != 0) st = VerifyUniqueKeys(*t);
      return st;
    });
  });
}
