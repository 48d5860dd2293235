/*
 * Lets a running module work with databases, tables, records and transactions. The functions pop
 * their arguments from the machine's stack, last pushed first, so the order of the Pop calls is
 * part of the module interface. Objects reach the module as handles from AddObject, and the
 * arguments are turned back into objects by the helpers at the top and by the field and key
 * decoders. A failed check goes to SetError, which must not return, because the lines after it use
 * the value just tested. Selection functions change the table they are given, while their New
 * forms work on a copy with its own handle.
 */
#include "dbui/proclang/fun_subd.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "dblayer/bindata/tbd_names.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/smab.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/code_table.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/sim_table.h"
#include "descriptions/schema/schema_def.h"
#include "dblayer/tables/str_subd_table.h"
#include "dblayer/tables/tab_select.h"
#include "dblayer/tables/tab_select1.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/proclang/app_proc.h"
#include "dbui/proclang/fun_subd_args.h"
#include "dbui/proclang/pconst.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace funsubd {

// Module strings are in the OEM code page, while the table layer is given ANSI names; a name
// popped without this conversion would not match if it holds Russian letters.
std::string PopName(TProcLang& m) { return os::OemToAnsi(m.PopStr()); }

void PushBool(TProcLang& m, bool value) { m.Push<uint8_t>(value ? 1 : 0); }

// Callers use the result without a null test, because an empty handle ends in SetError here.
tTable* PopTable(TProcLang& m) {
  auto* table = m.ObjectAs<tTable>(m.Pop<uint32_t>());
  if (table == nullptr) m.SetError(kPeEmptyObject, "Неверный параметр (таблица)");
  return table;
}

FieldRef PopFieldRef(TProcLang& m) {
  FieldRef ref;
  // The byte on top tells which form lies beneath it: a string for a name, a 16-bit number
  // otherwise. Popping the wrong form would shift all the arguments below.
  ref.ByName = m.Pop<uint8_t>() == kByName;
  if (ref.ByName) {
    ref.Name = PopName(m);
  } else {
    ref.Number = m.Pop<int16_t>();
  }
  return ref;
}

int16_t FieldOf(TProcLang& m, tIARecord* record, const FieldRef& ref) {
  const int32_t number = ref.ByName ? record->FieldFromName(ref.Name) : ref.Number;
  // Fields count from 1, so in a record of five fields 1 to 5 pass, while 0 and 6 raise the error.
  // An unknown name takes the same path when the look-up gives no positive number.
  if (number <= 0 || number > record->FieldNum()) m.SetError(kPeNoField, "");
  return static_cast<int16_t>(number);
}

std::pair<tIARecord*, int16_t> PopSpecField(TProcLang& m) {
  // The field reference lies above the handle, so it must be popped first, though it can be
  // resolved only once the record is known.
  const FieldRef ref = PopFieldRef(m);
  tIARecord* record = ModuleRecordOf(m.ObjectOf(m.Pop<uint32_t>()));
  if (record == nullptr) m.SetError(kPeEmptyObject, "Неверный параметр (таблица, инт. запись)");
  return {record, FieldOf(m, record, ref)};
}

}  // namespace funsubd

using namespace funsubd;

