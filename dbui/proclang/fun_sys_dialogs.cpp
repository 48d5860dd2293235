// The record dialogs: dialog objects over the module's variables or over an
// existing record, shown through the widgets library's record entry form.
#include <algorithm>
#include <cstring>

#include "dblayer/records/mem_record.h"
#include "dbui/proclang/fun_subd.h"
#include "dbui/proclang/proc_dialogs.h"
#include "platform/classes/custom_connection.h"
#include "platform/os/codepage.h"

TProcRecordEntry ProcRecordEntryProc = nullptr;

namespace {

constexpr int32_t kDialogFieldBits = kSpecKey | kSpecEdit;
constexpr int32_t kEditableBits = kSpecInput | kSpecEdit;
constexpr uint16_t kOwnRecordMask = 2;

void RequireEntryForm(TProcLang& m) {
  if (ProcRecordEntryProc == nullptr) m.SetError(kPeNoFunction, "");
}

// A connection handle: 0 or a live connection.
uint32_t PopConnection(TProcLang& m) {
  const uint32_t handle = m.Pop<uint32_t>();
  m.ObjectAs<TCustomConnection>(handle);
  return handle;
}


// One field of ProcNewDialog as the module pushed it.
struct DialogField {
  uint16_t Offset = 0;
  std::string Caption;  // OEM
  DataType Type = indNone;
  std::vector<uint8_t> Low, High, Initial;
};

DialogField PopDialogField(TProcLang& m) {
  DialogField f;
  const uint8_t type = m.Pop<uint8_t>();
  f.Type = type <= kVtCount ? CTA[type] : indNone;
  const uint16_t size = f.Type == indNone ? 0 : LenArray[f.Type];
  // Objects and memos have no value a dialog could edit.
  if (size == 0) m.SetError(kPeBadParams, "");
  auto take = [&m, size](std::vector<uint8_t>& to) {
    const uint8_t* p = m.PopRaw(size);
    to.assign(p, p + size);
  };
  take(f.Initial);
  if (InLimitedSet(f.Type)) {
    take(f.High);
    take(f.Low);
  }
  f.Caption = m.PopStr();
  f.Offset = m.Pop<uint16_t>();
  return f;
}

// The attribute bits of a record's fields, put back when the dialog ends
// (the entry form marks editable fields too).
struct KeptFlags {
  explicit KeptFlags(tIARecord* record) : Record(record) {
    for (int16_t n = 1; n <= record->FieldNum(); ++n) Bits.push_back(record->FieldSpecific(n));
  }
  ~KeptFlags() {
    for (int16_t n = 1; n <= Record->FieldNum(); ++n) Record->SetSpecific(n, Bits[n - 1]);
  }
  tIARecord* Record;
  std::vector<int32_t> Bits;
};

}  // namespace

tIARecord* tSimpleDCB::RecordOf(TProcLang& m) {
  tIARecord* record = ModuleRecordOf(m.ObjectOf(Record));
  if (record == nullptr) m.SetError(7, "Неверный параметр (инт. запись)");
  return record;
}

tDCB::tDCB(uint32_t Connection, std::string Caption, Owned<tMemRecord> Record,
           std::vector<Binding> Bindings)
    : tSimpleDCB(Connection, std::move(Caption), 0, kOwnRecordMask),
      record_(std::move(Record)),
      bindings_(std::move(Bindings)) {}

tDCB::~tDCB() = default;

tIARecord* tDCB::RecordOf(TProcLang& /*m*/) { return record_.get(); }

using Form = tDCB::Form;

void tDCB::Load(TProcLang& m) {
  for (const Binding& b : bindings_) {
    char* value = record_->GetFieldAddr(b.Field);
    if (b.Kind == Form::Value) {
      std::memcpy(value, m.DataAt(b.Offset, b.Size), b.Size);
      continue;
    }
    const uint8_t* text = m.DataAt(b.Offset, 256);
    std::memset(value, 0, b.Size);
    std::memcpy(value, text + 1, std::min<size_t>(text[0], b.Size));
  }
}

void tDCB::Store(TProcLang& m) {
  for (const Binding& b : bindings_) {
    const char* value = record_->GetFieldAddr(b.Field);
    if (b.Kind == Form::Value) {
      std::memcpy(m.DataAt(b.Offset, b.Size), value, b.Size);
      continue;
    }
    uint8_t* text = m.DataAt(b.Offset, 256);
    const size_t longest = std::min<size_t>(b.Size, 255);
    text[0] = static_cast<uint8_t>(b.Kind == Form::Code ? longest : strnlen(value, longest));
    std::memcpy(text + 1, value, text[0]);
  }
}

