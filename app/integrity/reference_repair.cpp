#include "app/integrity/reference_repair.h"

#include <algorithm>

#include "app/integrity/integrity_log.h"
#include "app/integrity/integrity_progress.h"
#include "app/integrity/integrity_tables.h"
#include "core/text/strings.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/linked_tables.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/code_table.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/coding.h"

namespace {

constexpr int kFieldNameWidth = 11;
constexpr int kCountWidth = 13;
constexpr int kListTitleWidth = 78;
constexpr int kMinValueWidth = 45;
// Numbered data holds at most this many values.
constexpr int32_t kMaxDataNumber = 255;
// Deletions and emptying may take long over a big table.
constexpr int32_t kRepairTransTimeOut = 3600;

std::string PadRight(const std::string& Text, int Width) {
  return int(Text.size()) >= Width ? Text : Text + std::string(size_t(Width) - Text.size(), ' ');
}

bool IsChangeable(const TSubSchema* Table) {
  const uint8_t kind = Table->GetSubSchemaKind();
  return (kind == kSubKindEngine || kind == kSubKindCodifier) && (Table->GetModeOpen() & 2) != 0;
}

std::string RawValue(TTabSelect1* Table, int16_t Field) {
  std::string value(Table->Record()->IntFieldLen(Field), '\0');
  Table->Record()->IntGetField(Field, value.data());
  return value;
}

// A number of the field's stored width (numbered data fits one byte).
std::string NumberValue(tTabSelect* Table, const std::string& FieldName, int32_t Value) {
  std::string value = EmptyValueOf(Table, FieldName);
  if (value.size() >= 4) {
    EncodeFixed32(value.data(), uint32_t(Value));
  } else if (value.size() >= 2) {
    EncodeFixed16(value.data(), uint16_t(Value));
  } else if (!value.empty()) {
    value[0] = char(uint8_t(Value));
  }
  return value;
}

// The value's text as the listing shows it: texts as they stand, numbers
// in digits.
std::string ValueText(tIARecord* Record, int16_t Field) {
  switch (Record->FieldType(Field)) {
    case indASCII:
    case indStr:
    case indChar:
      return Record->GetAsStringByNumber(Field);
    case indCode:
    case indBinary:
    case indRecordId: {
      std::string raw(Record->IntFieldLen(Field), '\0');
      Record->IntGetField(Field, raw.data());
      return raw.substr(0, raw.find('\0'));
    }
    default:
      return std::to_string(Record->GetAsIntegerByNumber(Field));
  }
}

bool EmptyInRecord(int32_t, tIARecord* Record, void* Data) {
  const int16_t field = *static_cast<int16_t*>(Data);
  const std::string empty(Record->IntFieldLen(field), '\0');
  Record->IntSetField(field, empty.data());
  return true;
}

// Runs Change over Selection's table in one transaction.
template <class F>
void InTransaction(tTabSelect* Selection, F Change) {
  ClearTrans();
  AddTransTab(Selection);
  SetTransTimeOut(kRepairTransTimeOut);
  int16_t level = 0;
  StartTransaction(level);
  try {
    Change();
    Commit(level, true);
  } catch (...) {
    RollBack(level);
    throw;
  }
}

}  // namespace

tRepareReferenses::tRepareReferenses(tASubd* Database) : database_(Database) {}

