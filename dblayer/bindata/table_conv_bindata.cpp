// The binary-data side of a table conversion (table_conv_bindata.h).
#include "dblayer/bindata/table_conv_bindata.h"

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "core/streams/cache_routines.h"
#include "core/streams/part_stream.h"
#include "core/text/strings.h"
#include "dblayer/bindata/bindata4_storage.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_fields.h"
#include "dblayer/bindata/bindata_files.h"
#include "dblayer/bindata/bindata_format.h"
#include "dblayer/bindata/bindata_refs.h"
#include "dblayer/bindata/bindata_storage.h"
#include "dblayer/bindata/bindata_streams.h"
#include "dblayer/bindata/clust_bindata.h"
#include "dblayer/bindata/old_bindata_format.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/tab_select1.h"
#include "dblayer/tables/table.h"
#include "lib/objects/stream_adapters.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

constexpr int32_t kCachePageSize = 32768;

TSubSchema* Descr(tTable* t) {
  try {
    return mdbapi::DescrOf(t);
  } catch (const Exception&) {
    return nullptr;
  }
}

int16_t FirstMemoField(tIARecord* r) {
  for (int16_t n = 1; n <= r->FieldNum(); ++n)
    if (r->FieldType(n) == indMemo) return n;
  return 0;
}

std::string BadParameters(const std::string& file, int64_t start, int64_t stored) {
  return Format("Неверные параметры бинарных данных.Файл: \"%s\". Позиция: %lld. Длина: %lld",
                file.c_str(), static_cast<long long>(start), static_cast<long long>(stored));
}

// Runs every step, then raises the first failure.
class tSteps {
 public:
  template <typename Step>
  void Run(Step&& step) {
    try {
      step();
    } catch (...) {
      if (!failure_) failure_ = std::current_exception();
    }
  }
  void Finish() {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  std::exception_ptr failure_;
};

}  // namespace

tConvBinData::tConvBinData(tTable* source, tTable* dest, Report report)
    : report_(std::move(report)) {
  sourceDef_ = GetBinDataDef(source);
  destDef_ = GetBinDataDef(dest);
  if (destDef_ == nullptr) return;
  TSubSchema* descr = Descr(source);
  tIARecord* record = source->Record();
  tClustBinDataNames names;
  if (GetClustBinDataTabInfo(source, names) == 1) {
    mode_ = 1;
    clusterTableName_ = names.ClusterTable;
    idFieldName_ = names.IdField;
  } else if (sourceDef_ == nullptr) {
    memoField_ = FirstMemoField(record);
    if (memoField_ > 0) {
      mode_ = 2;
    } else if (IsOldOneFileBinData(descr)) {
      mode_ = 3;
      oneFileName_ = OldOneFileBinDataFileName(descr);
      oneFileStart_ = record->FieldFromName(kOneFileStartField);
      oneFileStored_ = record->FieldFromName(kBinDataStoredSizeField);
    }
  } else if (IsBinData4(sourceDef_->FileName(true))) {
    mode_ = 4;
  } else if (IsBinDataFile(sourceDef_->FileName(true))) {
    mode_ = 5;
  }
  if (mode_ >= 3) sourceSize_ = record->FieldFromName(kBinDataSizeField);
}

tConvBinData::~tConvBinData() {
  LogFailureOf("Хранилища конвертора таблиц не закрыты", [&] { Close(); });
}

void tConvBinData::Open(tTable* source) {
  opened_ = true;
  sourceFound_ = OpenSource(source);
  if (!sourceFound_ || mode_ == 0) return;
  if (!BinDataFileExists(destDef_->FileName(true))) {
    if (!destLockReported_) report_(kTcNoDestLock, 0);
    destLockReported_ = true;
    return;
  }
  destStore_ = destDef_->GetNewStorage();
  destStore_->SetVirtual(false);
  destStore_->Lock();
}