namespace {

TTabSelect1* Selection(TProcLang& m, tTable* table, uint16_t capability) {
  auto* selection = dynamic_cast<TTabSelect1*>(table);
  // All the bits of capability must be set in the table's flags, not just one of them. The cast is
  // tested first, so a table of another class gets the same error.
  if (selection == nullptr || (table->TableFlag() & capability) != capability)
    m.SetError(kPeNoCapability, "");
  return selection;
}

// A field of a table's or a record's data, decoded from the field argument,
// with the variable that supplies or receives its value.
struct FieldArg {
  tTable* Table = nullptr;
  tTable* ImageOf = nullptr;  // the table whose row a change image holds
  tIARecord* Record = nullptr;
  uint32_t Handle = 0;  // of the table or record
  int16_t Field = 0;
  std::string Name;  // as given, "^" part included
  TVarRef Var{};
  uint8_t* Address = nullptr;  // the value, past a text's length byte
  DataType Type = indNone;     // the field's, once the variable is bound
  uint16_t Length = 0;
};

// Steps 1 and 2 of the argument: the object and the field.
void DecodeField(TProcLang& m, FieldArg& a, const FieldRef& ref) {
  // The type byte lies above the handle and decides whether the handle is looked up as a table or
  // as a record.
  const uint8_t type = m.Pop<uint8_t>();
  a.Handle = m.Pop<uint32_t>();
  if (type == kVtTable) {
    a.Table = m.ObjectIs<tTable>(a.Handle);
    if (a.Table != nullptr) a.Record = a.Table->Record();
  } else {
    a.Record = m.ObjectIs<tIARecord>(a.Handle);
  }
  // A change image of a row stands for its record whatever its type byte.
  if (a.Record == nullptr && a.Table == nullptr) {
    if (auto* image = m.ObjectIs<tSimTable>(a.Handle)) {
      a.Record = image->Record();
      a.ImageOf = dynamic_cast<tTable*>(image->Master());
    }
  }
  if (a.Record == nullptr)
    m.SetError(kPeEmptyObject, "Неверный параметр (таблица, инт. запись)");
  // A caret splits a name just for a TTabSelect1; for another table or a bare record the whole
  // text, caret included, is looked up as an ordinary field name.
  const size_t caret = ref.ByName ? ref.Name.find('^') : std::string::npos;
  auto* selection = caret != std::string::npos ? dynamic_cast<TTabSelect1*>(a.Table) : nullptr;
  if (ref.ByName) a.Name = ref.Name;
  if (selection != nullptr) {
    // A field of a related table: its sub-schema's name, then the field.
    dbase3_SubName = ref.Name.substr(0, std::min<size_t>(caret, 8));
    FieldRef related;
    // For "SUB^NAME" the caret is at 3: "SUB" has gone into the global dbase3_SubName, cut to 8
    // characters, and "NAME" is passed here. The global has to be set before this call. The number
    // that comes back is then checked against the record like any other.
    related.Number = selection->GetFieldFN(ref.Name.substr(caret + 1));
    a.Field = FieldOf(m, a.Record, related);
    return;
  }
  a.Field = FieldOf(m, a.Record, ref);
}

// Steps 3 and 4: the variable must hold the field's value.
void BindVariable(TProcLang& m, FieldArg& a) {
  const DataType type = a.Type = a.Record->FieldType(a.Field);
  const uint16_t length = a.Length = a.Record->FieldLen(a.Field);
  const uint16_t size = m.ValueSize(a.Var.Type);
  // The variable may be larger than the field but not smaller: a 4-byte variable takes a 2-byte
  // field, not the reverse. Binary fields fit no variable, and memo fields fit just a memo
  // variable, whatever the sizes.
  bool fits = size >= length;
  if (type == indBinary) fits = false;
  if (type == indMemo) fits = a.Var.Type == kVtMemo;
  if (!fits) m.SetError(kPeTypeMismatch, "");
  a.Address = m.DataAt(a.Var.Offset, size);
  // A module string begins with its length byte. Address points past it, so the text functions
  // reach the length as Address[-1].
  if (type == indASCII || type == indCode) ++a.Address;
}

FieldArg PopFieldArg(TProcLang& m) {
  FieldArg a;
  // The variable is on top, then the field reference, then the object. Binding comes last, since
  // it needs the record and field number that DecodeField finds.
  a.Var = m.PopVar();
  DecodeField(m, a, PopFieldRef(m));
  BindVariable(m, a);
  return a;
}

// The check of the schema's secret fields before a table's value is read,
// made once per table and field for the machine: a handle never names
// another object, and a refusal is never remembered.
void CheckRead(TProcLang& m, const FieldArg& a) {
  // An image of a row holds its table's values: it is checked as the table.
  tTable* table = a.Table != nullptr ? a.Table : a.ImageOf;
  if (table == nullptr) return;
  // The handle takes the upper bits and the field the lower 16: handle 5 with field 3 gives
  // 327683. No two pairs can share a key.
  const uint64_t key = (static_cast<uint64_t>(a.Handle) << 16) | static_cast<uint16_t>(a.Field);
  if (m.ReadableFields.count(key) != 0) return;
  const std::string field = a.Name.empty() ? a.Record->FieldName(a.Field) : a.Name;
  // For a name without a caret find gives npos, and npos + 1 wraps to 0, so the whole name is
  // passed; otherwise just the part after the caret.
  CheckSecretField(mdbapi::SchemaOf(table), mdbapi::GetName(table),
                   field.substr(field.find('^') + 1));
  m.ReadableFields.insert(key);
}

std::string TrimRight(std::string text) {
  // A text of nothing but spaces has no last character to keep and becomes empty.
  const size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

void NoteNoRecordLocks(TProcLang& m) {
  // The flag lives in the machine, so a module that locks records in a loop leaves one line in the
  // log. A machine that is not a TAppProc is logged with an empty module name.
  if (m.RecordLocksNoted) return;
  m.RecordLocksNoted = true;
  auto* app = dynamic_cast<TAppProc*>(&m);
  LogMessage(Format(_SNoRecordLocks, app != nullptr ? app->ModuleName().c_str() : ""));
}

}  // namespace

tIARecord* ModuleRecordOf(TObject* object) {
  // A table or a change image stands for the record it holds; a plain record is taken as it is.
  // Other objects, and null, give null, which callers must test.
  if (auto* table = dynamic_cast<tTable*>(object)) return table->Record();
  if (auto* image = dynamic_cast<tSimTable*>(object)) return image->Record();
  return dynamic_cast<tIARecord*>(object);
}

void ProcdbOpen(TProcLang& m) {
  const std::string name = PopName(m);
  // Until Open has succeeded the unique_ptr owns the connection and destroys it if a call throws.
  // It is released just when the machine takes it over.
  auto connection = std::make_unique<TMeridDB_Connection>();
  connection->SetDBDName(name);
  connection->SetMainDatabase(false);
  connection->Open();
  m.Push<uint32_t>(m.AddObject(connection.release(), true));
}

void ProcdbClose(TProcLang& m) {
  const TVarRef var = m.PopVar();
  uint8_t* slot = m.DataAt(var.Offset, 4);
  // The handle is copied bytewise because the variable need not be aligned in the module's data.
  uint32_t handle;
  std::memcpy(&handle, slot, 4);
  m.FreeHandle(handle);
  // The variable is zeroed so that the module does not go on using the handle just freed.
  std::memset(slot, 0, 4);
}

void FuncGetTable(TProcLang& m) {
  const std::string name = PopName(m);
  auto* connection = m.ObjectAs<TMeridDB_Connection>(m.Pop<uint32_t>());
  if (connection == nullptr || connection->DBMS() == nullptr)
    m.SetError(kPeEmptyObject, "Неверный параметр (БД)");
  tTable* table = nullptr;
  // The schema is asked first, so an unknown name ends in the module's own error without an
  // attempt to open the table.
  if (connection->DBMS()->Schema()->FindSubSchemaAddr(name) != nullptr)
    table = connection->DBMS()->GetSubNotVirtTable(name);
  if (table == nullptr) m.SetError(kPeEmptyObject, "Не смогли открыть таблицу");
  m.Push<uint32_t>(m.AddObject(table, true));
}

void FuncFieldFromName(TProcLang& m) {
  FieldArg a;
  FieldRef ref;
  // The stack holds just a string here, without the byte PopFieldRef expects, so the reference is
  // filled by hand. DecodeField then pops the type byte and the handle as usual.
  ref.ByName = true;
  ref.Name = PopName(m);
  DecodeField(m, a, ref);
  m.Push<uint16_t>(static_cast<uint16_t>(a.Field));
}

void ProcGetField(TProcLang& m) {
  FieldArg a = PopFieldArg(m);
  CheckRead(m, a);
  const DataType type = a.Type;
  const uint16_t length = a.Length;
  if (type == indMemo) {
    // Modules read a memo through the text itself: no address of ours may
    // reach them, so its text is copied as a string.
    m.SetError(kPeTypeMismatch, "");
  }
  if (type == indASCII) {
    const char* text = a.Record->GetFieldAddr(a.Field);
    // A text that fills its field has no closing zero, so the search stops at the field's length.
    // The cap of 255 is what one length byte can hold: "ABC" in a field of 10 gives a length of 3.
    const size_t n = std::min<size_t>(strnlen(text, length), 255);
    std::memcpy(a.Address, text, n);
    a.Address[-1] = static_cast<uint8_t>(n);
    return;
  }
  a.Record->GetField(a.Field, a.Address);
  // A code has no terminator to look for, so its length byte is set to the field's full length.
  if (type == indCode) a.Address[-1] = static_cast<uint8_t>(std::min<uint16_t>(length, 255));
}

void ProcSetField(TProcLang& m) {
  FieldArg a = PopFieldArg(m);
  const DataType type = a.Type;
  if (type == indASCII) {
    // The whole text, zero-terminated, even at 255 characters.
    std::string text(reinterpret_cast<const char*>(a.Address), a.Address[-1]);
    // The buffer is at least as long as the field, so SetField does not read beyond it: "ABC" for
    // a field of 10 becomes 10 bytes, the rest zeros. A text of 255 characters makes 256 bytes,
    // closing zero included.
    text.resize(std::max<size_t>(text.size() + 1, a.Record->FieldLen(a.Field)), '\0');
    a.Record->SetField(a.Field, text.data());
    return;
  }
  if (type == indMemo) m.SetError(kPeTypeMismatch, "");
  a.Record->SetField(a.Field, a.Address);
}

void ProcFieldToStr(TProcLang& m) {
  FieldArg a;
  a.Var = m.PopVar();
  DecodeField(m, a, PopFieldRef(m));
  // BindVariable is not used here: the value is formatted as text whatever the field's type, so
  // the variable's size does not have to match the field, but it must be a string.
  if (a.Var.Type != kVtString) m.SetError(kPeTypeMismatch, "");
  CheckRead(m, a);
  m.SetVarStr(a.Var.Offset, TrimRight(a.Record->FieldToStr(a.Field)));
}

void ProcItemGet(TProcLang& m) {
  const int32_t n = m.Pop<int32_t>();
  PopTable(m)->ItemGet(n);
}

void FuncItemNum(TProcLang& m) { m.Push<int32_t>(PopTable(m)->tItemNum()); }

void FuncGetPos(TProcLang& m) { m.Push<int32_t>(PopTable(m)->tGetPos()); }

void ProcGoToNum(TProcLang& m) {
  const int32_t n = m.Pop<int32_t>();
  PopTable(m)->tGotoNum(n);
}

void ProcItemScan(TProcLang& m) { PopTable(m)->ItemScan(); }

namespace {
// The engine table behind a module's table; error 12 for any other table.
TAKsTable* PopKsTable(TProcLang& m) {
  auto* table = dynamic_cast<TAKsTable*>(PopTable(m));
  if (table == nullptr) m.SetError(kPeNoCapability, "");
  return table;
}
}  // namespace

void ProcRecovery(TProcLang& m) { PopKsTable(m)->KeyRecovery(); }

void FuncConvPosToFiz(TProcLang& m) { m.Push<int32_t>(PopKsTable(m)->ConvPosToFiz()); }

void FuncConvFizToPoz(TProcLang& m) {
  const int32_t number = m.Pop<int32_t>();
  m.Push<int32_t>(PopKsTable(m)->ConvFizToPoz(number));
}

void FuncAbsDeleteRec(TProcLang& m) {
  const int32_t number = m.Pop<int32_t>();
  auto* table = dynamic_cast<tTabSelect*>(PopTable(m));
  if (table == nullptr) m.SetError(kPeNoCapability, "");
  table->AbsDeleteRec(number);
  PushBool(m, true);
}

void ProcSendUpdateSignal(TProcLang& m) { PopTable(m)->SendUpdateSignal(); }

void ProcSetDelTotal(TProcLang& m) {
  const bool on = m.Pop<uint8_t>() != 0;
  auto* table = dynamic_cast<TKsTable*>(PopTable(m));
  if (table == nullptr) m.SetError(kPeNoCapability, "");
  table->SetTotalFlag(on);
}

void ProcSetUpDateMode(TProcLang& m) {
  const uint16_t mode = m.Pop<uint16_t>();
  tTable* table = PopTable(m);
  // The range is tested before the cast, so no number outside the enumeration reaches
  // SetUpdateMode.
  if (mode > udmNone) m.SetError(kPeBadParams, "");
  table->SetUpdateMode(static_cast<tUpdateMode>(mode));
}

void ProcTouch(TProcLang& m) { PopKsTable(m)->Touch(); }

void FuncMakeVirtual(TProcLang& m) {
  auto* table = dynamic_cast<tStrSubdTable*>(PopTable(m));
  if (table == nullptr) m.SetError(kPeNoCapability, "");
  uint16_t rowsPerBlock = 0;
  uint16_t blocks = 0;
  // Optimize fills rowsPerBlock and blocks and tells whether it found a layout. If not, the table
  // is left as it was and the module gets False. BuildVirtual takes the two numbers in the
  // opposite order.
  const bool sized = tStrSubdTable::Optimize(table->ViewRowLength(), table->tItemNum(), false,
                                             rowsPerBlock, blocks);
  if (sized) table->BuildVirtual(blocks, rowsPerBlock);
  PushBool(m, sized);
}

void FuncMakeNotVirtual(TProcLang& m) {
  auto* table = dynamic_cast<tStrSubdTable*>(PopTable(m));
  if (table == nullptr) m.SetError(kPeNoCapability, "");
  table->ClearVirtual();
  PushBool(m, true);
}

void FuncIsTBDTable(TProcLang& m) {
  auto* table = m.ObjectAs<tTable>(m.Pop<uint32_t>());
  // A null table is answered with False here, not with an error as in the functions that use
  // PopTable.
  PushBool(m, table != nullptr && IsTBDTable(mdbapi::DescrOf(table)));
}

void ProcSetSpec(TProcLang& m) {
  const int32_t bits = m.Pop<int32_t>();
  const auto [record, n] = PopSpecField(m);
  // New bits are added to those already set: 1 with 4 gives 5. Taking bits away is possible just
  // through ProcClearSpec, which drops them all.
  record->SetSpecific(n, record->FieldSpecific(n) | bits);
}

void FuncGetSpec(TProcLang& m) {
  const auto [record, n] = PopSpecField(m);
  m.Push<int32_t>(record->FieldSpecific(n));
}

void ProcClearSpec(TProcLang& m) {
  const auto [record, n] = PopSpecField(m);
  record->SetSpecific(n, 0);
}

void FuncGetFromKey(TProcLang& m) {
  FieldArg a = PopFieldArg(m);
  if (a.Table == nullptr) m.SetError(kPeEmptyObject, "Неверный параметр (таблица)");
  const DataType type = a.Record->FieldType(a.Field);
  // The engine compares the field's stored bytes: a text is zero-filled.
  std::string key(std::max<size_t>(a.Record->FieldLen(a.Field), 1), '\0');
  // A text gives as many bytes as its length byte says, other types the size of the variable, both
  // capped at the field's length. "ABC" for a field of 10 is followed by seven zeros.
  std::memcpy(key.data(), a.Address,
              type == indASCII ? std::min<size_t>(a.Address[-1], key.size())
                               : std::min<size_t>(m.ValueSize(a.Var.Type), key.size()));
  // Fields with flag 0x4000 are searched by the table's own GetFromKey. For the others the row is
  // found by a selection below.
  if ((mdbapi::FieldFlag(a.Table, a.Field) & 0x4000) != 0) {
    m.Push<int32_t>(a.Table->GetFromKey(a.Field, key.data()));
    return;
  }
  auto* selection = dynamic_cast<tTabSelect*>(a.Table);
  if (selection == nullptr) m.SetError(kPeNoCapability, "");
  // The search runs on a copy, so the module's own selection keeps its rows. The deleter frees the
  // copy on each way out, including an exception.
  std::unique_ptr<TTabSelect1, void (*)(TTabSelect1*)> copy(
      selection->CopyTable(), [](TTabSelect1* t) { FreeObject(t); });
  if (copy == nullptr) m.SetError(kPeNoCapability, "");
  copy->KeySelect(opAnd, ftEqual, a.Record->FieldName(a.Field), key.data());
  // No matching row gives -1, and the module's table stays on its current row.
  if (copy->tItemNum() == 0) {
    m.Push<int32_t>(-1);
    return;
  }
  copy->tGotoNum(1);
  // Positions in the copy mean nothing in the module's table, so the first match is carried over
  // by its physical number, which is also the result.
  const int32_t physical = copy->ConvPosToFiz();
  selection->phItemGet(physical);
  m.Push<int32_t>(physical);
}

namespace {

// The key argument's field and value: a text's value zero-terminated, the
// others as stored, at least as long as the field.
struct KeyArg {
  TTabSelect1* Table = nullptr;
  uint8_t Operation = 0;
  // Means a Select for key selection and a Range for ranges. PopKeyArg does not check it, so
  // callers test it against the last value of their enumeration before the cast.
  uint8_t Kind = 0;
  std::string Name;
  std::string Value;
  // Filled just for ranges; otherwise it stays empty.
  std::string Second;
};

std::string KeyValue(TProcLang& m, TTabSelect1* table, const std::string& name, TVarRef var) {
  int16_t field = 0;
  if (!name.empty()) {
    field = table->Record()->FieldFromName(name);
    if (field <= 0) m.SetError(kPeNoField, "");
  }
  // An empty name stands for no field: the value is then treated as a 4-byte integer.
  const uint16_t length = field > 0 ? table->Record()->FieldLen(field) : 4;
  const DataType type = field > 0 ? table->Record()->FieldType(field) : indLongInt;
  const uint16_t size = m.ValueSize(var.Type);
  if (size < length && !(field == 0 && size > 3)) m.SetError(kPeTypeMismatch, "");
  const uint8_t* value = m.DataAt(var.Offset, size);
  // The buffer is zero-filled and one byte longer than the field, with a minimum of 5 bytes. "ABC"
  // for a field of 10 gives 11 bytes: the text and eight zeros, so it is terminated even when it
  // fills the field.
  std::string key(std::max<size_t>(length, 4) + 1, '\0');
  if (type == indASCII || type == indCode) {
    std::memcpy(key.data(), value + 1, std::min<size_t>(value[0], length));
  } else {
    std::memcpy(key.data(), value, std::min<size_t>(size, key.size()));
  }
  return key;
}

KeyArg PopKeyArg(TProcLang& m, bool range) {
  // The module pushes table, operation, kind, name, first value and, for a range, the second
  // value; they are popped in reverse. The variables are kept as references until the table is
  // known, since the field decides how their bytes are read.
  const TVarRef second = range ? m.PopVar() : TVarRef{};
  const TVarRef first = m.PopVar();
  KeyArg k;
  k.Name = PopName(m);
  k.Kind = m.Pop<uint8_t>();
  k.Operation = m.Pop<uint8_t>();
  k.Table = Selection(m, PopTable(m), kTfKeySelect);
  k.Value = KeyValue(m, k.Table, k.Name, first);
  if (range) k.Second = KeyValue(m, k.Table, k.Name, second);
  return k;
}

// Just the low three bits choose the operation: 9 is taken as 1.
lOperation OperationOf(uint8_t operation) { return static_cast<lOperation>(operation & 7); }

void KeySelect(TProcLang& m, const KeyArg& k, TTabSelect1* table) {
  // ftWildCase is the last kind accepted; the test must come before the cast to Select.
  if (k.Kind > ftWildCase) m.SetError(kPeBadParams, "");
  table->KeySelect(OperationOf(k.Operation), static_cast<Select>(k.Kind), k.Name, k.Value.data());
}

TTabSelect1* CopyOf(TProcLang& m, TTabSelect1* table) {
  TTabSelect1* copy = table->CopyTable();
  if (copy == nullptr) m.SetError(kPeNoCapability, "");
  return copy;
}

}  // namespace

void FuncKeySelect(TProcLang& m) {
  KeyArg k = PopKeyArg(m, false);
  KeySelect(m, k, k.Table);
  PushBool(m, true);
}

void FuncNewKeySelect(TProcLang& m) {
  KeyArg k = PopKeyArg(m, false);
  TTabSelect1* copy = CopyOf(m, k.Table);
  // The copy is registered before the selection runs, so if that raises an error the machine
  // already holds the copy and it is not lost.
  const uint32_t handle = m.AddObject(copy, true);
  KeySelect(m, k, copy);
  m.Push<uint32_t>(handle);
}

void FuncKeyRange(TProcLang& m) {
  KeyArg k = PopKeyArg(m, true);
  // Kinds up to ftOutWard are valid ranges, a different limit from the one for key selection.
  if (k.Kind > ftOutWard) m.SetError(kPeBadParams, "");
  k.Table->KeyRange(OperationOf(k.Operation), static_cast<Range>(k.Kind), k.Name, k.Value.data(),
                    k.Second.data());
  PushBool(m, true);
}

void FuncTableComplement(TProcLang& m) {
  TTabSelect1* table = Selection(m, PopTable(m), kTfKeySelect);
  table->Complement();
  PushBool(m, true);
}

void FuncDoubleTable(TProcLang& m) {
  auto* table = dynamic_cast<TTabSelect1*>(PopTable(m));
  if (table == nullptr) m.SetError(kPeNoCapability, "");
  m.Push<uint32_t>(m.AddObject(CopyOf(m, table), true));
}

void FuncSortTable(TProcLang& m) {
  const uint8_t count = m.Pop<uint8_t>();
  // Counts the tagged arguments: one table and two for each sort field, so it must be odd. A count
  // of 5 means two fields, and 5 / 2 gives the two rounds of the loop. A count of 1 names no
  // field.
  if (count % 2 == 0) m.SetError(kPeBadParams, "");
  struct SortField {
    std::string Name;
    bool Descending;
  };
  std::vector<SortField> fields;
  for (int i = 0; i < count / 2; ++i) {
    // Each value has its type byte above it. The direction was pushed after the field's name, so
    // it comes off first.
    if (m.Pop<uint8_t>() != kVtBoolean) m.SetError(kPeBadParams, "");
    const bool descending = m.Pop<uint8_t>() != 0;
    if (m.Pop<uint8_t>() != kVtString) m.SetError(kPeBadParams, "");
    fields.push_back({PopName(m), descending});
  }
  if (m.Pop<uint8_t>() != kVtTable) m.SetError(kPeBadParams, "");
  TTabSelect1* table = Selection(m, PopTable(m), kTfSort);
  // The old order is dropped first, so the fields set below are not added to those of an earlier
  // sort.
  table->UnSort();
  // Popped last first: the first pushed field sorts first.
  for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
    table->SetSortField(it->Name, it->Descending ? stDescend : stAscend);
  }
  table->Sort();
}

