#include "dblayer/records/schema_record.h"

#include <algorithm>
#include <cstring>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/field_widths.h"
#include "descriptions/keys_with_id.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/exception.h"

namespace {

bool HasItemLength(DataType t) {
  switch (t) {
    case indASCII:
    case indMemo:
    case indStr:
    case indCode:
    case indBinary:
    case indRecordId:
      return true;
    default:
      return false;
  }
}

bool EndsWithZero(DataType t) { return t == indASCII || t == indMemo || t == indBinary; }

}  // namespace

tSRecord::tSRecord(TSubSchema* table) : table_(table) {
  if (table == nullptr) {
    RaiseAnnounced(ELog(EError("Ошибка инициализации инт. записи: некорректная подсхема"), 1));
  }
  uint16_t offset = 0;
  for (tpSubSchemaField* sub : table->Fields()) {
    tpSchemaField* sf = sub->get_SchemaField();
    FieldItem item;
    item.flags = static_cast<int32_t>(sub->GetFieldFlag());
    if (sf != nullptr) {
      DataType t = sf->GetFieldType();
      item.type = t;
      item.length = static_cast<uint16_t>(sf->GetFieldLength());
      item.vis = sf->GetFieldVisual();
      auto* spec = dynamic_cast<TpSchemaSpecField*>(sf);
      if (t == indCode) {
        TSchemaDef* schema = table->Schema();
        if (schema == nullptr || !schema->GetCodeInfoSc(sf->GetFieldName(), item.info)) {
          item.info.Size = static_cast<uint8_t>(item.length);
          item.info.Characteristic = spec != nullptr ? spec->GetCharacteristic() : 0;
        }
        item.fullSize = CodeTextWidth(item.info, sf->GetFieldName());
      } else if (t == indRecordId) {
        item.info.Size = static_cast<uint8_t>(item.length);
        item.info.Characteristic = spec != nullptr ? spec->GetCharacteristic() : 0;
        item.fullSize = static_cast<uint16_t>(
            TKeyWithID::MaxStrWidth(item.info.Size, item.info.Characteristic));
      } else {
        if (spec != nullptr) item.info.Characteristic = spec->GetCharacteristic();
        item.fullSize = t == indBinary ? static_cast<uint16_t>(std::max(0, item.length * 2 - 2))
                                       : sf->GetFieldSize();
      }
    }
    item.offset = offset;
    items_.push_back(item);
    if ((item.flags & kSpecVirtual) == 0)
      offset = static_cast<uint16_t>(offset + IntFieldLen(FieldNum()));
  }
}

tpSubSchemaField* SubSchemaFieldAt(const TSubSchema* table, int n) {
  if (n < 1 || n > table->get_SubSchemaFieldCount()) return nullptr;
  return table->get_SubSchemaField(n - 1);
}

tpSchemaField* SchemaFieldAt(const TSubSchema* table, int n) {
  tpSubSchemaField* f = SubSchemaFieldAt(table, n);
  return f != nullptr ? f->get_SchemaField() : nullptr;
}

tpSubSchemaField* tSRecord::GetPSubF(int16_t n) const { return SubSchemaFieldAt(table_, n); }
tpSchemaField* tSRecord::GetPSF(int16_t n) const { return SchemaFieldAt(table_, n); }

Owned<tIARecord> tSRecord::CopyIRec() { return MakeOwned<tSRecord>(table_); }
std::string tSRecord::DataFName() const { return table_->GetSubSchemaName(); }
std::string tSRecord::DataName() const { return table_->GetSubSchemaTitle(); }
uint8_t tSRecord::GetDataNumber() const { return static_cast<uint8_t>(table_->GetDataNumber()); }
uint8_t tSRecord::GetKeyNumber() const { return static_cast<uint8_t>(table_->GetKeyNumber()); }
uint8_t tSRecord::GetMainNumber() const { return static_cast<uint8_t>(table_->GetMainNumber()); }
uint8_t tSRecord::GetRefNumber() const { return static_cast<uint8_t>(table_->GetRefNumber()); }
uint8_t tSRecord::GetUniqueNumber() const {
  return static_cast<uint8_t>(table_->GetUniqueNumber());
}