bool tConvBinData::OpenSource(tTable* source) {
  switch (mode_) {
    case 1:
      OpenClusters(source);
      return true;
    case 2:
      return true;
    case 3: {
      if (!StoreFileExists(oneFileName_)) {
        report_(kTcNoOneFile, 0);
        return false;
      }
      Owned<TStream> file(new TFileStream(oneFileName_, fmOpenRead | fmShareDenyNone));
      if (!CheckOldOneFileBinDataFileHeader(file.get())) {
        report_(kTcBadOneFile, 0);
        return false;
      }
      oneFile_ = CreateCache(file.get(), 1, kCachePageSize, false, false);
      file.release();
      return true;
    }
    default:
      break;
  }
  // A source with a store (modes 4 and 5, and mode 0 for a lock file of
  // neither kind): a missing lock file is worth saying even when nothing
  // is carried, since the source's values are lost then.
  if (sourceDef_ == nullptr) return true;
  const std::string lock = sourceDef_->FileName(true);
  if (!BinDataFileExists(lock)) {
    report_(kTcNoSourceLock, 0);
    return false;
  }
  if (mode_ == 4) {
    olderStore_ = new tBinData4Storage();
    olderStore_->Reset(lock, sourceDef_->VolumeField() > 0);
    olderStore_->SetVirtual(true);
  } else if (mode_ == 5) {
    sourceStore_ = sourceDef_->GetNewStorage();
    sourceStore_->SetVirtual(true);
  }
  return true;
}

// Records of one identifier follow each other in both tables once both are
// sorted by it, so each record's search for its clusters starts where the
// previous record's ended. Without a sortable source the clusters are left
// out: searching the whole cluster table for every record does not end in
// reasonable time on a real table.
void tConvBinData::OpenClusters(tTable* source) {
  tASubd* db = mdbapi::GetOwnDataBase(source);
  auto* selection = dynamic_cast<TTabSelect1*>(source);
  idField_ = source->Record()->FieldFromName(idFieldName_);
  if (db == nullptr || selection == nullptr || idField_ < 1) return;
  clusters_ = db->GetSubNotVirtTable(clusterTableName_);
  auto* clusters = dynamic_cast<TTabSelect1*>(clusters_);
  if (clusters == nullptr) {
    if (clusters_ != nullptr) FreeObject(clusters_);
    clusters_ = nullptr;
    db->CloseUnusedHandlers();
    return;
  }
  clusters->SetSortField(idFieldName_, stAscend);
  clusters->SetSortField(kClusterNumberField, stAscend);
  clusters->Sort();
  if (!selection->Sorted) {
    selection->SetSortFieldByNum(idField_, stAscend);
    selection->Sort();
    sortedSource_ = selection;
  }
}

void tConvBinData::Close() {
  if (!opened_) return;
  opened_ = false;
  tSteps steps;
  if (destStore_ != nullptr) {
    steps.Run([&] {
      Owned<tBinDataStorage> store(destStore_);
      destStore_ = nullptr;
      store->Unlock(true);
      store->ClearVirtual(false);
      store->DeleteUnusedVolumes();
      store->Close();
    });
  }
  if (clusters_ != nullptr) {
    steps.Run([&] {
      tASubd* db = mdbapi::GetOwnDataBase(clusters_);
      FreeObject(clusters_);
      clusters_ = nullptr;
      if (db != nullptr) db->CloseUnusedHandlers();
    });
  }
  if (sortedSource_ != nullptr) {
    steps.Run([&] {
      TTabSelect1* source = sortedSource_;
      sortedSource_ = nullptr;
      source->UnSort();
    });
  }
  if (oneFile_ != nullptr) FreeStoreStream(oneFile_);
  if (olderStore_ != nullptr) {
    steps.Run([&] {
      Owned<tBinData4Storage> store(olderStore_);
      olderStore_ = nullptr;
      store->ClearVirtual();
      store->Close();
    });
  }
  if (sourceStore_ != nullptr) {
    steps.Run([&] {
      Owned<tBinDataStorage> store(sourceStore_);
      sourceStore_ = nullptr;
      store->ClearVirtual(true);
      store->Close();
    });
  }
  steps.Finish();
}

