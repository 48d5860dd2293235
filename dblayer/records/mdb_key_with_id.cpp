#include "dblayer/records/mdb_key_with_id.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/rcv.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/records/usr_util.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/selection_utils.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/tab_select.h"
#include "platform/rtl/format.h"

namespace {

[[noreturn]] void RaiseLogged(const std::string& message) { throw ELog(EError(message), 1); }

constexpr char kLongPrefix[] = "Получение значения ключа с учётом сетевой привязки: ";
constexpr char kIdPrefix[] = "Получение значения ключа с учётом сетевой привязки. ";

std::string DamagedText(const char* prefix, const char* what, const std::string& table) {
  return prefix + Format("Невозможно получить следующее значение ключа - запись таблицы \"%s\" повреждена! %s",
                         table.c_str(), what);
}
[[noreturn]] void RaiseDamaged(const char* prefix, const std::string& table) {
  RaiseLogged(DamagedText(prefix, "Необходимо восстановление.", table));
}
[[noreturn]] void RaiseWrongSum(const char* prefix, const std::string& table) {
  RaiseLogged(DamagedText(prefix, "Необходимо выполнить пункт контроля целостности \"Целостность записей\".",
                          table));
}
[[noreturn]] void RaiseForeignRemembered(const char* prefix, const char* keyTable, const std::string& table) {
  RaiseLogged(prefix + Format("Значение ключа для таблицы \"%s\", содержащееся в таблице %s, не соответствует "
                              "сетевой привязке программы. Выполните пункт контроля целостности "
                              "\"Соответствие БД сетевому адресу\" в утилите администратора БД.",
                              table.c_str(), keyTable));
}

[[noreturn]] void RaiseWrongKeyType(tIARecord* record, int16_t field) {
  std::string text = Format(
      "Установка ключа с учётом сетевой привзяки. Неверный тип ключа. Таблица \"%s\", номер поля %d.",
      record->DataFName().c_str(), field);
  if (field >= 1 && field <= record->FieldNum()) text += " Имя поля " + record->FieldName(field) + ".";
  RaiseLogged(text);
}

// The field's type, or indNone for a number outside the record.
DataType TypeOf(tIARecord* record, int16_t field) {
  return field >= 1 && field <= record->FieldNum() ? record->FieldType(field) : indNone;
}

// The bytes of a field (at least one, so that empty fields have an address).
std::vector<uint8_t> FieldBytes(tIARecord* record, int16_t field) {
  std::vector<uint8_t> bytes(std::max<size_t>(1, record->FieldLen(field)));
  record->GetField(field, bytes.data());
  return bytes;
}

// The installation's 32-bit range as the engine orders the keys (signed).
void SignedRange(int bits, int32_t& low, int32_t& high) {
  uint32_t ulow = 0;
  uint32_t uhigh = 0;
  TKeyWithID_Long::AssignRange(bits, ulow, uhigh);
  low = static_cast<int32_t>(ulow);
  high = static_cast<int32_t>(uhigh);
}

// The record remembered for `table` in `keyTable` when the schema has that
// table with the name field; nil otherwise (the caller frees it).
Owned<tSimTable> Remembered(tASubd* database, const char* keyTable, const std::string& table) {
  TSubSchema* keys = database->Schema()->FindSubSchemaAddr(keyTable);
  if (keys == nullptr || keys->FindField(kKeyTableNameField) <= 0) return nullptr;
  std::string name(table);
  name.push_back('\0');
  tSimTable* found = nullptr;
  GetRecByKey(database, keyTable, kKeyTableNameField, name.c_str(), found);
  return Owned<tSimTable>(found);
}

// A table object over every record of a table, for the search of its
// greatest key and the control sum of that record.
class GreatestKey {
 public:
  GreatestKey(tASubd* database, const std::string& table)
      : table_(dynamic_cast<tTabSelect*>(database->GetSubNotVirtTable(table))) {
    if (table_ == nullptr) RaiseLogged(Format("Не могу открыть таблицу Подсхема \"%s\".", table.c_str()));
  }
  // The number of the record with the greatest value of `field` not above
  // `bound` (0: none); its value into `value`.
  int32_t Search(int16_t field, const void* bound, void* value) {
    int32_t found = 0;
    MinMaxSubSearch(table_.get(), field, true, bound, value, found);
    return found;
  }
  // Whether record `number` may be trusted: right control sum, or none.
  bool Trusted(tASubd* database, int32_t number) {
    tIARecord* record = table_->Record();
    if (!IsRCVSupport(record)) return true;
    table_->phItemGet(number);
    return CheckRCVForGettingKeyWithID(database, record);
  }

 private:
  Owned<tTabSelect> table_;
};

}  // namespace

// ---- 32-bit keys ----