bool tRepareReferenses::Run(TRepairMode Mode, bool& Found) {
  mode_ = Mode;
  Found = false;
  pending_.clear();
  WriteListTitle();
  TSchemaDef* schema = database_->Schema();
  const int tables = schema->get_SubSchemaCount();
  for (int i = 0; i < tables; ++i) {
    TSubSchema* table = schema->get_SubSchema(i);
    if (table == nullptr) return false;
    table_ = table;
    headerPending_ = true;
    listed_ = false;
    deleted_ = 0;
    const bool codeTable = IsCodeSub(table);
    Owned<tTabSelect> selection;
    for (int f = 1; f <= table->get_SubSchemaFieldCount(); ++f) {
      fraction_ = tables > 1 ? double(i) / double(tables - 1) : 1.0;
      if (!Progress(fraction_)) return false;
      tpSubSchemaField* field = table->get_SubSchemaField(f - 1);
      const uint32_t flags = field->GetFieldFlag();
      const bool mandatory = (flags & kRefMandatoryFlag) != 0 && !codeTable;
      if (mode_ == kRepairDelete && !mandatory) continue;
      if (mode_ == kRepairEmpty && (flags & kRefKeptFlag) != 0) continue;
      if ((flags & kRefFieldFlag) == 0 || (flags & kRefMainKeyFlag) != 0) continue;
      if (table->GetSubSchemaKind() == kSubKindDictionary) continue;
      if (ReferencedTableOf(field) == nullptr) continue;
      if (selection == nullptr) {
        selection = OpenSelection(database_, table->GetSubSchemaName());
        if (selection == nullptr) return false;
      } else {
        selection->KeyRecovery();
      }
      if (!FindBroken(table, f, selection.get())) return false;
      const std::string name = FieldNameOf(field);
      if (mode_ == kRepairEmpty) {
        selection->KeySelect(opAnd, ftNotEqual, name, EmptyValueOf(selection.get(), name).data());
      }
      if (mode_ != kRepairList && mandatory && (table->GetSubFlag() & kRefNoLinkCheckTable) == 0 &&
          table->GetMainNumber() > 0 && !KeepByReferrers(table, selection.get())) {
        return false;
      }
      if (selection->tItemNum() == 0) continue;
      Found = true;
      if (mode_ != kRepairList && !IsChangeable(table)) {
        if (!ReportReadOnly(table)) return false;
        continue;
      }
      if (!ProcessSelection(selection.get(), name)) return false;
    }
    if (listed_) WriteTableFooter();
  }
  return true;
}

bool tRepareReferenses::FindBroken(TSubSchema* Table, int Field, tTabSelect* Selection) {
  tpSubSchemaField* field = Table->get_SubSchemaField(Field - 1);
  TSubSchema* target = ReferencedTableOf(field);
  const std::string name = FieldNameOf(field);
  if (target->GetSubSchemaKind() == kSubKindDictionary) {
    const int32_t high = std::clamp(target->GetMaxDataNum(), 1, kMaxDataNumber);
    const std::string low = NumberValue(Selection, name, 1);
    const std::string top = NumberValue(Selection, name, high);
    Selection->KeyRange(opAnd, ftOutside, name, low.data(), top.data());
  } else {
    Owned<tTabSelect> referenced = OpenSelection(database_, target->GetSubSchemaName());
    if (referenced == nullptr) return false;
    Selection->TransferPrim(opAnd, FieldNameOf(target->MainKeyField()), name, referenced.get());
    Selection->Complement();
  }
  if ((field->GetFieldFlag() & kRefEmptyIsBrokenFlag) == 0) {
    Selection->KeySelect(opAnd, ftNotEqual, name, EmptyValueOf(Selection, name).data());
  }
  return true;
}

bool tRepareReferenses::KeepByReferrers(TSubSchema* Table, tTabSelect* Selection) {
  tpSubSchemaField* key = Table->MainKeyField();
  if (key == nullptr) return false;
  const std::string keyName = FieldNameOf(key);
  Owned<tTabSelect> referred = OpenSelection(database_, Table->GetSubSchemaName());
  if (referred == nullptr) return false;
  referred->Complement();  // from all records to none
  tLinkedSchemasList referrers;
  GetLinkedSubSchemasList(Table, key->get_SchemaField()->GetFieldName(), referrers);
  for (const tLinkedSchema& referrer : referrers) {
    if (referrer.SubSchema == Table && referrer.Field == key) continue;
    Owned<tTabSelect> other = OpenSelection(database_, referrer.SubSchema->GetSubSchemaName());
    if (other == nullptr) continue;
    referred->TransferPrim(opOr, referrer.Name, keyName, other.get());
  }
  if (mode_ == kRepairDelete) referred->Complement();
  Selection->LogicOper(opAnd, referred.get());
  return true;
}

bool tRepareReferenses::ProcessSelection(tTabSelect* Selection, const std::string& FieldName) {
  if (!ListSelection(Selection, FieldName)) return false;
  if (mode_ == kRepairDelete) {
    // Counted once the deletion is committed: a rolled-back one deleted
    // nothing.
    const int32_t selected = Selection->tItemNum();
    DeleteRecords(Selection);
    deleted_ += selected;
  } else if (mode_ == kRepairEmpty) {
    EmptyField(Selection, FieldName);
  }
  return FlushToOutput();
}