void FuncCodeSelect(TProcLang& m) {
  const TVarRef var = m.PopVar();
  const uint8_t mode = m.Pop<uint8_t>();
  const uint8_t operation = m.Pop<uint8_t>();
  tTable* table = PopTable(m);
  auto* codes = dynamic_cast<tCode*>(table);
  if (codes == nullptr || table->WhatData() != kDataCodifier) m.SetError(kPeNoCapability, "");
  // With mode 0 nothing is selected: the arguments are popped, the table is checked and the answer
  // is True.
  if (mode != 0) {
    const uint8_t* code = m.DataAt(var.Offset, m.ValueSize(var.Type));
    const bool text = var.Type == kVtString;
    const size_t length = text ? code[0] : m.ValueSize(var.Type);
    // An empty text calls KeyRecovery instead of a search for an empty code.
    if (length == 0) {
      codes->KeyRecovery();
    } else {
      // The code is padded with zeros to the table's code length and one byte more, so a short
      // code does not make Subordinate read past the buffer.
      std::string value(std::max<size_t>(length, codes->CodeLength()) + 1, '\0');
      std::memcpy(value.data(), text ? code + 1 : code, length);
      codes->Subordinate(OperationOf(operation), mode & 7,
                         reinterpret_cast<const uint8_t*>(value.data()));
    }
  }
  PushBool(m, true);
}