int32_t TMDB_KeyWithID_Long::CurrentMaxValue(tASubd* database, const std::string& table, int bits,
                                            int16_t field) {
  if (database == nullptr) RaiseLogged(std::string(kLongPrefix) + "не найдена СУБД.");
  int32_t low = 0;
  int32_t high = 0;
  SignedRange(bits, low, high);
  int64_t remembered = 0;
  if (Owned<tSimTable> keys = Remembered(database, kMainKeysTable, table)) {
    tIARecord* record = keys->Record();
    const int16_t valueField = record->FieldFromName(kMainKeysValueField);
    if (valueField > 0) {
      const int32_t value = static_cast<int32_t>(record->GetAsIntegerByNumber(valueField));
      if (value < low || value > high) RaiseForeignRemembered(kLongPrefix, kMainKeysTable, table);
      remembered = int64_t{value} - low;
    }
  }
  int64_t inTable = 0;
  GreatestKey greatest(database, table);
  int32_t value = 0;
  const int32_t number = greatest.Search(field, &high, &value);
  if (number > 0 && value >= low) {
    if (value > high) RaiseDamaged(kLongPrefix, table);
    if (!greatest.Trusted(database, number)) RaiseWrongSum(kLongPrefix, table);
    inTable = int64_t{value} - low;
  }
  return static_cast<int32_t>(low + std::max(remembered, inTable));
}

void TMDB_KeyWithID_Long::GetKey(tASubd* database, tIARecord* record, int bits, int16_t field) {
  int32_t low = 0;
  int32_t high = 0;
  SignedRange(bits, low, high);
  const int64_t next = int64_t{CurrentMaxValue(database, record->DataFName(), bits, field)} + 1;
  if (next > high) RaiseEMainKeyOverflow(record->DataFName());
  const int32_t key = static_cast<int32_t>(next);
  record->SetField(field, &key);
}

void TMDB_KeyWithID_Long::GetMainKey(tASubd* database, tIARecord* record, int bits) {
  const int16_t field = MainKeyField(record);
  if (field <= 0) {
    RaiseLogged(Format("GetMainKey: в подсхеме \"%s\" отсутствует главный ключ.", record->DataFName().c_str()));
  }
  GetKey(database, record, bits, field);
}

// ---- Byte-string keys ----

bool TMDB_KeyWithID::ParamsInDB(tASubd* database, FieldInfoType& info) {
  info = FieldInfoType{};
  TSchemaDef* schema = database != nullptr ? database->Schema() : nullptr;
  if (schema == nullptr) return false;
  for (tpSchemaField* f : schema->FieldList().Items()) {
    auto* special = dynamic_cast<TpSchemaSpecField*>(f);
    if (special != nullptr && f->GetFieldType() == indRecordId && f->GetFieldSpec() == isSpecial) {
      info.Size = static_cast<uint8_t>(special->GetFieldSize());
      info.Characteristic = special->GetCharacteristic();
      return true;
    }
  }
  return false;
}

void TMDB_KeyWithID::ParamsInDB(tASubd* database, uint16_t& size, uint16_t& bits) {
  FieldInfoType info;
  ParamsInDB(database, info);
  size = info.Size;
  bits = info.Characteristic;
}

void TMDB_KeyWithID::CurrentMaxValue(tASubd* database, const std::string& table, uint8_t* key, int16_t field) {
  if (database == nullptr) RaiseLogged(std::string(kIdPrefix) + "СУБД не найдена.");
  FieldInfoType info;
  ParamsInDB(database, info);
  const size_t size = info.Size;
  const int bits = info.Characteristic;
  std::vector<uint8_t> lowest(std::max<size_t>(1, size));
  std::vector<uint8_t> highest(lowest.size());
  AssignRange(info, lowest.data(), highest.data());
  std::vector<uint8_t> current = lowest;
  if (Owned<tSimTable> keys = Remembered(database, kRecIdsTable, table)) {
    tIARecord* record = keys->Record();
    const int16_t valueField = record->FieldFromName(kRecIdsValueField);
    if (valueField > 0 && record->DataExist(valueField)) {
      std::vector<uint8_t> value = FieldBytes(record, valueField);
      value.resize(current.size());
      if (TKeyWithID::ExtractNetAddr(value.data(), bits) != GetProjectId()) {
        RaiseForeignRemembered(kIdPrefix, kRecIdsTable, table);
      }
      current = value;
    }
  }
  GreatestKey greatest(database, table);
  std::vector<uint8_t> found(current.size() + 256);  // the engine writes the element's length
  const int32_t number = greatest.Search(field, highest.data(), found.data());
  if (number > 0 && std::memcmp(found.data(), lowest.data(), size) >= 0) {
    if (TKeyWithID::ExtractNetAddr(found.data(), bits) != GetProjectId()) RaiseDamaged(kIdPrefix, table);
    if (!greatest.Trusted(database, number)) RaiseWrongSum(kIdPrefix, table);
    if (std::memcmp(found.data(), current.data(), size) > 0) std::memcpy(current.data(), found.data(), size);
  }
  std::memcpy(key, current.data(), size);
}

void TMDB_KeyWithID::GetNew(tASubd* database, tIARecord* record, int16_t field) {
  FieldInfoType info;
  record->FieldInfo(field, info);
  std::vector<uint8_t> key(std::max<size_t>({1, record->FieldLen(field), info.Size}));
  CurrentMaxValue(database, record->DataFName(), key.data(), field);
  if (!NextValue(key.data(), info.Size, info.Characteristic)) RaiseEMainKeyOverflow(record->DataFName());
  record->SetField(field, key.data());
}

