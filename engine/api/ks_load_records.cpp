// Many new records written straight into the permanent part of a table
// whose journal is empty, with the indexes built once for all of them.
//
// The load appends to the permanent part and rewrites the associator in
// place. What it changes is recorded first (the permanent part's length,
// head and tail, a copy of the associator; or that both were made here) and
// put back when the load fails, so a failed load leaves the table as it
// was. Emptying the journal over the new record count is the commit point.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/checksum/crc_step.h"
#include "engine/api/api_call.h"
#include "engine/api/batch_parts.h"
#include "engine/api/load_repack.h"
#include "engine/api/table_by_name.h"
#include "engine/base/exceptions.h"
#include "engine/base/ks_types.h"
#include "engine/bitset/bits.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file_stream.h"
#include "engine/tables/index_builder.h"
#include "engine/tables/journal.h"
#include "engine/tables/rec_packer.h"
#include "engine/tables/table_status.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/logging.h"

namespace {

// Every file opened for writing; a wrong write password fails the open.
constexpr uint32_t kModeLoad = kOpenAllWrite | kOpenStrictPassword;
// The record number a load may not reach.
constexpr int32_t kLoadNumberLimit = 16777214;
// Packed records are written in pieces of this size.
constexpr size_t kWritePiece = 65536;
constexpr uint32_t kCrcStart = 0xFFFFFFFFu;

// Makes an empty permanent part (of the packing the table is set to) and an
// empty associator for table `t`, which has neither.
tKsStatus CreateEmptyParts(tTab& t) {
  tDataHead data = t.DataHead();
  data.Count = 0;
  data.DataSize = 0;
  data.RecLength = static_cast<uint16_t>(t.RecordLength());
  data.Pswd = t.DataKey();
  data.Surrogate = t.JournalState().Surrogate;
  tAssocHead assoc;
  assoc.ElemCount = static_cast<uint16_t>(t.Head().Elements.size());
  std::string dataName, assocName;
  tKsStatus st = t.SysFileName(kKindData, dataName);
  if (st == kKsOk) st = t.SysFileName(kKindAssoc, assocName);
  tDBFile* f = nullptr;
  if (st == kKsOk && (st = amCreate(dataName, f)) == kKsOk) {
    UpDateDataHead(f, data);
    st = amFlush(f);
    amClose(f);
  }
  if (st == kKsOk && (st = amCreate(assocName, f)) == kKsOk) {
    st = WriteAssocHead(f, assoc);
    // The empty directory and a key head per element.
    const std::string rest(
        static_cast<size_t>(KeyHeadsOffset(0)) - kAssocHeadSize + kInxHeadSize * assoc.ElemCount,
        '\0');
    if (st == kKsOk) {
      st = amWriteFile(f, kAssocHeadSize, rest.data(), true, static_cast<int32_t>(rest.size()));
    }
    amClose(f);
  }
  return st;
}

// Reads `count` bytes at `pos` of `f` into `out`.
tKsStatus ReadBytes(tDBFile* f, int32_t pos, int32_t count, std::string& out) {
  out.assign(static_cast<size_t>(std::max(count, 0)), '\0');
  return count <= 0 ? kKsOk : amReadFile(f, pos, out.data(), count);
}

}  // namespace

// numbers := the record numbers whose bits `map` sets, ascending.
tKsStatus MarkedNumbers(VILE& map, std::vector<int32_t>& numbers) {
  std::vector<uint8_t> bytes(static_cast<size_t>(map.Size));
  if (amOpenVile(map, 0, 1) < 0) return kKsIOError;
  amSeekVile(map, 0, 0, nullptr);
  if (amReadVile(map, bytes.data(), map.Size, nullptr) != map.Size) return kKsIOError;
  for (size_t i = 0; i < bytes.size(); ++i) {
    for (int bit = 0; bytes[i] != 0 && bit < 8; ++bit) {
      if ((bytes[i] >> bit) & 1) numbers.push_back(static_cast<int32_t>(i * 8 + bit));
    }
  }
  return kKsOk;
}