void tConvBinData::ClearDest(tIARecord* dst) const {
  for (int16_t f : {destDef_->StartField(), destDef_->SizeField(), destDef_->StoredSizeField(),
                    destDef_->CrcField(), destDef_->VolumeField()})
    if (f > 0) dst->SetAsIntegerByNumber(f, 0);
}

bool tConvBinData::Convert(int32_t recNo, tIARecord* src, tIARecord* dst) {
  if (destDef_ == nullptr) return true;
  if (mode_ == 0) {
    ClearDest(dst);
    return true;
  }
  try {
    return CarryValue(src, dst);
  } catch (Exception& e) {
    if (!RemovableException(e)) throw;
    ClearDest(dst);
    report_(kTcBinData, recNo);
    return false;
  }
}

bool tConvBinData::CarryValue(tIARecord* src, tIARecord* dst) {
  ClearDest(dst);
  if (mode_ == 1) {
    if (clusters_ == nullptr) return false;
    const std::string id(src->GetFieldAddr(idField_), src->FieldLen(idField_));
    tClustBinDataStream value(clusters_, id);
    bool carried = true;
    if (value.GetSize() > 0) {
      if (destStore_ == nullptr) {
        carried = false;
      } else {
        objlib::tClassesByObjectsStream bytes(&value, false);
        PutValue(&bytes, value.GetSize(), dst);
      }
    }
    const int32_t next = value.FirstRecord() + value.Clusters();
    if (value.Clusters() > 0 && next <= clusters_->tItemNum()) clusters_->tGotoNum(next);
    return carried;
  }
  if (mode_ == 2) {
    const char* text = src->GetFieldAddr(memoField_);
    const int length = text != nullptr ? TrimLen(text, src->FieldLen(memoField_)) : 0;
    if (length <= 0) return true;
    if (destStore_ == nullptr) return false;
    TMemoryStream value;
    value.WriteBuffer(text, length);
    value.SetPosition(0);
    PutValue(&value, length, dst);
    return true;
  }
  int64_t start = 0;
  int64_t stored = 0;
  if (mode_ == 3) {
    start = src->GetAsIntegerByNumber(oneFileStart_);
    stored = src->GetAsIntegerByNumber(oneFileStored_);
  } else {
    const tBinDataRef ref = BinDataRefOf(*sourceDef_, src);
    start = ref.Start;
    stored = ref.Stored;
  }
  if (start == 0 && stored == 0) return true;
  if (!sourceFound_) return false;
  if (destStore_ == nullptr) return true;  // said once as 2048
  bool compressed = false;
  std::string sourceKey;
  Owned<TStream> window(mode_ == 3   ? OneFileWindow(src, compressed)
                        : mode_ == 4 ? OlderWindow(src, compressed)
                                     : CurrentWindow(src, compressed, sourceKey));
  PutStored(window.get(), compressed, sourceKey, src, dst);
  return true;
}

void tConvBinData::PutValue(TStream* value, int64_t count, tIARecord* dst) {
  tBinDataResourceInfo info;
  destStore_->PutData(value, count, info, destDef_->CryptoKey().empty() ? 0 : kResourceEnciphered);
  SetDest(info, count, dst);
}

void tConvBinData::PutStored(TStream* window, bool compressed, const std::string& sourceKey,
                             tIARecord* src, tIARecord* dst) {
  const std::string destKey = destDef_->CryptoKey();
  // The cipher is symmetric: reading through a cipher stream deciphers
  // bytes enciphered under its key and enciphers plain ones.
  std::vector<Owned<TStream>> layers;
  TStream* top = window;
  if (sourceKey != destKey) {
    for (const std::string* key : {&sourceKey, &destKey}) {
      if (key->empty()) continue;
      layers.emplace_back(new tCryptoStream(top, *key));
      top = layers.back().get();
    }
  }
  tBinDataHeader head;
  head.Length = static_cast<uint32_t>(window->Size());
  head.Flags = static_cast<uint8_t>((compressed ? kResourceCompressed : 0) |
                                    (destKey.empty() ? 0 : kResourceEnciphered));
  tBinDataResourceInfo info;
  destStore_->PutResource(top, head, info, false);
  SetDest(info, SourceSize(src), dst);
}