void FuncNewKeyRange(TProcLang& m) {
  KeyArg k = PopKeyArg(m, true);
  // Tested before the copy is made, so a bad kind creates no table.
  if (k.Kind > ftOutWard) m.SetError(kPeBadParams, "");
  TTabSelect1* copy = CopyOf(m, k.Table);
  const uint32_t handle = m.AddObject(copy, true);
  copy->KeyRange(OperationOf(k.Operation), static_cast<Range>(k.Kind), k.Name, k.Value.data(),
                 k.Second.data());
  m.Push<uint32_t>(handle);
}

void FuncGetKeyList(TProcLang& m) {
  const std::string name = PopName(m);
  TTabSelect1* table = Selection(m, PopTable(m), kTfKeyList);
  TAKsTable* list = table->KeyList(name);
  // KeyList answers null for a name it cannot list, which the module sees as an unknown field.
  if (list == nullptr) m.SetError(kPeNoField, "");
  m.Push<uint32_t>(m.AddObject(list, true));
}

namespace {

void KeyFromList(TProcLang& m, bool copy) {
  // The list is on top of the stack and the table at the bottom. A list of the wrong class is
  // reported later, after the remaining arguments have been popped.
  auto* list = dynamic_cast<TAKsTable*>(PopTable(m));
  const std::string name = PopName(m);
  const uint8_t operation = m.Pop<uint8_t>();
  TTabSelect1* table = Selection(m, PopTable(m), kTfFromKeyList);
  if (list == nullptr) m.SetError(kPeBadParams, "");
  if (table->Record()->FieldFromName(name) <= 0) m.SetError(kPeNoField, "");
  // Both forms share this code: the copy is registered before KeyFromList may fail, while the
  // in-place form needs no handle and answers True.
  TTabSelect1* target = copy ? CopyOf(m, table) : table;
  const uint32_t handle = copy ? m.AddObject(target, true) : 0;
  target->KeyFromList(OperationOf(operation), name, list);
  if (copy) {
    m.Push<uint32_t>(handle);
  } else {
    PushBool(m, true);
  }
}

void Transfer(TProcLang& m, bool copy) {
  // The target lies on top, then its field, the source's field, the operation and the source
  // table. The two names must not be swapped: field is looked up in from, related in to.
  auto* to = dynamic_cast<TTabSelect1*>(PopTable(m));
  const std::string related = PopName(m);
  const std::string field = PopName(m);
  const uint8_t operation = m.Pop<uint8_t>();
  auto* from = dynamic_cast<TTabSelect1*>(PopTable(m));
  if (to == nullptr || from == nullptr) m.SetError(kPeNoCapability, "");
  if (from->Record()->FieldFromName(field) <= 0 || to->Record()->FieldFromName(related) <= 0)
    m.SetError(kPeNoField, "");
  if (!copy) {
    to->TransferPrim(OperationOf(operation), field, related, from);
    PushBool(m, true);
    return;
  }
  TTabSelect1* result = to->NewTransferPrim(OperationOf(operation), field, related, from);
  // When no new table is made the module gets handle 0, not an error, and has to test it.
  m.Push<uint32_t>(result != nullptr ? m.AddObject(result, true) : 0);
}

}  // namespace

