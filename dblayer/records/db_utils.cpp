#include "dblayer/records/db_utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "dblayer/records/changer.h"
#include "dblayer/records/field_widths.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/join_acc.h"
#include "dblayer/requests/joiner.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/table.h"
#include "descriptions/bcd.h"
#include "descriptions/keys_with_id.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/float_cast.h"
#include "platform/rtl/format.h"

using BcdUtils::TBcd;
using BcdUtils::StrToBcd;
using BcdUtils::BcdToStr;
using BcdUtils::ExtendedToBcd;

namespace {

[[noreturn]] void RaiseLogged(const std::string& message) {
  RaiseAnnounced(ELog(EError(message), 1));
}

std::string ClassNameOf(TObject* obj) { return obj->ClassName(); }

void DefaultExtractRec(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_ExtractRec*>(event.Data);
  if (auto* record = dynamic_cast<tIARecord*>(data->Object)) {
    data->Record = record;
  } else if (auto* table = dynamic_cast<tTable*>(data->Object)) {
    data->Record = table->Record();
  } else if (auto* sim = dynamic_cast<tSimTable*>(data->Object)) {
    data->Record = sim->Record();
  } else if (auto* merged = dynamic_cast<tJoinResult*>(data->Object)) {
    data->Record = merged->Record();
  } else if (auto* joiner = dynamic_cast<tJoiner*>(data->Object)) {
    data->Record = joiner->JoinResult()->Record();
  } else if (auto* changer = dynamic_cast<tChangerBase*>(data->Object)) {
    // The change image's record; none before the first start.
    if (changer->Image() != nullptr) data->Record = changer->Image()->Record();
  }
}

// A field of the object's record that must exist: the record and the number.
struct NamedField {
  tIARecord* record;
  int16_t n;
};

NamedField Named(TObject* obj, const std::string& name, const char* missingFormat) {
  tIARecord* record = ExtractRec(obj);
  int16_t n = record->FieldFromName(name);
  if (n < 1) RaiseLogged(::Format(missingFormat, name.c_str(), record->DataFName().c_str()));
  return {record, n};
}

bool IsTextType(DataType t) { return t == indASCII || t == indMemo || t == indStr; }

[[noreturn]] void RaiseUnsupported(const char* routine, DataType type) {
  RaiseLogged(::Format("%s: конвертация типа не поддерживается. Код типа: %d.", routine,
                       static_cast<int>(type)));
}

}  // namespace

// ---- Reaching the record ----

tIARecord* ExtractRec(TObject* obj) {
  if (obj == nullptr) RaiseLogged("ExtractRec: неверный параметр.");
  tEvent_ExtractRec data{obj, nullptr};
  TSBaseClass* list = GetAppEventList();
  SendEventDirectlyEx(GetEventInfo(list, kEvExtractRec), &data,
                      ProcToEventHandler(&DefaultExtractRec));
  if (data.Record == nullptr) {
    RaiseLogged(::Format("ExtractRec: Не удалось извлечь инт. запись.\r[тип параметра: %s]",
                         ClassNameOf(obj).c_str()));
  }
  return data.Record;
}

std::string GetSubName(TObject* obj) {
  if (obj == nullptr) return {};
  if (auto* table = dynamic_cast<TSubSchema*>(obj)) return table->GetSubSchemaName();
  try {
    return ExtractRec(obj)->DataFName();
  } catch (const EError&) {
    RaiseLogged(::Format("GetSubName: Не удалось извлечь имя подсхемы.\r[тип параметра: %s]",
                         ClassNameOf(obj).c_str()));
  }
}

std::string GetSubTitle(TObject* obj) {
  if (obj == nullptr) return {};
  if (auto* table = dynamic_cast<TSubSchema*>(obj)) return table->GetSubSchemaTitle();
  try {
    return ExtractRec(obj)->DataName();
  } catch (const EError&) {
    RaiseLogged(
        ::Format("GetSubTitle: Не удалось извлечь полное имя подсхемы.\r[тип параметра: %s]",
                 ClassNameOf(obj).c_str()));
  }
}

// ---- Field numbers ----

