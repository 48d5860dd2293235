#include "descriptions/keys_with_id.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "core/bus/bus.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/schema/schema_intf.h"
#include "descriptions/schema/schema_items.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"

namespace {

[[noreturn]] void RaiseLogged(const std::string& text) { throw ELog(EError(text), 1); }

void CheckParams(int size, int bits) {
  if (size <= 0) {
    RaiseLogged(
        Format("Неверные параметры идентификатора записи. Неверная длина ключа - %d.", size));
  }
  if (bits < 0 || bits >= 8 * size) {
    RaiseLogged(
        Format("Неверные параметры идентификатора записи. Длина сетевого адреса (%d бит) "
               "больше или равна длине ключа (%d байт).",
               bits, size));
  }
}

// The `count` (at most 64) bits starting at `first`, most significant first.
uint64_t ReadBits(const uint8_t* key, int first, int count) {
  uint64_t v = 0;
  for (int i = first; i < first + count; ++i) v = (v << 1) | (TKeyWithID::GetBit(key, i) ? 1 : 0);
  return v;
}

bool BitsZero(const uint8_t* key, int first, int count) {
  for (int i = first; i < first + count; ++i) {
    if (TKeyWithID::GetBit(key, i)) return false;
  }
  return true;
}

bool ParseDigits(std::string_view text, uint64_t max, uint64_t& value) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value <= max;
}

}  // namespace

bool TKeyWithID::GetBit(const uint8_t* key, int bit) { return (key[bit / 8] >> (7 - bit % 8)) & 1; }

void TKeyWithID::SetBit(uint8_t* key, int bit, int value) {
  if (value != 0 && value != 1) {
    RaiseLogged(Format("Установка бита. Неправильное значение бита - %d.", value));
  }
  uint8_t mask = static_cast<uint8_t>(0x80 >> (bit % 8));
  if (value != 0) {
    key[bit / 8] |= mask;
  } else {
    key[bit / 8] &= static_cast<uint8_t>(~mask);
  }
}

bool TKeyWithID::InsertOrder(uint8_t* key, int lastBit, int count, uint64_t value) {
  if (count < 64 && (value >> count) != 0) return false;
  for (int i = 0; i < count; ++i) SetBit(key, lastBit - i, i < 64 ? (value >> i) & 1 : 0);
  return true;
}

tRecordIdRec TKeyWithID::Unpack(const uint8_t* key, int size, int bits) {
  CheckParams(size, bits);
  int counterBits = 8 * size - bits;
  if ((bits > 16 && !BitsZero(key, 0, bits - 16)) ||
      (counterBits > 64 && !BitsZero(key, bits, counterBits - 64))) {
    RaiseLogged("Ошибка распаковки идентификатора записи: Переполнение (значение слишком велико).");
  }
  int addrBits = bits < 16 ? bits : 16;
  int storedBits = counterBits < 64 ? counterBits : 64;
  tRecordIdRec rec;
  rec.NetAddr = static_cast<uint16_t>(ReadBits(key, bits - addrBits, addrBits));
  uint64_t stored = ReadBits(key, 8 * size - storedBits, storedBits);
  rec.Counter = stored - stored / 256;
  return rec;
}

bool TKeyWithID::TryPack(const tRecordIdRec& rec, uint8_t* key, int size, int bits) {
  CheckParams(size, bits);
  if (rec.Counter > kMaxRecordIdCounter) return false;
  int counterBits = 8 * size - bits;
  uint64_t stored = rec.Counter + rec.Counter / 255;
  if (bits < 16 && (rec.NetAddr >> bits) != 0) return false;
  if (counterBits < 64 && (stored >> counterBits) != 0) return false;
  std::memset(key, 0, static_cast<size_t>(size));
  InsertOrder(key, bits - 1, bits, rec.NetAddr);
  InsertOrder(key, 8 * size - 1, counterBits, stored);
  return true;
}

void TKeyWithID::Pack(const tRecordIdRec& rec, uint8_t* key, int size, int bits) {
  if (!TryPack(rec, key, size, bits)) {
    RaiseLogged("Ошибка запаковки идентификатора записи: Переполнение (значение слишком велико).");
  }
}

