#include "dblayer/bindata/bindata_pack.h"

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "core/streams/stream_routines.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_fields.h"
#include "dblayer/bindata/bindata_files.h"
#include "dblayer/bindata/bindata_refs.h"
#include "dblayer/bindata/bindata_storage.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/startup/table_maint.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/file.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"

namespace {

template <class T>
struct Freed {
  void operator()(T* t) const { FreeObject(t); }
};
using OwnedStream = std::unique_ptr<TStream, Freed<TStream>>;

[[noreturn]] void RaiseLogged(const std::string& message) { throw ELog(EError(message), 1); }

std::string TempVolumeName(const std::string& lockName, int32_t n) {
  return ChangeBinDataExt(lockName, Format(".~%.2x", n));
}

void Rename(const std::string& from, const std::string& to, bool replace) {
  if (os::CurrentFileSystem()->Rename(from, to, replace) != 0)
    RaiseLogged(Format("Ошибка при упаковке тома бинарных данных. Ошибка переименования файла \"%s\" в \"%s\".",
                       from.c_str(), to.c_str()));
}

void SyncFolderOf(const std::string& name) { os::CurrentFileSystem()->SyncDir(ExtractFilePath(name)); }

// The record refers to a whole resource head of that length and CRC at its
// start in `volume`.
bool Agrees(TStream* volume, const tBinDataRef& ref, bool withCrc) {
  if (ref.Stored == 0) return true;
  if (ref.Start < static_cast<int64_t>(kVolumeHeadSize) ||
      ref.Start + static_cast<int64_t>(kResourceHeadSize) > volume->Size())
    return false;
  volume->SetPosition(ref.Start);
  tBinDataHeader head;
  try {
    GetResourceHeader(volume, head);
  } catch (const EBinDataError&) {
    return false;
  }
  return head.Length == ref.Stored && (!withCrc || head.CRC == ref.CRC);
}

bool AllAgree(const std::string& file, const std::vector<tBinDataRef>& refs, int32_t volume, bool withCrc) {
  OwnedStream s(new TFileStream(file, fmOpenRead | fmShareDenyNone));
  for (const tBinDataRef& ref : refs) {
    if (ref.Volume == volume && !Agrees(s.get(), ref, withCrc)) return false;
  }
  return true;
}

int32_t OwnUsedSize(const std::string& volume) {
  OwnedStream s(new TFileStream(volume, fmOpenRead | fmShareDenyNone));
  char bytes[4] = {};
  s->SetPosition(kVolumeUsedSizeOffset);
  s->ReadBuffer(bytes, sizeof bytes);
  return static_cast<int32_t>(DecodeFixed32(bytes));
}

// A store without any value: the existing lock file keeps its place (other
// stations may hold it open) and gets zero sizes first, so that no moment
// leaves the table without a lock file; then the volumes go.
void ClearStore(const std::string& lockName) {
  CreateBinDataLockFile(lockName);
  for (int32_t n = 0; n < static_cast<int32_t>(kBinDataVolumeCount); ++n) {
    const std::string volume = GetPartName(lockName, n);
    SDeleteFile(volume);
    SDeleteFile(BinDataBackupName(volume));
    SDeleteFile(TempVolumeName(lockName, n));
  }
}

struct PackRun {
  tBinDataCopier* copier;
  TStream* source;
  TStream* dest;
  std::exception_ptr error;
};

int32_t PackRecord(const char* recNum, tIARecord* record, void* data) {
  auto* run = static_cast<PackRun*>(data);
  try {
    return run->copier->CopyData(static_cast<int32_t>(DecodeFixed24(recNum)), record, run->source, run->dest)
               ? 1
               : 0;
  } catch (...) {
    run->error = std::current_exception();
    return -1;
  }
}

}  // namespace

void tBinDataCopier::Prepare(tBinDataDef* def, tIARecord*) { def_ = def; }

void tBinDataCopier::ReadSourceHead(TStream* source, tBinDataHeader& head) { GetResourceHeader(source, head); }

void tBinDataCopier::CheckDataStart(TStream* stream, int64_t start) {
  if (start < 0 || start > stream->Size())
    throw EBinDataError(
        "Ошибка при упаковке бинарных данных. Некорректное значение поля \"Нач.Данных\" в таблице.");
}