int16_t FieldNumber(TObject* obj, const std::string& name) {
  int16_t n;
  std::string tableName;
  if (auto* table = dynamic_cast<TSubSchema*>(obj)) {
    n = static_cast<int16_t>(mdbapi::FieldNum(table, name));
    tableName = table->GetSubSchemaName();
  } else {
    tIARecord* record = ExtractRec(obj);
    size_t caret = name.find('^');
    n = caret == std::string::npos
            ? record->FieldFromName(name)
            : record->CvalFieldFromName(name.substr(caret + 1), name.substr(0, caret));
    tableName = record->DataFName();
  }
  if (n < 1) {
    RaiseLogged(::Format("FieldNumber: Поле \"%s\" - не найдено. Подсхема \"%s\".", name.c_str(),
                         tableName.c_str()));
  }
  return n;
}

std::vector<int16_t> FieldNumbers(TObject* obj, const std::vector<std::string>& names) {
  std::vector<int16_t> numbers;
  for (const std::string& name : names) numbers.push_back(FieldNumber(obj, name));
  return numbers;
}

bool FieldExist(TObject* obj, const std::string& name, int16_t& number) {
  number = ExtractRec(obj)->FieldFromName(name);
  return number > 0;
}

bool FieldExist(TObject* obj, const std::string& name) {
  int16_t n;
  return FieldExist(obj, name, n);
}

bool FieldDataExist(TObject* obj, const std::string& name) {
  return ExtractRec(obj)->DataExist(FieldNumber(obj, name));
}

// ---- By name ----

void FieldSet(TObject* obj, const std::string& name, const void* value) {
  NamedField f = Named(obj, name, "FieldSet: Поле \"%s\" - не найдено. Подсхема \"%s\".");
  if (value == nullptr) {
    RaiseLogged(
        ::Format("FieldSet: Адрес аргумента не может быть NIL.\rИмя поля: \"%s\", подсхема \"%s\".",
                 name.c_str(), f.record->DataFName().c_str()));
  }
  f.record->SetField(f.n, value);
}

char* FieldGet(TObject* obj, const std::string& name) {
  NamedField f = Named(obj, name, "FieldGet: Поле \"%s\" - не найдено. Подсхема \"%s\".");
  return f.record->GetFieldAddr(f.n);
}

void FieldValue(TObject* obj, const std::string& name, void* buffer) {
  NamedField f = Named(obj, name, "FieldValue: Поле \"%s\" - не найдено. Подсхема \"%s\".");
  f.record->GetField(f.n, buffer);
}

std::vector<char*> FieldAddress(TObject* obj, const std::vector<std::string>& names) {
  std::vector<char*> addresses;
  for (const std::string& name : names) {
    NamedField f = Named(obj, name, "FieldAddress: Поле \"%s\" - не найдено. Подсхема \"%s\".");
    addresses.push_back(f.record->GetFieldAddr(f.n));
  }
  return addresses;
}

void FieldClear(TObject* obj, const std::vector<std::string>& names) {
  tIARecord* record = ExtractRec(obj);
  for (const std::string& name : names) {
    int16_t n = FieldNumber(obj, name);
    std::vector<char> zero(record->FieldLen(n), 0);
    record->SetField(n, zero.data());
  }
}

std::string FieldStr(TObject* obj, int16_t n) {
  tIARecord* record = ExtractRec(obj);
  DataType t = record->FieldType(n);
  if (t >= indShortInt && t <= indExtended) {
    return TrimSp(record->NumFieldToStr(n, 0, record->GetFieldDecimals(n)));
  }
  return TrimSp(record->FieldToStr(n));
}

std::string FieldStrName(TObject* obj, const std::string& name) {
  return FieldStr(obj, FieldNumber(obj, name));
}

int64_t GetAsInteger(TObject* obj, const std::string& name) {
  return ExtractRec(obj)->GetAsInteger(name);
}
void SetAsInteger(TObject* obj, const std::string& name, int64_t value) {
  ExtractRec(obj)->SetAsInteger(name, value);
}
std::string GetAsString(TObject* obj, const std::string& name) {
  return ExtractRec(obj)->GetAsString(name);
}
void SetAsString(TObject* obj, const std::string& name, const std::string& value) {
  ExtractRec(obj)->SetAsString(name, value);
}
double GetAsDouble(TObject* obj, const std::string& name) {
  return ExtractRec(obj)->GetAsDouble(name);
}
void SetAsDouble(TObject* obj, const std::string& name, double value) {
  ExtractRec(obj)->SetAsDouble(name, value);
}
bool GetAsBoolean(TObject* obj, const std::string& name) {
  return ExtractRec(obj)->GetAsBoolean(name);
}
void SetAsBoolean(TObject* obj, const std::string& name, bool value) {
  ExtractRec(obj)->SetAsBoolean(name, value);
}
uint16_t GetAsDate(TObject* obj, const std::string& name) {
  return ExtractRec(obj)->GetAsDate(name);
}
void SetAsDate(TObject* obj, const std::string& name, uint16_t value) {
  ExtractRec(obj)->SetAsDate(name, value);
}
int32_t GetAsTime(TObject* obj, const std::string& name) {
  return ExtractRec(obj)->GetAsTime(name);
}
void SetAsTime(TObject* obj, const std::string& name, int32_t value) {
  ExtractRec(obj)->SetAsTime(name, value);
}