bool TKeyWithID::NextValue(uint8_t* key, int size, int bits) {
  CheckParams(size, bits);
  int counterBits = 8 * size - bits;
  int fullBytes = counterBits / 8;
  int partialBits = counterBits % 8;
  int firstByte = size - fullBytes - (partialBits > 0 ? 1 : 0);
  for (int i = size - 1; i >= firstByte; --i) {
    bool partial = i < size - fullBytes;
    unsigned mask = partial ? (1u << partialBits) - 1 : 0xFFu;
    unsigned limit = mask - (i == size - 1 ? 1 : 0);
    if ((key[i] & mask) < limit) {
      ++key[i];
      std::memset(key + i + 1, 0, static_cast<size_t>(size - i - 1));
      return true;
    }
  }
  return false;
}

uint32_t TKeyWithID::ExtractNetAddr(const uint8_t* key, int bits) {
  if (bits > 32 && !BitsZero(key, 0, bits - 32)) {
    RaiseLogged(
        "Не удалось получить сетевой адрес из идентификатора записи. Значение слишком велико "
        "(переполнение).");
  }
  int addrBits = bits < 32 ? bits : 32;
  return static_cast<uint32_t>(ReadBits(key, bits - addrBits, addrBits));
}

bool TKeyWithID::IsValidForProjectID(const uint8_t* key, int bits) {
  return ExtractNetAddr(key, bits) == GetProjectId();
}

void TKeyWithID::AssignRange(uint32_t netAddr, int size, int bits, uint8_t* lowest,
                             uint8_t* highest) {
  CheckParams(size, bits);
  std::memset(lowest, 0, static_cast<size_t>(size));
  std::memset(highest, 0xFF, static_cast<size_t>(size));
  highest[size - 1] = 0xFE;
  if (!InsertOrder(lowest, bits - 1, bits, netAddr)) {
    RaiseLogged(
        Format("Получение диапазона значений идентификатора записи по сетевому адресу. "
               "Сетевой адрес слишком большой. Сетевой адрес - %d.",
               static_cast<int>(netAddr)));
  }
  InsertOrder(highest, bits - 1, bits, netAddr);
}

void TKeyWithID::AssignRange(int size, int bits, uint8_t* lowest, uint8_t* highest) {
  AssignRange(GetProjectId(), size, bits, lowest, highest);
}

void TKeyWithID::AssignRange(FieldInfoType info, uint8_t* lowest, uint8_t* highest) {
  AssignRange(info.Size, info.Characteristic, lowest, highest);
}

std::string TKeyWithID::ToStr(const uint8_t* key, int size, int bits) {
  tRecordIdRec rec = Unpack(key, size, bits);
  return Format("%u:%llu", static_cast<unsigned>(rec.NetAddr),
                static_cast<unsigned long long>(rec.Counter));
}

bool TKeyWithID::FromStr(const std::string& text, uint8_t* key, int size, int bits) {
  size_t colon = text.find(':');
  uint64_t addr = 0;
  uint64_t counter = 0;
  if (colon != std::string::npos &&
      ParseDigits(std::string_view(text).substr(0, colon), 0xFFFF, addr) &&
      ParseDigits(std::string_view(text).substr(colon + 1), kMaxRecordIdCounter, counter) &&
      TryPack(tRecordIdRec{static_cast<uint16_t>(addr), counter}, key, size, bits)) {
    return true;
  }
  if (size > 0) std::memset(key, 0, static_cast<size_t>(size));
  return false;
}

int TKeyWithID::MaxStrWidth(int size, int bits) {
  return RecordIdDigits(bits) + RecordIdDigits(8 * size - bits) + 1;
}

bool TKeyWithID::IsOffsetValid(const uint8_t* key, int size, int bits, int64_t offset) {
  std::vector<uint8_t> lowest(static_cast<size_t>(size > 0 ? size : 1));
  std::vector<uint8_t> highest(lowest.size());
  AssignRange(size, bits, lowest.data(), highest.data());
  if (ExtractNetAddr(key, bits) != ExtractNetAddr(highest.data(), bits)) return false;
  uint64_t left = Unpack(highest.data(), size, bits).Counter - Unpack(key, size, bits).Counter;
  return static_cast<int64_t>(left) >= offset;
}