void FuncKeyFromList(TProcLang& m) { KeyFromList(m, false); }
void FuncNewKeyFromList(TProcLang& m) { KeyFromList(m, true); }
void FuncTransfer(TProcLang& m) { Transfer(m, false); }
void FuncNewTransfer(TProcLang& m) { Transfer(m, true); }

void ProcListItemGet(TProcLang& m) {
  const TVarRef var = m.PopVar();
  const int32_t n = m.Pop<int32_t>();
  tTable* list = PopTable(m);
  // Rows count from 1, so an empty list refuses any number.
  if (n < 1 || n > list->tItemNum()) m.SetError(kPeBadParams, "");
  list->ItemGet(n);
  // The argument is put together by hand, since a list's value is its first field and the module
  // names none. BindVariable then makes the same checks as for a field read by the module.
  FieldArg a;
  a.Table = list;
  a.Record = list->Record();
  a.Field = 1;
  a.Var = var;
  BindVariable(m, a);
  if (a.Record->FieldType(1) == indASCII) {
    const char* text = a.Record->GetFieldAddr(1);
    const size_t length = std::min<size_t>(strnlen(text, a.Record->FieldLen(1)), 255);
    std::memcpy(a.Address, text, length);
    a.Address[-1] = static_cast<uint8_t>(length);
    return;
  }
  a.Record->GetField(1, a.Address);
}