namespace {

// What a load changes, as it stood before; Restore puts it back.
class tLoadUndo {
 public:
  explicit tLoadUndo(tTab& t) : t_(t) {}
  ~tLoadUndo() {
    if (!copy_.empty()) amUnlinkT(copy_);
  }
  tLoadUndo(const tLoadUndo&) = delete;
  tLoadUndo& operator=(const tLoadUndo&) = delete;

  // Records the parts of `t` (made by the load when `created`: they then
  // go again) and its journal, empty at the start of a load.
  tKsStatus Record(bool created) {
    created_ = created;
    journal_ = t_.DiffState();
    if (created) return kKsOk;
    const tDataHead& data = t_.DataHead();
    tDBFile* kdt = t_.File(kKindData);
    tDBFile* kas = t_.File(kKindAssoc);
    dataLength_ = amFileLength(kdt);
    assocLength_ = amFileLength(kas);
    if (dataLength_ < 0 || assocLength_ < 0) return kKsIOError;
    const int32_t tail = data.AreaStart + data.DataSize;
    tKsStatus st = ReadBytes(kdt, 0, data.AreaStart, head_);
    if (st == kKsOk) st = ReadBytes(kdt, tail, dataLength_ - tail, tail_);
    tDBFile* copy = nullptr;
    if (st == kKsOk) st = amCreateTmp(copy_, copy);
    if (st == kKsOk) st = amLseek(kas, 0, 0) < 0 || amLseek(copy, 0, 0) < 0 ? kKsIOError : kKsOk;
    if (st == kKsOk) st = amCopyFile(copy, kas, assocLength_);
    amClose(copy);
    return st;
  }

  // Puts the parts back as recorded, empties the journal over the old
  // count again (a load that failed at its commit may have moved it) and
  // reads the table's heads again.
  void Restore() {
    LogFailureOf("Восстановление таблицы после неудачной загрузки", [this] {
      tKsStatus st =
          created_ ? FirstFailure(t_.DropFile(kKindData), t_.DropFile(kKindAssoc)) : PutBack();
      tDBFile* numbers = t_.File(kKindNumbers);
      tDBFile* records = t_.File(kKindRecords);
      if (st == kKsOk && numbers != nullptr && records != nullptr) {
        st = TruncateJournal(numbers, records, journal_.Total, journal_.Surrogate);
      }
      if (st != kKsOk) throw EKSCException(st);
      t_.CloseFiles();
      const tKsStatus opened = t_.OpenFiles();
      if (opened != kKsOk) throw EKSCException(opened);
    });
  }

 private:
  tKsStatus PutBack() {
    tDBFile* kdt = t_.File(kKindData);
    tDBFile* kas = t_.File(kKindAssoc);
    const int32_t tail = dataLength_ - static_cast<int32_t>(tail_.size());
    tKsStatus st = amWriteFile(kdt, 0, head_.data(), false, static_cast<int32_t>(head_.size()));
    if (st == kKsOk)
      st = amWriteFile(kdt, tail, tail_.data(), false, static_cast<int32_t>(tail_.size()));
    if (st == kKsOk) st = amSetSize(kdt, dataLength_);
    if (st == kKsOk) st = amFlush(kdt);
    tDBFile* copy = nullptr;
    if (st == kKsOk) st = amOpenT(copy_, 0, copy);
    if (st == kKsOk) st = amLseek(kas, 0, 0) < 0 || amLseek(copy, 0, 0) < 0 ? kKsIOError : kKsOk;
    if (st == kKsOk) st = amCopyFile(kas, copy, assocLength_);
    amClose(copy);
    if (st == kKsOk) st = amSetSize(kas, assocLength_);
    return st == kKsOk ? amFlush(kas) : st;
  }