std::string tSRecord::IntFieldAliasName(int16_t n) const {
  tpSubSchemaField* f = GetPSubF(n);
  return f != nullptr ? f->GetAliasName() : std::string();
}

// The type's length straight from the item: the field type is the item's
// (IntFieldType), read on every field access.
uint16_t tSRecord::IntFieldLen(int16_t n) const {
  const FieldItem& item = Item(n);
  const DataType t = BaseType(item.type);
  return HasItemLength(t) ? item.length : LenArray[t];
}

std::string tSRecord::IntFieldSelfName(int16_t n) const {
  tpSchemaField* f = GetPSF(n);
  return f != nullptr ? f->GetFieldName() : std::string();
}

uint16_t tSRecord::IntFieldSize(int16_t n) const {
  DataType t = BaseType(Item(n).type);
  if (t == indASCII || t == indMemo) {
    if (Data == nullptr) return 0;
    return static_cast<uint16_t>(strnlen(IntGetFieldAddr(n), IntFieldLen(n)));
  }
  return tIARecord::IntFieldSize(n);
}

std::string tSRecord::IntFullFieldAliasName(int16_t n) const {
  tpSubSchemaField* f = GetPSubF(n);
  std::string title = f != nullptr ? f->GetAliasTitle() : std::string();
  return title.empty() ? tIARecord::IntFullFieldAliasName(n) : title;
}

std::string tSRecord::IntFullFieldSelfName(int16_t n) const {
  tpSchemaField* f = GetPSF(n);
  std::string title = f != nullptr ? f->GetFieldTitle() : std::string();
  return title.empty() ? tIARecord::IntFullFieldSelfName(n) : title;
}

char* tSRecord::IntGetFieldAddr(int16_t n) const {
  return Data != nullptr ? Data + Item(n).offset : nullptr;
}

uint8_t tSRecord::IntGetFieldDecimals(int16_t n) const {
  auto* real = dynamic_cast<TpSchemaRealField*>(GetPSF(n));
  return real != nullptr ? real->GetFieldDecimals() : 0;
}

std::string tSRecord::IntGetFieldPicture(int16_t n) const {
  tpSchemaField* f = GetPSF(n);
  return f != nullptr ? f->GetFieldPicture() : std::string();
}

void tSRecord::GetData(char* buffer) const {
  if (Data != nullptr) std::memcpy(buffer, Data, RecordLen());
}

void tSRecord::SetToData(const char* buffer) {
  if (Data != nullptr) std::memcpy(Data, buffer, RecordLen());
}

void tSRecord::IntGetField(int16_t n, void* buffer) const {
  uint16_t len = IntFieldLen(n);
  if (len == 0 || Data == nullptr) return;
  std::memcpy(buffer, IntGetFieldAddr(n), len);
  if (EndsWithZero(BaseType(Item(n).type))) static_cast<char*>(buffer)[len - 1] = 0;
}

void tSRecord::IntSetField(int16_t n, const void* buffer) {
  uint16_t len = IntFieldLen(n);
  if (len == 0 || Data == nullptr) return;
  DataType t = BaseType(Item(n).type);
  auto* src = static_cast<const char*>(buffer);
  size_t count = len;
  if (t == indASCII || t == indMemo) {
    const void* zero = len > 1 ? std::memchr(src + 1, 0, len - 1) : nullptr;
    if (zero != nullptr) count = static_cast<const char*>(zero) - src + 1;
  }
  char* dst = IntGetFieldAddr(n);
  std::memcpy(dst, src, count);
  if (EndsWithZero(t)) dst[count - 1] = 0;
}

void tSRecord::Bounds(int16_t n, void* buffer, bool high) const {
  auto* range = dynamic_cast<TpSchemaDiapField*>(GetPSF(n));
  if (range == nullptr) return;
  std::string bytes = high ? range->ConvertHigh() : range->ConvertLow();
  std::memcpy(buffer, bytes.data(), std::min<size_t>(bytes.size(), IntFieldLen(n)));
}

void tSRecord::IntGetFieldHigh(int16_t n, void* buffer) const { Bounds(n, buffer, true); }
void tSRecord::IntGetFieldLow(int16_t n, void* buffer) const { Bounds(n, buffer, false); }