void ProcCreateRec(TProcLang& m) {
  const std::string second = PopName(m);
  const std::string name = PopName(m);
  const uint16_t count = m.Pop<uint16_t>();
  const TVarRef var = m.PopVar();
  // The handle goes into the module's variable and not onto the stack; its four bytes are
  // overwritten without freeing a handle already there.
  uint8_t* slot = m.DataAt(var.Offset, 4);
  const uint32_t handle =
      m.AddObject(new tMemRecord(static_cast<int16_t>(count), name, second), true);
  std::memcpy(slot, &handle, 4);
}

namespace {
// 111 (B length, Str stored as ASCII) and 174 (W length, types as given):
// P record, B type, the length, S name, S second, S third → Z.
void AddRecordField(TProcLang& m, bool mapStr) {
  const std::string third = PopName(m);
  const std::string second = PopName(m);
  std::string name = PopName(m);
  // The width of the length differs between the two functions: one byte allows fields up to 255, a
  // word up to 65535. Popping the wrong width would misread the type and the handle below.
  const uint16_t length = mapStr ? m.Pop<uint8_t>() : m.Pop<uint16_t>();
  uint8_t type = m.Pop<uint8_t>();
  auto* record = m.ObjectAs<tRecord>(m.Pop<uint32_t>());
  if (record == nullptr) m.SetError(kPeEmptyObject, "Неверный параметр (инт. запись)");
  if (mapStr && type == indStr) type = indASCII;
  // A name that is empty or all spaces is replaced by a numbered one: in a record that has two
  // fields the new field becomes "поле3".
  if (name.find_first_not_of(' ') == std::string::npos)
    name = "поле" + std::to_string(record->FieldNum() + 1);
  record->AddField(type, length, name, second, third);
  PushBool(m, true);
}
}  // namespace