// ---- Copying and comparing ----

void FieldCopy(TObject* source, TObject* dest, int16_t sourceField, int16_t destField) {
  tIARecord* from = ExtractRec(source);
  tIARecord* to = ExtractRec(dest);
  if (from->FieldType(sourceField) != to->FieldType(destField)) {
    RaiseLogged(::Format(
        "FieldCopy: Типы полей несовместимы.\rSource: \"%s\", %d\rDestination: \"%s\", %d.",
        from->DataFName().c_str(), sourceField, to->DataFName().c_str(), destField));
  }
  // Raw bytes: the field's stored form, whatever its type says of texts.
  char* target = to->GetFieldAddr(destField);
  size_t length = to->FieldLen(destField);
  std::memset(target, 0, length);
  std::memcpy(target, from->GetFieldAddr(sourceField),
              std::min<size_t>(from->FieldLen(sourceField), length));
}

void FieldCopy(TObject* source, TObject* dest, const std::string& sourceName,
               const std::string& destName) {
  FieldCopy(source, dest, FieldNumber(source, sourceName),
            FieldNumber(dest, destName.empty() ? sourceName : destName));
}

bool FieldChanged(TObject* obj, TObject* other, const std::string& name,
                  const std::string& otherName) {
  const std::string& secondName = otherName.empty() ? name : otherName;
  tIARecord* a = ExtractRec(obj);
  tIARecord* b = ExtractRec(other);
  int16_t na = FieldNumber(obj, name);
  int16_t nb = FieldNumber(other, secondName);
  if (a->FieldLen(na) != b->FieldLen(nb)) {
    RaiseLogged(
        ::Format("FieldChanged: Сравнение полей невозможно поскольку они имеют разный размер.\r"
                 "\"%s\".\"%s\" (%d), \"%s\".\"%s\" (%d).",
                 a->DataFName().c_str(), name.c_str(), a->FieldLen(na), b->DataFName().c_str(),
                 secondName.c_str(), b->FieldLen(nb)));
  }
  return std::memcmp(a->GetFieldAddr(na), b->GetFieldAddr(nb), a->FieldLen(na)) != 0;
}

// ---- Attribute bits ----

namespace {

void ChangeBits(tIARecord* record, int16_t n, int32_t bits, bool set) {
  int32_t specific = record->FieldSpecific(n);
  record->SetSpecific(n, set ? specific | bits : specific & ~bits);
}

}  // namespace

void FieldSpec(TObject* obj, const std::vector<std::string>& names, int32_t bits, bool set) {
  tIARecord* record = ExtractRec(obj);
  for (const std::string& name : names) ChangeBits(record, FieldNumber(obj, name), bits, set);
}

void LastSpec(TObject* obj, int count, int32_t bits, bool set) {
  tIARecord* record = ExtractRec(obj);
  int16_t last = record->FieldNum();
  for (int16_t n = last; n >= 1 && n > last - count; --n) ChangeBits(record, n, bits, set);
}

bool IsAnyEditableField(tIARecord* record) {
  if (record == nullptr) return false;
  for (int16_t n = 1; n <= record->FieldNum(); ++n) {
    if (record->FieldSpecific(n) & kSpecEdit) return true;
  }
  return false;
}

// ---- Field description ----

