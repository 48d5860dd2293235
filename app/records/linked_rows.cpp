#include "app/records/linked_rows.h"

#include "core/exceptions/exceptions.h"
#include "dblayer/records/int_record.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/tab_select.h"
#include "dblayer/tables/tab_select1.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/number_text.h"

namespace {

// Value in the stored form of an integer field of the record (the record
// image's little-endian layout, int_record.h).
std::string KeyBytes(tIARecord* Record, int16_t Field, int64_t Value) {
  std::string key(8, '\0');
  switch (Record->FieldType(Field)) {
    case indByte:
    case indShortInt:
    case indBoolean:
      key.resize(1);
      key[0] = static_cast<char>(Value);
      break;
    case indDate:
    case indInteger:
    case indWord:
      key.resize(2);
      EncodeFixed16(key.data(), static_cast<uint16_t>(Value));
      break;
    case indLongInt:
    case indTime:
      key.resize(4);
      EncodeFixed32(key.data(), static_cast<uint32_t>(Value));
      break;
    case indLargeInt:
    case indComp:
      EncodeFixed64(key.data(), static_cast<uint64_t>(Value));
      break;
    default:
      throw EError("TLinkedRows: поле \"" + Record->FieldName(Field) +
                   "\" не является целочисленным.");
  }
  return key;
}

}  // namespace

TLinkedRows::TLinkedRows(TCustomConnection* Connection, const std::string& Table,
                         const std::string& Field, int64_t Value) {
  auto* engine = dynamic_cast<TMeridDB_Connection*>(Connection);
  Contract(engine != nullptr && engine->DBMS() != nullptr,
           "Locks are read from an engine database");
  table_.reset(engine->DBMS()->GetSubNotVirtTable(Table));
  if (table_ == nullptr) return;
  auto* selection = dynamic_cast<TTabSelect1*>(table_.get());
  Contract(selection != nullptr, "An engine table can be selected from");
  record_ = table_->Record();
  const int16_t field = record_->FieldFromNameE(Field);
  const std::string key = KeyBytes(record_, field, Value);
  // A unique key is read through the handler's key cache: no result is
  // built for the one row it can name.
  auto* keyed = dynamic_cast<tTabSelect*>(table_.get());
  TSubSchema* sub = engine->DBMS()->Schema()->FindSubSchemaAddr(Table);
  const int index = sub != nullptr ? sub->FindField(Field) : -1;
  if (keyed != nullptr && index > 0 &&
      (sub->get_SubSchemaField(index - 1)->GetFieldFlag() & kSfUnique) != 0) {
    count_ = keyed->GetFromKey(field, key.data()) > 0 ? 1 : 0;
    positioned_ = true;
    return;
  }
  selection->KeySelect(opAnd, ftEqual, Field, key.data());
  count_ = table_->tItemNum();
}

TLinkedRows::~TLinkedRows() = default;

bool TLinkedRows::Next() {
  if (position_ >= count_) return false;
  ++position_;
  // The unique key's read left its row in the record already.
  if (!positioned_) table_->ItemGet(position_);
  return true;
}

int16_t TLinkedRows::FieldNo(const std::string& Field) const {
  return record_->FieldFromNameE(Field);
}

int64_t TLinkedRows::Int(const std::string& Field) const {
  const int16_t n = FieldNo(Field);
  if (!record_->DataExist(n)) return 0;
  // A Boolean is one byte that the integer reader refuses.
  if (record_->FieldType(n) == indBoolean) {
    return static_cast<unsigned char>(*record_->GetFieldAddr(n)) != 0 ? 1 : 0;
  }
  return record_->GetAsIntegerByNumber(n);
}

bool TLinkedRows::IsEmpty(const std::string& Field) const {
  const int16_t n = FieldNo(Field);
  if (!record_->DataExist(n)) return true;
  const DataType type = record_->FieldType(n);
  return (type == indASCII || type == indStr) && Text(Field).empty();
}

std::string TLinkedRows::Text(const std::string& Field) const {
  const int16_t n = FieldNo(Field);
  if (!record_->DataExist(n)) return std::string();
  return TrimmedText(os::OemToAnsi(record_->GetAsStringByNumber(n)));
}

bool HasLinkedRow(TCustomConnection* Connection, const std::string& Table, const std::string& Field,
                  int64_t Value) {
  TLinkedRows rows(Connection, Table, Field, Value);
  return rows.Next();
}