void ProcNewDialog(TProcLang& m) {
  RequireEntryForm(m);
  const uint8_t count = m.Pop<uint8_t>();
  std::vector<DialogField> fields(count);
  for (size_t i = count; i-- > 0;) fields[i] = PopDialogField(m);
  const std::string title = os::OemToAnsi(m.PopStr());
  const uint32_t connection = PopConnection(m);

  auto record = MakeOwned<tMemRecord>(static_cast<int16_t>(count), title, "");
  std::vector<tDCB::Binding> bindings;
  for (DialogField& f : fields) {
    const std::string caption = os::OemToAnsi(f.Caption);
    const size_t bar = caption.find('|');
    std::string name = bar == std::string::npos ? std::string() : caption.substr(0, bar);
    const std::string label = bar == std::string::npos ? caption : caption.substr(bar + 1);
    const bool code = !name.empty() && name[0] == '*';
    if (code) {
      // A code is kept in a string variable, past its length byte.
      if (f.Type != indStr) m.SetError(kPeBadParams, "");
      name.erase(0, 1);
    }
    const auto n = static_cast<int16_t>(record->FieldNum() + 1);
    // The data set names its columns by field name: an unnamed field gets
    // a name of its own, as the record functions give a blank one.
    if (name.empty()) name = "поле" + std::to_string(n);
    // A string variable is a text field of the record (the data set has no
    // columns of length-prefixed strings): its characters travel.
    // A code keeps the length of its initial value.
    const DataType type = code ? indCode : f.Type == indStr ? indASCII : f.Type;
    const uint16_t length = code                 ? std::max<uint8_t>(f.Initial[0], 1)
                            : f.Type == indDate ? 10
                                                : LenStrArray[f.Type];
    record->AddField(type, length, name, label, "");
    record->SetSpecific(n, code ? kDialogFieldBits | kSpecKeyHidden : kDialogFieldBits);
    if (!f.Low.empty()) record->SetRange(n, f.Low.data(), f.High.data());
    std::memcpy(m.DataAt(f.Offset, static_cast<uint32_t>(f.Initial.size())), f.Initial.data(),
                f.Initial.size());
    const tDCB::Form form = code                ? tDCB::Form::Code
                            : f.Type == indStr ? tDCB::Form::Text
                                               : tDCB::Form::Value;
    bindings.push_back({n, f.Offset, record->IntFieldLen(n), form});
  }
  record->AllocateRecord();
  m.Push<uint32_t>(m.AddObject(
      new tDCB(connection, title, std::move(record), std::move(bindings)), true));
}

void ProcNewRecDialog(TProcLang& m) {
  RequireEntryForm(m);
  const uint16_t mask = m.Pop<uint16_t>();
  const std::string title = os::OemToAnsi(m.PopStr());
  const uint32_t connection = PopConnection(m);
  Owned<tSimpleDCB> dialog(new tSimpleDCB(connection, title, m.Pop<uint32_t>(), mask));
  dialog->RecordOf(m);
  m.Push<uint32_t>(m.AddObject(dialog.release(), true));
}

void FuncExecDialog(TProcLang& m) {
  const uint32_t handle = m.Pop<uint32_t>();
  if (handle == 0) m.SetError(kPeNoDialog, "Неверный параметр (диалог)");
  auto* dialog = m.ObjectAs<tSimpleDCB>(handle);
  RequireEntryForm(m);
  tIARecord* record = dialog->RecordOf(m);
  auto* connection = m.ObjectAs<TCustomConnection>(dialog->Connection);
  const KeptFlags kept(record);
  if (dialog->Mask != kOwnRecordMask) {
    // For the dialog's time the fields of the mask are read-only, the rest
    // editable.
    for (int16_t n = 1; n <= record->FieldNum(); ++n) {
      const int32_t bits = kept.Bits[n - 1];
      record->SetSpecific(n, (bits & dialog->Mask) != 0 ? bits & ~kEditableBits : bits | kSpecEdit);
    }
  }
  dialog->Load(m);
  const bool confirmed = ProcRecordEntryProc(connection, dialog->Caption, record);
  if (confirmed) dialog->Store(m);
  m.Push<uint8_t>(confirmed ? 1 : 0);
}