void GetRFDescr(TObject* obj, int16_t n, tRFDescr& descr) {
  descr = tRFDescr{};
  tIARecord* record = ExtractRec(obj);
  descr.Flags = mdbapi::FieldFlag(record, n);
  descr.Name = mdbapi::FieldName(record, n).substr(0, 10);
  descr.Title = mdbapi::FieldTitle(record, n).substr(0, 30);
  descr.Class = mdbapi::FieldClass(record, n).substr(0, 10);
  tASubd* main = GetMainSUBD();
  if (main == nullptr || main->Schema()->FindFieldName(descr.Class) < 0) descr.Class.clear();
  descr.Type = mdbapi::FieldType(record, n);
  descr.Spec = mdbapi::FieldSpec(record, n);
  switch (descr.Type) {
    case indASCII:
      descr.Width = static_cast<uint8_t>((descr.Spec & 0xFF) - 1);
      break;
    case indCode:
    case indRecordId:
      descr.Width = static_cast<uint8_t>(descr.Spec & 0xFF);
      break;
    case indSingle:
    case indDouble:
      descr.Width = static_cast<uint8_t>((descr.Spec >> 16) & 0xFF);
      break;
    case indDate:
      descr.Width = 10;
      break;
    default:
      descr.Width = static_cast<uint8_t>(LenStrArray[descr.Type]);
      break;
  }
  descr.Value.assign(static_cast<size_t>(mdbapi::FieldLength(record, n)), '\0');
  mdbapi::GetField(record, n, descr.Value.data());
}

// ---- Records from the schema ----

void DomainsToRec(TSchemaDef* schema, tRecord* record, const std::vector<std::string>& names) {
  if (schema == nullptr) RaiseLogged("DomainsToRec: Не задана схема БД");
  for (const std::string& name : names) {
    tpSchemaField* f = schema->FindFieldAddr(name);
    if (f == nullptr) RaiseLogged(::Format("Поле схемы БД \"%s\" не найдено.", name.c_str()));
    DataType t = f->GetFieldType();
    int32_t length = f->GetFieldLength() - (IsTextType(t) ? 1 : 0);
    FieldInfoType info;
    uint8_t fullSize = static_cast<uint8_t>(f->GetFieldSize());
    auto* special = dynamic_cast<TpSchemaSpecField*>(f);
    if (t == indCode) {
      schema->GetCodeInfoSc(name, info);
      fullSize = CodeTextWidth(info, f->GetFieldName());
    } else if (t == indRecordId) {
      info.Size = static_cast<uint8_t>(f->GetFieldLength());
      info.Characteristic = special != nullptr ? special->GetCharacteristic() : 0;
      fullSize = static_cast<uint8_t>(TKeyWithID::MaxStrWidth(info.Size, info.Characteristic));
    }
    record->AddField(t, static_cast<uint16_t>(length), f->GetFieldName(), f->GetFieldTitle(),
                     f->GetFieldPicture());
    int16_t n = record->FieldNum();
    record->SetFullSize(n, fullSize);
    if (auto* real = dynamic_cast<TpSchemaRealField*>(f))
      record->SetDecimal(n, real->GetFieldDecimals());
    if (t == indCode || t == indRecordId) record->SetInfo(n, info);
  }
}

void DomainsToRec(tRecord* record, const std::vector<std::string>& names) {
  tASubd* main = GetMainSUBD();
  if (main == nullptr) RaiseLogged("DomainsToRec: Не найдена основная СУБД");
  DomainsToRec(main->Schema(), record, names);
}

void CopyFieldDef(tIARecord* source, int16_t n, tRecord* dest) { dest->CopyFieldDef(source, n); }

void sscAddField(TSubSchema* table, const std::string& schemaFieldName,
                 const std::string& aliasName, uint16_t flags) {
  TSchemaDef* schema = table != nullptr ? table->Schema() : nullptr;
  if (schema == nullptr) RaiseLogged("sscAddField: не найдена СУБД");
  tpSchemaField* f = schema->FindFieldAddr(schemaFieldName);
  if (f == nullptr) RaiseLogged("sscAddField: не найдено поле схемы " + schemaFieldName);
  tpSubSchemaField* added = nullptr;
  CreateSubSchemaField(added, table, f, flags, aliasName, "");
}

// ---- Values ----