bool tBinDataCopier::TryCopyResource(tIARecord* record, TStream* source, TStream* dest,
                                     tCopyResourceErrorParams* report) {
  const auto newStart = static_cast<uint32_t>(dest->Size());
  tBinDataHeader head;
  ReadSourceHead(source, head);
  head.Start = newStart;
  SealResourceHeader(head);
  char bytes[kResourceHeadSize];
  EncodeResourceHeader(head, bytes);
  dest->SetPosition(newStart);
  dest->WriteBuffer(bytes, sizeof bytes);
  const auto counted = static_cast<int32_t>(
      CopyCountingCRC(dest, source, head.Length - kResourceHeadSize, kCrcStart));
  bool ok = true;
  if (def_->CrcField() > 0) {
    const auto recordCrc = static_cast<int32_t>(record->GetAsIntegerByNumber(def_->CrcField()));
    if (recordCrc != head.CRC || recordCrc != counted) {
      ok = false;
      if (report != nullptr) *report = {newStart, recordCrc, head.CRC, counted};
    }
  }
  record->SetAsIntegerByNumber(def_->StartField(), newStart);
  record->SetAsIntegerByNumber(def_->StoredSizeField(), head.Length);
  return ok;
}

void tBinDataCopier::CopyResource(tIARecord* record, TStream* source, TStream* dest) {
  tCopyResourceErrorParams e;
  if (TryCopyResource(record, source, dest, &e)) return;
  std::string volume;
  if (def_->VolumeField() > 0)
    volume = "номер файла: " + std::to_string(record->GetAsIntegerByNumber(def_->VolumeField())) + ", ";
  throw EBinDataError(Format("Ошибка при упаковке бинарных данных. CRC ресурса (%sначало даных: %d) не "
                             "совпадает с CRC в таблице: CRC ресурса %d, в заголовке ресурса %d, в таблице %d.",
                             volume.c_str(), static_cast<int>(e.NewStart), e.CountedCRC, e.HeadCRC,
                             e.RecordCRC));
}

TStream* tBinDataCopier::GetResource(TStream* volume) { return def_->GetStorage()->GetReadStream(volume); }

void tBinDataCopier::PutResource(TStream* value, TStream* dest, int32_t& crc, uint32_t& storedLength,
                                 uint8_t flags) {
  const int64_t start = dest->Size();
  const char zero[kResourceHeadSize] = {};
  dest->SetPosition(start);
  dest->WriteBuffer(zero, sizeof zero);
  value->SetPosition(0);
  crc = def_->GetStorage()->WriteData(value, value->Size(), flags, dest);
  storedLength = static_cast<uint32_t>(dest->Size() - start);
  tBinDataHeader head;
  head.Start = static_cast<uint32_t>(start);
  head.Length = storedLength;
  head.CRC = crc;
  head.Flags = flags;
  SealResourceHeader(head);
  char bytes[kResourceHeadSize];
  EncodeResourceHeader(head, bytes);
  dest->SetPosition(start);
  dest->WriteBuffer(bytes, sizeof bytes);
  dest->SetPosition(dest->Size());
}

bool tPackBinDataCopier::CopyData(int32_t, tIARecord* record, TStream* source, TStream* dest) {
  const int64_t start = record->GetAsIntegerByNumber(def_->StartField());
  CheckDataStart(source, start);
  source->SetPosition(start);
  CopyResource(record, source, dest);
  return true;
}

tVolumeSizes GetDesiredVolumeSizes(tBinDataDef& def, bool packed) {
  tVolumeSizes sizes{};
  const std::vector<tBinDataRef> refs = BinDataRefs(def);
  if (refs.empty()) return sizes;
  const bool multi = def.VolumeField() > 0;
  std::array<int64_t, kBinDataVolumeCount> sum{}, lastStart{}, lastEnd{};
  std::array<int32_t, kBinDataVolumeCount> atLast{};
  std::array<bool, kBinDataVolumeCount> named{};
  for (const tBinDataRef& ref : refs) {
    if (multi && (ref.Volume < 0 || ref.Volume > 255))
      throw EBinDataError(Format("В таблице \"%s\" есть ссылка на запись в томе с номером %d. Допустимыми "
                                 "являются номера с 0 по %d.",
                                 def.TableName().c_str(), ref.Volume, 255));
    const size_t v = multi ? static_cast<size_t>(ref.Volume) : 0;
    named[v] = true;
    sum[v] += ref.Stored;
    if (ref.Start > lastStart[v]) {
      lastStart[v] = ref.Start;
      lastEnd[v] = ref.Start + ref.Stored;
      atLast[v] = 1;
    } else if (ref.Start == lastStart[v] && ref.Start > 0) {
      ++atLast[v];
    }
  }
  for (size_t v = 0; v < kBinDataVolumeCount; ++v) {
    if (!named[v]) continue;
    if (packed) {
      sizes[v] = static_cast<uint32_t>(kVolumeHeadSize + sum[v]);
      continue;
    }
    if (lastStart[v] == 0) continue;
    if (!multi && atLast[v] != 1)
      throw EBinDataError(Format("Некорректное состояние таблицы \"%s\" (однотомные бинарные данные). "
                                 "Обнаружено %d ссылок на ресурс с началом данных %lld. Должна "
                                 "присутствовать ровно одна ссылка.",
                                 def.TableName().c_str(), atLast[v], static_cast<long long>(lastStart[v])));
    sizes[v] = static_cast<uint32_t>(lastEnd[v]);
  }
  return sizes;
}