void ProcAddField(TProcLang& m) { AddRecordField(m, true); }

void ProcAddBigField(TProcLang& m) { AddRecordField(m, false); }

void ProcSetData(TProcLang& m) {
  auto* record = m.ObjectAs<tMemRecord>(m.Pop<uint32_t>());
  if (record == nullptr) m.SetError(kPeEmptyObject, "Неверный параметр (инт. запись)");
  record->AllocateRecord();
  PushBool(m, true);
}

void FuncNewTableBoolean(TProcLang& m) {
  tTable* b = PopTable(m);
  tTable* a = PopTable(m);
  const uint8_t operation = m.Pop<uint8_t>();
  auto* left = dynamic_cast<TTabSelect1*>(a);
  auto* right = dynamic_cast<TAKsTable*>(b);
  // Both tables must have the same name, since combining row sets makes sense just within one
  // table.
  if (left == nullptr || right == nullptr || mdbapi::GetName(a) != mdbapi::GetName(b))
    m.SetError(kPeNoCapability, "");
  TTabSelect1* copy = CopyOf(m, left);
  const uint32_t handle = m.AddObject(copy, true);
  // The second operand is read from the right table; the result goes into the copy, so the
  // module's left table is unchanged.
  copy->LogicOper(OperationOf(operation), right);
  m.Push<uint32_t>(handle);
}

void ProcTableBoolean(TProcLang& m) {
  tTable* b = PopTable(m);
  tTable* a = PopTable(m);
  const uint8_t operation = m.Pop<uint8_t>();
  auto* left = dynamic_cast<TTabSelect1*>(a);
  auto* right = dynamic_cast<TAKsTable*>(b);
  if (left == nullptr || right == nullptr ||
      mdbapi::GetName(a) != mdbapi::GetName(b)) {
    m.SetError(kPeNoCapability, "");
  }
  // The result replaces the left table's selection, and nothing is pushed.
  left->LogicOper(OperationOf(operation), right);
}

void ProcSetTransTimeOut(TProcLang& m) { SetTransTimeOut(m.Pop<uint16_t>()); }

void FuncClearTrans(TProcLang& m) {
  ClearTrans();
  PushBool(m, true);
}