uint32_t TMDB_KeyWithID::ExtractNetAddr(tIARecord* record, int16_t field) {
  if (TypeOf(record, field) != indRecordId) {
    RaiseLogged("Получение сетевого адреса из идентификатора записи. Неверный тип поля, должен быть: "
                "идентификатор записи.");
  }
  FieldInfoType info;
  record->FieldInfo(field, info);
  return TKeyWithID::ExtractNetAddr(FieldBytes(record, field).data(), info.Characteristic);
}

uint32_t TMDB_KeyWithID::ExtractNetAddr(tIARecord* record, const std::string& field) {
  const int16_t n = record->FieldFromName(field);
  switch (TypeOf(record, n)) {
    case indLongInt:
      return static_cast<uint32_t>(record->GetAsIntegerByNumber(n)) >> TKeyWithID_Long::kMainKeyShift;
    case indRecordId:
      return ExtractNetAddr(record, n);
    default:
      RaiseLogged("Получение сетевого адреса по значению ключа. Неверный тип поля, должен быть идентификатор "
                  "записи или длинное целое.");
  }
}

// ---- By the field's type ----

int16_t MainKeyField(const tIARecord* record) {
  for (int16_t n = 1; n <= record->FieldNum(); ++n) {
    if ((record->FieldSpecific(n) & kSpecMain) != 0) return n;
  }
  return 0;
}

void GetKeyWithId(tASubd* database, tIARecord* record, int16_t field) {
  switch (TypeOf(record, field)) {
    case indLongInt:
      TMDB_KeyWithID_Long::GetKey(database, record, TKeyWithID_Long::kMainKeyShift, field);
      return;
    case indRecordId:
      TMDB_KeyWithID::GetNew(database, record, field);
      return;
    default:
      RaiseWrongKeyType(record, field);
  }
}

void GetKeyWithId(tASubd* database, tIARecord* record, const std::string& field) {
  GetKeyWithId(database, record, record->FieldFromName(field));
}

void GetMainKey(tASubd* database, tIARecord* record) {
  const int16_t field = MainKeyField(record);
  if (field <= 0) {
    RaiseLogged(Format("GetMainKey: в подсхеме \"%s\" отсутствует главный ключ.", record->DataFName().c_str()));
  }
  GetKeyWithId(database, record, field);
}

bool AreParamsInDBCorrect(tASubd* database) {
  FieldInfoType first;
  if (!TMDB_KeyWithID::ParamsInDB(database, first)) return true;
  for (tpSchemaField* f : database->Schema()->FieldList().Items()) {
    auto* special = dynamic_cast<TpSchemaSpecField*>(f);
    if (special == nullptr || f->GetFieldType() != indRecordId || f->GetFieldSpec() != isSpecial) continue;
    if (special->GetFieldSize() != first.Size || special->GetCharacteristic() != first.Characteristic) {
      return false;
    }
  }
  return true;
}

void CheckParamsInDBAreCorrect(tASubd* database) {
  if (AreParamsInDBCorrect(database)) return;
  RaiseLogged(
      "В БД поля типа идентификатор записи имеют разные параметры (длину и/или характеристику). Такая "
      "структура ошибочна, все такие поля в БД должны иметь одинаковые параметры. Работа с такой БД может "
      "привести к ошибкам.\rОбратитесь к разработчику.");
}

void CheckGreaterKeyValueInNetAddrDiap(tIARecord* record, int16_t field, int64_t offset) {
  switch (TypeOf(record, field)) {
    case indLongInt: {
      int32_t low = 0;
      int32_t high = 0;
      SignedRange(TKeyWithID_Long::kMainKeyShift, low, high);
      const int64_t value = record->GetAsIntegerByNumber(field) + offset;
      if (value < low || value > high) RaiseEMainKeyOverflow(record->DataFName());
      return;
    }
    case indRecordId: {
      FieldInfoType info;
      record->FieldInfo(field, info);
      if (!TKeyWithID::IsOffsetValid(FieldBytes(record, field).data(), info.Size, info.Characteristic, offset)) {
        RaiseEMainKeyOverflow(record->DataFName());
      }
      return;
    }
    default:
      RaiseWrongKeyType(record, field);
  }
}

bool TryGetNextKeyWithId(tIARecord* record, int16_t field) {
  switch (TypeOf(record, field)) {
    case indLongInt: {
      int32_t low = 0;
      int32_t high = 0;
      SignedRange(TKeyWithID_Long::kMainKeyShift, low, high);
      const int64_t value = record->GetAsIntegerByNumber(field);
      if (value < low || value >= high) return false;
      record->SetAsIntegerByNumber(field, value + 1);
      return true;
    }
    case indRecordId: {
      FieldInfoType info;
      record->FieldInfo(field, info);
      std::vector<uint8_t> key = FieldBytes(record, field);
      if (!TKeyWithID::NextValue(key.data(), info.Size, info.Characteristic)) return false;
      record->SetField(field, key.data());
      return true;
    }
    default:
      RaiseWrongKeyType(record, field);
  }
}