  tTab& t_;
  bool created_ = false;
  tDiffState journal_;
  int32_t dataLength_ = 0;
  int32_t assocLength_ = 0;
  std::string head_;
  std::string tail_;
  std::string copy_;  // the associator's copy in the temp folder
};

// The load proper, on table `t` whose journal is held empty.
class tLoad {
 public:
  tLoad(tTab& t, int32_t count, const tAddFunc& method, int32_t flags)
      : t_(t), count_(count), method_(method), flags_(flags) {}

  // Appends the records and builds the indexes; up to the commit point.
  // dropped := the records that break a unique key.
  tKsStatus Run(std::vector<int32_t>& dropped);
  // The packing the part should take after the load, or nullptr.
  const tPacking* Repack() const { return repack_ ? &packing_ : nullptr; }

 private:
  tKsStatus Append(tDataHead& data, std::string& directory);
  tKsStatus WriteParts(const tDataHead& data, const std::string& directory);

  tTab& t_;
  int32_t count_;
  const tAddFunc& method_;
  int32_t flags_;
  std::unique_ptr<tIndexBuilder> builder_;
  bool repack_ = false;
  tPacking packing_;
};

tKsStatus tLoad::Append(tDataHead& data, std::string& directory) {
  tDiffState& state = t_.DiffState();
  Owned<tRecUnPacker> packer = t_.CreateRecUnPacker(false);
  tDBFileStream area(t_.File(kKindData), false, data.AreaStart, &t_.DataKey());
  std::string record(static_cast<size_t>(t_.RecordLength()), '\0');
  std::string packed(static_cast<size_t>(packer->MaxRecSize()), '\0');
  std::string piece;
  int32_t written = data.DataSize;  // the area's bytes in the file
  uint32_t end = static_cast<uint32_t>(data.DataSize);
  uint32_t crc = data.Count == 0 ? kCrcStart : data.RecordsCrc;
  if (data.Count == 0) PutFixed32(&directory, 0);
  // The records' CRC runs over each piece whole: the same sum as record by
  // record, without a short run per record.
  const auto flush = [&] {
    crc = UpDateCRC(crc, piece.data(), piece.size());
    area.Seek(written, 0);
    area.Write(piece.data(), static_cast<int32_t>(piece.size()));
    written += static_cast<int32_t>(piece.size());
    piece.clear();
  };
  int32_t added = 0;
  while (count_ <= 0 || added < count_) {
    const int32_t number = data.Count + added + 1;
    std::fill(record.begin(), record.end(), '\0');
    PosToRecNum(record.data(), number);
    if (t_.HasSurrogate()) EncodeFixed32(record.data() + t_.SurrogatePos(), state.Surrogate);
    const int32_t answer = method_(record.data());
    if (answer < 0) return BatchUserBreak(t_);
    if (answer == 0) break;
    if (number >= kLoadNumberLimit) return kKsJournalFull;
    t_.CanonizeFields(record.data());
    const tKsStatus st = t_.ValidRecord(record.data());
    if (st != kKsOk) return st;
    if (builder_) builder_->WriteItem(record.data());
    const int32_t len = packer->Pack(record.data(), packed.data());
    piece.append(packed.data(), static_cast<size_t>(len));
    end += static_cast<uint32_t>(len);
    PutFixed32(&directory, end);
    if (piece.size() >= kWritePiece) flush();
    ++added;
    if (t_.HasSurrogate()) ++state.Surrogate;
  }
  if (!piece.empty()) flush();
  data.Count += added;
  data.DataSize = static_cast<int32_t>(end);
  data.Surrogate = state.Surrogate;
  data.RecordsCrc = crc;
  return kKsOk;
}

// The permanent part's head, the associator's directory and head (its
// indexes to be built), both synced; the table takes the new heads.
tKsStatus tLoad::WriteParts(const tDataHead& data, const std::string& directory) {
  tDBFile* kdt = t_.File(kKindData);
  tDBFile* kas = t_.File(kKindAssoc);
  UpDateDataHead(kdt, data);
  tAssocHead assoc = t_.AssocHead();
  // The new entries follow the old ones; a part that was empty gets entry 0 too.
  const int32_t at =
      static_cast<int32_t>(kAssocHeadSize) + 4 * (assoc.Count == 0 ? 0 : assoc.Count + 1);
  tKsStatus st =
      amWriteFile(kas, at, directory.data(), false, static_cast<int32_t>(directory.size()));
  assoc.Count = data.Count;
  // The indexes are built next, or left to a rebuild; a table without keys
  // has none to miss.
  assoc.Indexed = t_.Head().IndexedCount() > 0 ? kAssocUnindexed : kAssocIndexed;
  if (st == kKsOk) st = WriteAssocHead(kas, assoc);
  const std::string heads(kInxHeadSize * assoc.ElemCount, '\0');
  if (st == kKsOk) {
    st = amWriteFile(kas, static_cast<int32_t>(KeyHeadsOffset(assoc.Count)), heads.data(), false,
                     static_cast<int32_t>(heads.size()));
  }
  if (st == kKsOk) st = amFlush(kdt);
  if (st != kKsOk) return st;
  t_.TakeLoadedParts(data, assoc);
  if (assoc.Indexed == kAssocUnindexed) t_.ClearStateBits(kTabIndexed);
  return kKsOk;
}

tKsStatus tLoad::Run(std::vector<int32_t>& dropped) {
  const int32_t rule = flags_ & kBatchRuleMask;
  tDataHead data = t_.DataHead();
  // A head of an older version is shorter than the one written now.
  if (data.AreaStart != data.HeadLength()) return kKsBadOperand;
  if ((flags_ & (kLoadBuildIndexes | kLoadRepack)) != 0 || rule != kBatchNoUniqueCheck) {
    builder_ = std::make_unique<tIndexBuilder>(t_);
    const int64_t expected = int64_t{data.Count} + std::max(count_, 0);
    builder_->Prepare(0, (flags_ & kLoadRepack) != 0,
                      static_cast<int32_t>(std::min<int64_t>(expected, kLoadNumberLimit)));
    const tKsStatus st = builder_->IndexesPrepare();
    if (st < 0) return st;
  }
  std::string directory;
  tKsStatus st = Append(data, directory);
  if (st == kKsOk) st = WriteParts(data, directory);
  if (st != kKsOk || !builder_) return st;
  VILE marks{};
  Owned<tBitsWriter> dups = CreateBitsWriter(static_cast<uint32_t>(data.Count), marks);
  st = builder_->BuildKeysPartition(rule != kBatchNoUniqueCheck ? dups.get() : nullptr);
  if (st == kKsOk && (flags_ & kLoadRepack) != 0 && data.Count > 0) {
    repack_ = ChoosePacking(t_, builder_->Items(), builder_->Prototype(), packing_);
  }
  builder_.reset();
  if (st == kKsOk && (st = amFlush(t_.File(kKindAssoc))) == kKsOk) {
    dups->Flush();
    st = MarkedNumbers(marks, dropped);
  }
  dups.reset();
  amDeleteVile(marks);
  if (st == kKsOk && !dropped.empty() && rule == kBatchRefuseDuplicates) st = kKsDuplicateKey;
  return st;
}

}  // namespace