void PackPart(tBinDataDef& def, int32_t volume, tTabSelect* selection, tBinDataCopier& copier,
              const std::string& lockName) {
  const std::string volumeName = GetPartName(lockName, volume);
  const std::string tempName = TempVolumeName(lockName, volume);
  const std::string backupName = BinDataBackupName(volumeName);
  tBinDataStorage* store = def.GetStorage();
  store->CloseAllStreams();
  // Nobody puts into the volume while it is rewritten.
  tBinDataStorageLock hold(*store);
  ClearTrans();
  AddTransTab(selection);
  SetTransTimeOut(0xFFFF);
  int16_t level = 0;
  StartTransaction(level);
  enum { kCopying, kSetAside, kSwapped, kCommitted } stage = kCopying;
  uint32_t size = 0;
  try {
    {
      OwnedStream source(OpenBinDataFile(volumeName));
      OwnedStream temp(new TFileStream(tempName, fmCreate));
      const std::string head = BinDataCommonHead() + std::string(4, '\0');
      temp->WriteBuffer(head.data(), static_cast<int32_t>(head.size()));
      copier.Prepare(&def, selection->Record());
      PackRun run{&copier, source.get(), temp.get(), nullptr};
      // The batch words a stopped run its own way; the copier's error is
      // the one that says why.
      try {
        UpdateRecords1(selection, &PackRecord, &run, kBatchDefaultFields);
      } catch (...) {
        if (!run.error) throw;
      }
      if (run.error) std::rethrow_exception(run.error);
      size = static_cast<uint32_t>(temp->Size());
      // The new volume says its own used size before it takes the volume's
      // name: a crash after the commit leaves it whole and readable.
      char used[4];
      EncodeFixed32(used, size);
      temp->SetPosition(kVolumeUsedSizeOffset);
      temp->WriteBuffer(used, sizeof used);
      Flush(temp.get());
    }
    SDeleteFile(backupName);
    Rename(volumeName, backupName, false);
    stage = kSetAside;
    Rename(tempName, volumeName, false);
    stage = kSwapped;
    SyncFolderOf(volumeName);
    Commit(level, true);
    stage = kCommitted;
  } catch (...) {
    if (stage != kCommitted) {
      try {
        RollBack(level);
      } catch (...) {
      }
    }
    if (stage == kSwapped) {
      // The new volume leaves by its temporary name, so the volume's name is
      // never without a file that some rule brings back.
      os::CurrentFileSystem()->Rename(volumeName, tempName, true);
      stage = kSetAside;
    }
    if (stage == kSetAside) os::CurrentFileSystem()->Rename(backupName, volumeName, false);
    SDeleteFile(tempName);
    throw;
  }
  store->SetVolumeSize(volume, size);
  hold.Release();
  store->CloseAllStreams();
  SDeleteFile(backupName);
}