void VariantAsValue(const Variant& value, DataType type, uint16_t size, void* dest) {
  auto* out = static_cast<char*>(dest);
  switch (type) {
    case indASCII:
    case indMemo:
    case indCode:
    case indBinary:
    case indRecordId: {
      // A shorter value must not leave the tail of the one before: for keys
      // that tail would name another record.
      std::string text = value.ToString();
      std::memset(out, 0, size);
      std::memcpy(out, text.data(), std::min<size_t>(text.size(), size));
      return;
    }
    case indBoolean:
      out[0] = value.ToBoolean() ? 1 : 0;
      return;
    case indChar: {
      std::string text = value.ToString();
      if (text.empty()) RaiseLogged("");
      out[0] = text[0];
      return;
    }
    case indDate:
    case indPeriod:
    case indInteger:
    case indWord:
      EncodeFixed16(out, static_cast<uint16_t>(value.ToInt64()));
      return;
    case indStr: {
      std::string text = value.ToString().substr(0, size);
      out[0] = static_cast<char>(text.size());
      std::memcpy(out + 1, text.data(), text.size());
      return;
    }
    case indTime:
    case indLongInt:
      EncodeFixed32(out, static_cast<uint32_t>(value.ToInt64()));
      return;
    case indShortInt:
    case indByte:
      out[0] = static_cast<char>(value.ToInt64());
      return;
    case indSingle: {
      float f = static_cast<float>(value.ToDouble());
      std::memcpy(out, &f, 4);
      return;
    }
    case indReal:
      EncodeReal48(out, value.ToDouble());
      return;
    case indComp:
      EncodeFixed64(out, static_cast<uint64_t>(RoundToInt64(value.ToDouble())));
      return;
    case indDouble:
      EncodeDouble(out, value.ToDouble());
      return;
    case indLargeInt:
      EncodeFixed64(out, static_cast<uint64_t>(value.ToInt64()));
      return;
    case indBcd:
    case indFMTBcd: {
      TBcd bcd = value.IsString() ? StrToBcd(value.ToString()) : ExtendedToBcd(value.ToDouble());
      std::memcpy(out, &bcd, sizeof bcd);
      return;
    }
    default:
      RaiseUnsupported("VariantAsValue", type);
  }
}

Variant ValueAsVariant(const void* source, DataType type, uint16_t size) {
  auto* in = static_cast<const char*>(source);
  switch (type) {
    case indNone:
      return Variant();
    case indASCII:
    case indMemo:
      return Variant(TrimRightSp(std::string(in, strnlen(in, size))));
    case indBoolean:
      return Variant(in[0] != 0);
    case indChar:
      return Variant(std::string(1, in[0]));
    case indDate:
    case indPeriod:
    case indWord:
      return Variant(static_cast<unsigned short>(DecodeFixed16(in)));
    case indStr:
      return Variant(std::string(in + 1, std::min<size_t>(static_cast<uint8_t>(in[0]), size)));
    case indTime:
    case indLongInt:
      return Variant(static_cast<int>(DecodeFixed32(in)));
    case indShortInt:
      return Variant(static_cast<signed char>(in[0]));
    case indByte:
      return Variant(static_cast<unsigned char>(in[0]));
    case indInteger:
      return Variant(static_cast<short>(DecodeFixed16(in)));
    case indSingle: {
      float f;
      std::memcpy(&f, in, 4);
      return Variant(f);
    }
    case indReal:
      return Variant(DecodeReal48(in));
    case indComp:
      return Variant(static_cast<double>(static_cast<int64_t>(DecodeFixed64(in))));
    case indDouble:
      return Variant(DecodeDouble(in));
    case indExtended:
      return Variant(DecodeExtended80(in));
    case indCode:
    case indBinary:
    case indRecordId:
      return Variant(std::string(in, size));
    case indLargeInt:
      return Variant(static_cast<long long>(DecodeFixed64(in)));
    case indBcd:
    case indFMTBcd: {
      TBcd bcd;
      std::memcpy(&bcd, in, sizeof bcd);
      return Variant(BcdToStr(bcd));
    }
    default:
      RaiseUnsupported("ValueAsVariant", type);
  }
}

double Doub(double x, double y, OperType operation) {
  double r;
  switch (operation) {
    case _Add:
      r = x + y;
      break;
    case _Sub:
      r = x - y;
      break;
    case _Mul:
      r = x * y;
      break;
    case _Div:
      r = x / y;
      break;
    case _Min:
      r = x > y ? y : x;
      break;
    case _Max:
      r = x > y ? x : y;
      break;
    default:
      r = 0;
  }
  return std::fabs(r) < 0.01 ? 0 : r;
}

std::string RecOperName(int operation) {
  switch (operation) {
    case 1:
      return "добавление";
    case 2:
      return "корректировка";
    case 3:
      return "дублирование";
    case 4:
      return "удаление";
    default:
      return {};
  }
}