// Deletes the loaded records `numbers` through the journal and, with the
// flag, gives copies to the problem table. The number deleted or a status.
int32_t DropLoaded(tTab& t, const std::vector<int32_t>& numbers, int32_t flags,
                   const std::map<int32_t, std::string>* copies) {
  std::vector<std::string> problem;
  for (size_t i = 0; (flags & kBatchToProblemTable) != 0 && i < numbers.size(); ++i) {
    if (copies != nullptr && copies->count(numbers[i]) != 0) {
      problem.push_back(copies->at(numbers[i]));
      continue;
    }
    problem.emplace_back();
    const tKsStatus st = ReadVersion(t, numbers[i], problem.back());
    if (st != kKsOk) return st;
  }
  tJournalUpdate update(&t);
  tKsStatus st = update.Status();
  std::string record(static_cast<size_t>(t.RecordLength()), '\0');
  for (size_t i = 0; st == kKsOk && i < numbers.size(); ++i) {
    PosToRecNum(record.data(), numbers[i]);
    st = amWriteChange(&t, record.data(), tChangeKind::kDelete, nullptr);
  }
  if (st == kKsOk) st = update.Commit();
  if (st != kKsOk) return st;
  if (!problem.empty() && WriteProblemRecords(t, problem) != kKsOk) {
    LogMessage("Отвергнутые записи не записаны в таблицу проблем: " + t.FullTabName());
  }
  return static_cast<int32_t>(numbers.size());
}