void CompleteInterruptedPack(tBinDataDef& def, bool ownPath) {
  const std::string lockName = def.FileName(ownPath);
  std::vector<tBinDataRef> refs;
  bool read = false;
  for (int32_t n = 0; n < static_cast<int32_t>(kBinDataVolumeCount); ++n) {
    const std::string volume = GetPartName(lockName, n);
    const std::string backup = BinDataBackupName(volume);
    if (!StoreFileExists(backup) || !StoreFileExists(volume)) continue;
    if (!read) {
      def.FreeStorage();
      refs = BinDataRefs(def);
      read = true;
    }
    const bool withCrc = def.CrcField() > 0;
    if (AllAgree(volume, refs, n, withCrc)) {
      // The records took the new volume: the lock file follows it.
      int32_t sizes[kBinDataVolumeCount];
      {
        OwnedStream lock(OpenBinDataFile(lockName));
        ReadBinDataLockSizes(lock.get(), lockName, sizes);
      }
      const int32_t own = OwnUsedSize(volume);
      if (sizes[n] != own) {
        sizes[n] = own;
        CreateBinDataLockFile(lockName, sizes);
      }
      SDeleteFile(backup);
    } else if (AllAgree(backup, refs, n, withCrc)) {
      const std::string temp = TempVolumeName(lockName, n);
      Rename(volume, temp, true);
      Rename(backup, volume, false);
      SyncFolderOf(volume);
      SDeleteFile(temp);
    } else {
      throw EBinDataError(Format("Ошибка упаковки бинарных данных. Записи таблицы \"%s\" не соответствуют "
                                 "ни тому \"%s\", ни его резервной копии.",
                                 def.TableName().c_str(), volume.c_str()));
    }
  }
}

void PackBinData(tBinDataDef& def, bool ownPath, tBinDataCopier* copier) {
  Owned<tPackBinDataCopier> own;
  if (copier == nullptr) {
    own.reset(new tPackBinDataCopier());
    copier = own.get();
  }
  def.FreeStorage();
  tASubd* db = mdbapi::GetOwnDataBase(def.Table());
  if (db == nullptr) RaiseLogged("Ошибка упаковки бинарных данных. Не найдена СУБД");
  // An interrupted maintenance of the table is completed first.
  if (const int16_t status = RenameKdt(ownPath, def.Table())) throw EKSException(status, def.TableName());
  CompleteInterruptedPack(def, ownPath);
  const std::string lockName = def.FileName(ownPath);
  const bool multi = def.VolumeField() > 0;
  const std::vector<tBinDataRef> refs = BinDataRefs(def);
  bool anyData = false;
  for (const tBinDataRef& ref : refs) anyData = anyData || ref.Start != 0 || ref.Stored != 0;
  if (!anyData) {
    ClearStore(lockName);
    CloseSubSchemaHandler(db, def.Table());
    return;
  }
  if (!BinDataFileExists(lockName))
    RaiseLogged(Format("Ошибка упаковки бинарных данных. Файл блокировок \"%s\" хранилища не найден.",
                       lockName.c_str()));
  std::vector<int32_t> toPack;
  {
    Owned<tBinDataStorage> store(new tBinDataStorage());
    store->Reset(lockName, false, multi);
    const std::vector<int32_t> numbers = store->GetNonEmptyVolumeNumbers();
    tBinDataStorageLock hold(*store);
    const tVolumeSizes desired = GetDesiredVolumeSizes(def, true);
    for (int32_t v : numbers) {
      if (desired[static_cast<size_t>(v)] == 0) {
        store->SetVolumeSize(v, 0);
        continue;
      }
      if (!multi && v != 0)
        RaiseLogged("Функция GetFileSizes вернула ошибочный результат для таблицы, в которой нет поля \"N файла\".");
      const std::string name = GetPartName(lockName, v);
      if (!BinDataFileExists(name))
        RaiseLogged(Format("Ошибка упаковки бинарных данных. Нет файла \"%s\".", name.c_str()));
      if (!IsBinDataFile(name))
        RaiseLogged(Format("Ошибка упаковки бинарных данных. Некорректный заголовок тома \"%s\".", name.c_str()));
      const uint64_t fileSize = StoreFileSize(name);
      if (fileSize < desired[static_cast<size_t>(v)])
        RaiseLogged(Format("Ошибка упаковки бинарных данных. Неверный размер тома \"%s\".", name.c_str()));
      if (fileSize == desired[static_cast<size_t>(v)] && !copier->GetMayChangeData()) continue;
      toPack.push_back(v);
    }
    hold.Release();
    store->Close();
  }
  for (int32_t v : toPack) {
    tOwnedSelect selection = BinDataVolumeSelection(def, v);
    PackPart(def, v, selection.get(), *copier, lockName);
  }
  def.FreeStorage();
  {
    Owned<tBinDataStorage> store(new tBinDataStorage());
    store->Reset(lockName, false, multi);
    store->DeleteUnusedVolumes();
    store->Close();
  }
  CloseSubSchemaHandler(db, def.Table());
}