bool tRepareReferenses::ListSelection(tTabSelect* Selection, const std::string& FieldName) {
  if (Selection->tItemNum() == 0) return true;
  Owned<TTabSelect1> copy(Selection->CopyTable());
  if (copy == nullptr) return false;
  if (headerPending_) {
    WriteTableHeader(table_);
    headerPending_ = false;
  }
  listed_ = true;
  copy->SetSortField(FieldName, stAscend);
  copy->Sort();
  const int16_t field = copy->GetExistFieldFN(FieldName);
  std::string groupValue;
  std::string groupText;
  int32_t count = 0;
  const int32_t rows = copy->tItemNum();
  for (int32_t row = 1; row <= rows; ++row) {
    copy->ItemGet(row);
    const std::string value = RawValue(copy.get(), field);
    if (count > 0 && value != groupValue) {
      if (!Progress(fraction_)) return false;
      WriteGroupLine(FieldName, count, groupText);
      count = 0;
    }
    if (count == 0) {
      groupValue = value;
      groupText = ValueText(copy->Record(), field);
    }
    ++count;
  }
  if (count > 0) WriteGroupLine(FieldName, count, groupText);
  return true;
}

void tRepareReferenses::DeleteRecords(tTabSelect* Selection) {
  InTransaction(Selection, [&] { DeleteSelected(Selection); });
}

void tRepareReferenses::EmptyField(tTabSelect* Selection, const std::string& FieldName) {
  int16_t field = Selection->GetExistFieldFN(FieldName);
  InTransaction(Selection, [&] { UpdateRecordsRec(Selection, &EmptyInRecord, &field); });
}

void tRepareReferenses::WriteGroupLine(const std::string& FieldName, int32_t Count,
                                       const std::string& ValueText) {
  std::string text = TrimSp(ValueText);
  if (text.empty()) text = "0";
  pending_.push_back(PadRight(FieldName, kFieldNameWidth) + PadRight(text, valueWidth_) +
                     PadRight(std::to_string(Count), kCountWidth));
}

void tRepareReferenses::WriteListTitle() {
  pending_.clear();
  const char* title = mode_ == kRepairList     ? "СПИСОК НЕВЕРНЫХ ССЫЛОК"
                      : mode_ == kRepairDelete ? "СПИСОК УДАЛЕННЫХ ССЫЛОК"
                                               : "СПИСОК ОБНУЛЕННЫХ ССЫЛОК";
  pending_.push_back(CentreText(title, kListTitleWidth));
  pending_.push_back("");
}

int tRepareReferenses::ValueWidthOf(TSubSchema* Table) {
  int width = kMinValueWidth;
  for (tpSubSchemaField* field : Table->Fields()) {
    if ((field->GetFieldFlag() & kRefFieldFlag) == 0 || ReferencedTableOf(field) == nullptr) {
      continue;
    }
    tpSchemaField* domain = field->get_SchemaField();
    const DataType type = domain->GetFieldType();
    if (type == indASCII || type == indStr) {
      width = std::max(width, int(domain->GetCharLength()));
    } else if (type == indCode) {
      const auto* code = static_cast<TpSchemaSpecField*>(domain);
      const int levels = domain->GetFieldSize();
      width = std::max(width, levels * (code->GetCharacteristic() + 1) - 1);
    }
  }
  return width;
}

void tRepareReferenses::WriteTableHeader(TSubSchema* Table) {
  pending_.push_back("Таблица: " + ConvertCStr(Table->GetSubSchemaTitle()) + " (" +
                     Table->GetSubSchemaName() + ")");
  valueWidth_ = ValueWidthOf(Table);
  pending_.push_back(PadRight("Имя поля", kFieldNameWidth) +
                     PadRight("Неверное значение", valueWidth_) +
                     PadRight("Кол-во ссылок", kCountWidth));
}

void tRepareReferenses::WriteTableFooter() {
  LogWriteLine("");
  if (mode_ != kRepairDelete) return;
  LogWriteLine(PadRight("Итого удалено:", valueWidth_ + kFieldNameWidth) +
               std::to_string(deleted_));
  LogWriteLine("");
}

bool tRepareReferenses::FlushToOutput() {
  for (const std::string& line : pending_) LogWriteLine(line);
  pending_.clear();
  return true;
}

bool tRepareReferenses::Progress(double Fraction) { return SetCheckProgress(true, Fraction); }

bool tRepareReferenses::ReportReadOnly(TSubSchema* Table) {
  const std::string table = Table->GetSubSchemaTitle() + " (" + Table->GetSubSchemaName() + ")";
  for (const char* line : {"", "Ошибка:"}) pending_.push_back(line);
  pending_.push_back("  Таблица " + table);
  pending_.push_back("  открыта в режиме, не допускающем изменения данных.");
  pending_.push_back("");
  return FlushToOutput();
}

Owned<tRepareReferenses> CreateReferenceRepair(tASubd* Database) {
  return MakeOwned<tRepareReferenses>(Database);
}