void tConvBinData::SetDest(const tBinDataResourceInfo& info, int64_t size, tIARecord* dst) const {
  dst->SetAsIntegerByNumber(destDef_->StartField(), info.Start);
  dst->SetAsIntegerByNumber(destDef_->StoredSizeField(), info.Length);
  if (destDef_->VolumeField() > 0) dst->SetAsIntegerByNumber(destDef_->VolumeField(), info.Volume);
  dst->SetAsIntegerByNumber(destDef_->CrcField(), info.CRC);
  if (destDef_->SizeField() > 0) dst->SetAsIntegerByNumber(destDef_->SizeField(), size);
}

int64_t tConvBinData::SourceSize(tIARecord* src) const {
  return sourceSize_ > 0 ? src->GetAsIntegerByNumber(sourceSize_) : 0;
}

TStream* tConvBinData::OneFileWindow(tIARecord* src, bool& compressed) {
  const int64_t start = src->GetAsIntegerByNumber(oneFileStart_);
  const int64_t stored = src->GetAsIntegerByNumber(oneFileStored_);
  const int64_t size = oneFile_->Size();
  char head[kBinData4ResourceHeadSize];
  const bool headFits = start >= static_cast<int64_t>(kOneFileSignatureSize) &&
                        start + static_cast<int64_t>(sizeof head) <= size;
  if (headFits) {
    oneFile_->SetPosition(start);
    oneFile_->ReadBuffer(head, sizeof head);
  }
  if (!headFits || head[0] != 'b' || head[1] != 'd') {
    throw EBinDataError("Некорректный заголовок ресурса бинарных данных.");
  }
  if (stored < static_cast<int64_t>(sizeof head) || start + stored > size) {
    throw EBinDataError(BadParameters(oneFileName_, start, stored));
  }
  compressed = head[2] != 0;
  return new TPartStream(oneFile_, start + static_cast<int64_t>(sizeof head),
                         stored - static_cast<int64_t>(sizeof head));
}

TStream* tConvBinData::OlderWindow(tIARecord* src, bool& compressed) {
  const tBinDataRef ref = BinDataRefOf(*sourceDef_, src);
  const int64_t head = kBinData4ResourceHeadSize;
  const std::string name = GetPartName(olderStore_->LockFileName(), ref.Volume);
  if (ref.Start <= 0 || ref.Start > UINT32_MAX || ref.Stored < head) {
    throw EBinData4Error(BadParameters(name, ref.Start, ref.Stored));
  }
  uint8_t flag = 0;
  TStream* volume =
      olderStore_->GetExistentStream(ref.Volume, static_cast<uint32_t>(ref.Start), flag);
  if (ref.Start + ref.Stored > volume->Size())
    throw EBinData4Error(BadParameters(name, ref.Start, ref.Stored));
  compressed = flag != 0;
  return new TPartStream(volume, ref.Start + head, ref.Stored - head);
}

TStream* tConvBinData::CurrentWindow(tIARecord* src, bool& compressed, std::string& sourceKey) {
  const tBinDataRef ref = BinDataRefOf(*sourceDef_, src);
  TStream* volume = sourceStore_->GetVolumeStream(ref.Volume, false, ref.Start);
  tBinDataHeader head;
  GetResourceHeader(volume, head);
  compressed = (head.Flags & kResourceCompressed) != 0;
  if ((head.Flags & kResourceEnciphered) != 0) sourceKey = sourceDef_->CryptoKey();
  return new TPartStream(volume, ref.Start + static_cast<int64_t>(kResourceHeadSize),
                         head.Length - static_cast<int64_t>(kResourceHeadSize));
}