void FuncAddTransTab(TProcLang& m) {
  AddTransTab(PopTable(m));
  PushBool(m, true);
}

void FuncAddTransSub(TProcLang& m) {
  AddTransSub(PopName(m));
  PushBool(m, true);
}

void FuncStartTrans(TProcLang& m) {
  const TVarRef var = m.PopVar();
  // The variable is resolved first, so if it is rejected no transaction has been started.
  uint8_t* slot = m.DataAt(var.Offset, 2);
  int16_t level = 0;
  StartTransaction(level);
  // The module keeps this level and hands it back to the finish or roll-back function.
  std::memcpy(slot, &level, 2);
  PushBool(m, true);
}

void FuncFinishTrans(TProcLang& m) {
  const bool signal = m.Pop<uint8_t>() != 0;
  // The level is popped as an unsigned word and turned back into the signed value that
  // StartTransaction gave.
  Commit(static_cast<int16_t>(m.Pop<uint16_t>()), signal);
  PushBool(m, true);
}

void FuncRollBackTrans(TProcLang& m) {
  RollBack(static_cast<int16_t>(m.Pop<uint16_t>()));
  PushBool(m, true);
}

void FuncHoldRec(TProcLang& m) {
  // Nothing is locked, but the row number and the handle must still be popped, or the next
  // function would take them for its own arguments. The module is told True and goes on.
  m.Pop<int32_t>();
  m.Pop<uint32_t>();
  NoteNoRecordLocks(m);
  PushBool(m, true);
}
void FuncHoldReadRec(TProcLang& m) { FuncHoldRec(m); }
// Pops just the table's handle: the forms for a whole table carry no row number.
void FuncHoldAll(TProcLang& m) {
  m.Pop<uint32_t>();
  NoteNoRecordLocks(m);
  PushBool(m, true);
}
void FuncReleaseRec(TProcLang& m) { FuncHoldRec(m); }
void FuncReleaseAll(TProcLang& m) { FuncHoldAll(m); }

void FuncFieldNum(TProcLang& m) {
  auto* table = m.ObjectAs<tTable>(m.Pop<uint32_t>());
  if (table == nullptr) m.SetError(kPeBadParams, "");
  m.Push<uint16_t>(static_cast<uint16_t>(table->Record()->FieldNum()));
}

void FuncDistinct(TProcLang& m) {
  static const char kLongintOperand[] = "Операнд должен быть типа Longint";
  static const char kStringOperand[] = "Операнд должен быть типа String";
  int count = m.Pop<uint8_t>();
  auto popLong = [&]() {
    if (m.Pop<uint8_t>() != kVtLongInt) m.SetError(kPeBadParams, kLongintOperand);
    return m.Pop<int32_t>();
  };
  int32_t values[2] = {0, 0};
  // Looks at the next type byte without popping it. A Longint here means the two optional values
  // are present; a string is already a field name.
  if (m.PeekRaw(1)[0] == kVtLongInt) {
    // With the two values at least six pairs are needed: table, operation, type, one name and the
    // values. A count of 7 becomes 5 after they are taken off, which leaves two field names.
    if (count < 6) m.SetError(kPeBadParams, kLongintOperand);
    values[1] = popLong();
    values[0] = popLong();
    count -= 2;
  }
  // The table, the operation and the request type take three pairs.
  const int fieldCount = count - 3;
  if (fieldCount < 1) m.SetError(kPeBadParams, kStringOperand);
  std::vector<std::string> names;
  for (int i = 0; i < fieldCount; ++i) {
    if (m.Pop<uint8_t>() != kVtString) m.SetError(kPeBadParams, kStringOperand);
    names.push_back(PopName(m));
  }
  const int32_t type = popLong();
  const int32_t operation = popLong();
  if (m.Pop<uint8_t>() != kVtTable) m.SetError(kPeBadParams, "Операнд должен быть типа pTable");
  auto* table = dynamic_cast<TAKsTable*>(PopTable(m));
  if (table == nullptr) m.SetError(kPeNoCapability, "");
  // Listed from the last pushed field to the first, as they were popped.
  std::vector<int16_t> fields;
  for (const std::string& name : names) {
    const int n = mdbapi::FieldNum(table, name);
    if (n <= 0) m.SetError(kPeNoField, "");
    fields.push_back(static_cast<int16_t>(n));
  }
  // The relation is built from the table's present rows and freed on each way out. It must be
  // taken before KeyRecovery below changes the selection.
  std::unique_ptr<tMAB, void (*)(tMAB*)> relation(mdbapi::DBTableToRel(table),
                                                   [](tMAB* r) { FreeObject(r); });
  // gSelect works on the relation it is given. The two values are passed even when the module gave
  // none; both are then 0.
  trMAB* result = mdbapi::gSelect(relation.get(), static_cast<lOperation>(operation & 0xFF),
                                  static_cast<RequestType>(type & 0xFF),
                                  static_cast<int16_t>(fields.size()), fields.data(), &values[0],
                                  &values[1]);
  table->KeyRecovery();
  // The relation's rows are put back onto the table after KeyRecovery, since the reverse order
  // would undo the result.
  mdbapi::FilterTable(relation.get(), table);
  // The module gets True when gSelect handed back the same relation it was given.
  PushBool(m, result == relation.get());
}
