// The record operations of a binary-data definition and the text scan
// (bindata_def.h).
#include <algorithm>
#include <cstring>

#include "core/streams/cache_routines.h"
#include "core/text/strings.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_fields.h"
#include "dblayer/bindata/bindata_storage.h"
#include "dblayer/bindata/bindata_streams.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "lib/compress/zlib_stream.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

constexpr int32_t kTempPages = 16;
constexpr int32_t kTempPageSize = 2048;

int64_t FieldOr0(tIARecord* record, int16_t n) {
  return n >= 1 ? record->GetAsIntegerByNumber(n) : 0;
}

}  // namespace

void tBinDataDef::CheckRecord(tIARecord* record, const char* caller) const {
  const TSubSchema* owner = record != nullptr ? mdbapi::DescrOf(record) : nullptr;
  const bool mine = owner != nullptr ? owner == table_
                                     : record != nullptr &&
                                           AnsiCompareText(record->DataFName(), tableName_) == 0;
  if (!mine) {
    throw ELog(EBinDataError(Format("%s: вызов для записи по другой таблице.", caller)), 1);
  }
}

void tBinDataDef::RaiseBadData(tIARecord* record) const {
  std::string message = Format("Бинарные данные повреждены. Таблица: \"%s\".", tableName_.c_str());
  if (mainKey_ >= 1 && mainKey_ <= record->FieldNum()) {
    try {
      message = Format("Бинарные данные повреждены. Таблица: \"%s\". %s: %s.", tableName_.c_str(),
                       record->FieldName(mainKey_).c_str(),
                       TrimSp(record->FieldToStr(mainKey_)).c_str());
    } catch (const Exception&) {
      // A value that cannot be shown leaves the shorter message.
    }
  }
  throw ELog(EBinDataError(message), 3);
}

TStream* GetBinDataStream(tIARecord* record) {
  tBinDataDef* def = GetBinDataDef(record);
  if (def == nullptr) {
    throw ELog(EError("Ошибка получения информации о бинарных данных по записи."), 1);
  }
  return def->GetData(record, true);
}

void tBinDataDef::PrepareChangeRecord(tIARecord* record) {
  for (int16_t n : {start_, volume_, size_, storedSize_, crc_}) {
    if (n >= 1) record->SetSpecific(n, record->FieldSpecific(n) | 0x2);
  }
}

TStream* tBinDataDef::GetData(tIARecord* record, bool copy) {
  CheckRecord(record, "GetData");
  const auto volume = static_cast<int32_t>(FieldOr0(record, volume_));
  const auto start = static_cast<uint32_t>(FieldOr0(record, start_));
  if (volume == 0 && start == 0) return new tEmptyStream();
  tBinDataStorage* store = GetStorage();
  const auto recordCrc = static_cast<int32_t>(FieldOr0(record, crc_));
  if (!copy) {
    TStream* value = store->GetCheckedReadStream(volume, start, crc_ >= 1 ? &recordCrc : nullptr);
    if (value == nullptr) RaiseBadData(record);
    return value;
  }
  TStream* volumeStream = store->GetVolumeStream(volume, false, start);
  Owned<tCRCCountingStream> counter(new tCRCCountingStream(volumeStream));
  Owned<TStream> result(CreateTempFileStream(kTempPages, kTempPageSize));
  {
    Owned<TStream> reader(store->GetReadStream(counter.get()));
    counter->ResetCRC();
    try {
      result->CopyFrom(reader.get(), reader->Size());
    } catch (const EDecompressionError&) {
      RaiseBadData(record);
    }
  }
  if (crc_ >= 1 && counter->CRC() != recordCrc && store->CrcOfResource(volume, start) != recordCrc) {
    RaiseBadData(record);
  }
  result->SetPosition(0);
  return result.release();
}

void tBinDataDef::PutData(TStream* source, int64_t count, bool compress, tIARecord* record) {
  CheckRecord(record, "tBinDataDef.PutData");
  uint8_t flags = compress ? kResourceCompressed : 0;
  if (!CryptoKey().empty()) flags |= kResourceEnciphered;
  tBinDataResourceInfo info;
  GetStorage()->PutData(source, count, info, flags);
  if (volume_ < 1 && info.Volume != 0) {
    throw EBinDataError(Format("Внутренняя ошибка записи бинарных данных. Запись данных в том %d "
                               "для однотомных бинарных данных. Таблица: \"%s\".",
                               info.Volume, tableName_.c_str()));
  }
  record->SetAsIntegerByNumber(start_, info.Start);
  record->SetAsIntegerByNumber(storedSize_, info.Length);
  record->SetAsIntegerByNumber(crc_, info.CRC);
  if (volume_ >= 1) record->SetAsIntegerByNumber(volume_, info.Volume);
  if (size_ >= 1) record->SetAsIntegerByNumber(size_, count);
}

void tBinDataDef::PutData(TStream* source, tIARecord* record, bool compress) {
  source->SetPosition(0);
  PutData(source, source->Size(), compress, record);
}

int32_t tTBDSearchRec::TestBinData(tIARecord* record) {
  if (first_) {
    volume_ = record->FieldFromName(kBinDataVolumeField);
    start_ = record->FieldFromName(kBinDataStartField);
    storedSize_ = record->FieldFromName(kBinDataStoredSizeField);
    first_ = false;
  }
  const auto volume = static_cast<int32_t>(FieldOr0(record, volume_));
  const auto start = static_cast<uint32_t>(FieldOr0(record, start_));
  if (FieldOr0(record, storedSize_) == 0 || (volume == 0 && start == 0)) return 0;
  Owned<TStream> text(storage_->GetReadStream(volume, start));
  size_t carried = 0;
  for (;;) {
    const size_t filled =
        carried + static_cast<size_t>(text->Read(buffer_.data() + carried,
                                                 static_cast<int32_t>(buffer_.size() - carried)));
    if (filled == 0) return 0;
    size_t handed = filled;
    carried = 0;
    // The last CR LF that does not start the buffer ends the piece.
    for (size_t i = filled >= 2 ? filled - 2 : 0; i >= 1 && filled >= 2; --i) {
      if (buffer_[i] == '\r' && buffer_[i + 1] == '\n') {
        handed = i;
        carried = filled - i - 2;
        break;
      }
    }
    const int32_t found = callback_(buffer_.data(), static_cast<int32_t>(handed));
    if (found > 0) return 1;
    std::memmove(buffer_.data(), buffer_.data() + filled - carried, carried);
  }
}