namespace {

int32_t LoadRecords(tTab& t, int32_t count, const tAddFunc& method, int32_t flags) {
  // The permanent part is written in place: only an owner that opened the
  // table alone with its files for writing may load.
  if (amWriteAllowed(t, tChangeKind::kAdd) != kKsOk || t.Shared() ||
      (t.Mode() & (kOpenMaintain | kOpenAllWrite)) == 0) {
    return kKsForbidden;
  }
  tBatchMark mark(t);
  if (!mark.Ok()) return kKsForbidden;
  std::vector<int32_t> dropped;
  tLoad load(t, count, method, flags);
  {
    tJournalUpdate update(&t);
    tKsStatus st = update.Status();
    if (st != kKsOk) return st;
    if (!IsLogEmpty(t.DiffState())) return kKsJournalNotEmpty;
    if ((flags & kLoadCheckSpace) != 0 && (st = CheckUpdateSpace(count, t)) != kKsOk) return st;
    const bool create = t.File(kKindData) == nullptr;
    tLoadUndo undo(t);
    st = undo.Record(create);
    if (st == kKsOk && create) {
      st = CreateEmptyParts(t);
      t.CloseFiles();
      st = FirstFailure(st, t.OpenFiles());
    }
    if (st == kKsOk) {
      try {
        st = load.Run(dropped);
      } catch (...) {
        st = KsThreadContext()->ErrorInfo().SaveException();
      }
    }
    // The commit point: the journal starts after the new records.
    if (st == kKsOk) st = t.TruncateLog();
    if (st == kKsOk) st = update.Commit();
    if (st != kKsOk) {
      undo.Restore();
      return st;
    }
  }
  // The records are in; a repack that fails leaves them as they were written.
  if (const tPacking* packing = load.Repack()) {
    LogFailureOf("Перепаковка постоянной части после загрузки", [&] {
      const tKsStatus st = RepackPermanentPart(t, *packing);
      if (st != kKsOk) throw EKSCException(st);
    });
  }
  return dropped.empty() ? 0 : DropLoaded(t, dropped, flags);
}

}  // namespace

int32_t ksLoadRecords(tKsTable handle, int32_t count, tAddFunc method, int32_t flags) {
  if (!method) return kKsBadOperand;
  return WithActiveTable(handle,
                         [&](tTab* t) -> int32_t { return LoadRecords(*t, count, method, flags); });
}

int32_t ksLoadRecords(const std::string& name, const std::string& readPswd,
                      const std::string& writePswd, int32_t flags, tAddFunc method, int32_t count) {
  if (!method) return kKsBadOperand;
  return KsApiCall([&]() -> int32_t {
    int32_t result = 0;
    const tKsStatus st = OnTable(name, readPswd, writePswd, kModeLoad, [&](tTab* t) -> tKsStatus {
      result = LoadRecords(*t, count, method, flags);
      return result < 0 ? static_cast<tKsStatus>(result) : kKsOk;
    });
    return st != kKsOk ? st : result;
  });
}