bool IsMainKeyWithID(TObject* obj, const std::string& tableName) {
  tEvent_IsMainKeyWithID rec{tableName, false};
  SendEvent(ExtractConnection(obj), kEvIsMainKeyWithID, &rec);
  return rec.Result;
}

namespace {

// `data` is the object asked about.
void DefaultKeyWithID(void* data, TComEvent& event) {
  auto* obj = static_cast<TObject*>(data);
  auto* rec = static_cast<tEvent_IsKeyWithID*>(event.Data);
  ComPtr<IDBSchemaSpec> schema;
  ComPtr<ITableSpec> table;
  if (!IsMainKeyWithID(obj, rec->TableName) || !TryExtractDBSchemaSpec(obj, schema) ||
      !schema->TryGetTableSpecByName(rec->TableName, table)) {
    return;
  }
  ComPtr<IFieldSpec> key = table->GetPrimaryKey();
  if (!key) return;
  std::string alternate = key->GetAlternateName();
  rec->KeyFieldName = alternate.empty() ? key->GetFieldName() : alternate;
}

}  // namespace

bool IsKeyWithID(TObject* obj, const std::string& tableName, std::string& keyFieldName) {
  keyFieldName.clear();
  TObject* connection = nullptr;
  if (!TryExtractConnection(obj, connection)) return false;
  tEvent_IsKeyWithID rec{connection, tableName, std::string()};
  SendEventEx(connection, kEvIsKeyWithID, &rec, ProcToEventHandler(obj, &DefaultKeyWithID));
  keyFieldName = rec.KeyFieldName;
  return !keyFieldName.empty();
}

bool IsKeyWithID(TObject* obj, const std::string& tableName) {
  std::string key;
  return IsKeyWithID(obj, tableName, key);
}

void TKeyWithID_Long::AssignRange(uint32_t netAddr, int shift, uint32_t& low, uint32_t& high) {
  low = netAddr << shift;
  high = ((netAddr + 1) << shift) - 1;
}

void TKeyWithID_Long::AssignRange(int shift, uint32_t& low, uint32_t& high) {
  AssignRange(GetProjectId(), shift, low, high);
}

tRecordIdRec TKeyWithID_Long::Unpack(uint32_t value, int shift) {
  tRecordIdRec rec;
  rec.NetAddr = static_cast<uint16_t>(value >> shift);
  rec.Counter = value & ((uint64_t{1} << shift) - 1);
  return rec;
}

void RaiseEMainKeyOverflow(const std::string& tableName) {
  throw EKeyWithId_Overflow(
      Format("Диапазон значений главного ключа таблицы \"%s\" исчерпан! Обратитесь к "
             "администратору.",
             tableName.c_str()),
      tableName);
}

uint32_t ExtractNetAddr(TField* Field) {
  ComPtr<IDataTypeSpec> type = ExtractFieldSpec(Field)->GetDataTypeSpec();
  const DataType kind = type ? BaseType(type->GetTypeId()) : indNone;
  ComPtr<IRecordIdTypeSpec> recordId;
  if (kind == indLongInt) {
    return TKeyWithID_Long::Unpack(static_cast<uint32_t>(Field->AsInteger()),
                                   TKeyWithID_Long::kMainKeyShift)
        .NetAddr;
  }
  if (kind == indRecordId && Supports(type.get(), IRecordIdTypeSpec::IID, recordId)) {
    const int bits = recordId->GetBitsForNetAddr();
    std::string key = Field->IsNull() ? std::string() : Field->AsVariant().ToBytes();
    // The address is read from the key's leading bits: a short value reads
    // as zeros there, never past its end.
    key.resize(std::max(key.size(), static_cast<size_t>(bits + 7) / 8), '\0');
    return TKeyWithID::ExtractNetAddr(reinterpret_cast<const uint8_t*>(key.data()), bits);
  }
  throw ESException(
      Format("Не удалось получить сетевой адрес из значения поля. Неверный тип поля. Поле  \"%s\".",
             Field->FieldName().c_str()));
}
