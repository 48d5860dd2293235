/*
 * Edits the fields of a parameter record as rows of text and flags, then turns the rows back into
 * a record. The designer copies the given record into a memory dataset, and its add, change,
 * delete and default steps work on that dataset alone. For one add or change it creates a field
 * editor, fills it through SetRow, shows it until the input holds and reads the result through
 * Row. Changes and deletions must also pass CanChangeField, which asks listeners. BuildRecord
 * collects the rows at the end, and the free functions at the bottom run that path for one added
 * parameter.
 */
#include "uiframework/forms/requests/int_record_designer.h"

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/records/mem_record.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/schema_def.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/classes/memory_dataset.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/dbgrids.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/input/enter_value.h"
#include "uiframework/input/data_utils.h"

namespace {

// The columns of the rows, in this order.
constexpr char kName[] = "Имя";
constexpr char kTitle[] = "Описание";
constexpr char kTemplate[] = "Шаблон";
constexpr char kType[] = "Тип";
constexpr char kLength[] = "Длина";
constexpr char kRequired[] = "Обязательный";
constexpr char kAutoSet[] = "Автоустановка";
constexpr char kHidden[] = "Скрытый";
constexpr char kShowKey[] = "Показывать поле ввода ключа";
constexpr char kDefault[] = "Умолчание";
// A default as long as a text parameter may be (the record keeps it whole).
constexpr int kDefaultWidth = 4095;

// For these type codes the row's Length holds the number of decimals, not a width; AddField and
// TemplateChanged both rely on that.
bool IsFloating(int type) { return type >= indSingle && type <= 18; }
// The types whose length the user may enter; TypeChanged enables the size box for them.
bool IsSized(int type) { return type == indASCII || type == indCode || type == indRecordId; }

void ShowError(const std::string& text) {
  MessageBox(os::AnsiToOem(text), kMbKindError | kMbOk);
}

std::string Upper(const std::string& s) { return os::UpperCase1251(s); }

// The whole number the text holds; 0 for none.
int32_t Number(const std::string& text) {
  // The whole text must be a number from 1 to 65535: "12" gives 12, while "12a", "-3", "70000" and
  // an empty text give 0, which CheckInput reports as a missing size.
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  return end != text.c_str() && *end == '\0' && value > 0 && value <= 65535
             ? static_cast<int32_t>(value)
             : 0;
}

}  // namespace

// --- tIntFieldEditor -----------------------------------------------------------

tIntFieldEditor::tIntFieldEditor(TSchemaDef* Schema, const std::string& Caption)
    : schema_(Schema), form_(new TForm) {
  static const TObjectXMLClasses classes{"TForm",     "TLabel",    "TEdit",
                                         "TComboBox", "TCheckBox", "TButton"};
  // The layout has to be loaded first, because the lookups below search the components it creates
  // in the form.
  LoadAllowedComponentFromResource(form_, FormsModule(), kFieldPropertyLayout, classes);
  form_->SetCaption(Caption);
  name_ = FindComponentOfClass<TEdit>(form_, "NameEdit");
  title_ = FindComponentOfClass<TEdit>(form_, "TitleEdit");
  template_ = FindComponentOfClass<TComboBox>(form_, "Template");
  type_ = FindComponentOfClass<TComboBox>(form_, "FieldType");
  size_ = FindComponentOfClass<TEdit>(form_, "Size");
  sizeLabel_ = FindComponentOfClass<TLabel>(form_, "SizeLabel");
  required_ = FindComponentOfClass<TCheckBox>(form_, "RequiredChkBox");
  autoSet_ = FindComponentOfClass<TCheckBox>(form_, "AutoSetChkBox");
  hidden_ = FindComponentOfClass<TCheckBox>(form_, "HiddenChkBox");
  showKey_ = FindComponentOfClass<TCheckBox>(form_, "ShowKeyEditorChkBox");
  // Codes without a name are skipped, so a position in this list is not a type code. Type and code
  // are therefore matched by name, through DataTypeToStr and StrToDataType.
  for (int code = 0; code <= 26; ++code)
    if (!DataTypeToStr(code).empty()) type_->Items()->Add(DataTypeToStr(code));
  // The blank first entry stands for no template and lets the user choose the type freely.
  template_->Items()->Add("");
  if (schema_ != nullptr)
    for (int i = 0; i < schema_->GetFieldsNumber(); ++i)
      template_->Items()->Add(schema_->FindFieldIndex(i)->GetFieldName());
  type_->SetOnChange(TNotifyEvent::Bind<&tIntFieldEditor::TypeChanged>(this));
  template_->SetOnChange(TNotifyEvent::Bind<&tIntFieldEditor::TemplateChanged>(this));
  form_->SetOnShow(TNotifyEvent::Bind<&tIntFieldEditor::FormActivated>(this));
}

tIntFieldEditor::~tIntFieldEditor() { FreeObject(form_); }

// Only fills the controls. Which of them are enabled is settled by TypeChanged or TemplateChanged,
// which AddField calls itself and which otherwise happens when the form is shown.
void tIntFieldEditor::SetRow(const tParamRow& Row) {
  name_->SetText(Row.Name);
  title_->SetText(Row.Title);
  template_->SetItemIndex(template_->Items()->IndexOf(Row.Template));
  type_->SetItemIndex(type_->Items()->IndexOf(Row.Type));
  size_->SetText(std::to_string(Row.Length));
  required_->SetChecked(Row.Required);
  autoSet_->SetChecked(Row.AutoSet);
  hidden_->SetChecked(Row.Hidden);
  showKey_->SetChecked(Row.ShowKeyEditor);
  // The dialog has no control for the default, so it is kept here and handed back unchanged by
  // Row.
  default_ = Row.Default;
}

tParamRow tIntFieldEditor::Row() const {
  tParamRow row;
  row.Name = name_->Text();
  row.Title = title_->Text();
  row.Template = template_->Text();
  row.Type = type_->Text();
  row.Length = Number(size_->Text());
  row.Required = required_->Checked();
  row.AutoSet = autoSet_->Checked();
  row.Hidden = hidden_->Checked();
  row.ShowKeyEditor = showKey_->Checked();
  row.Default = default_;
  return row;
}

// Adapts the size box to the chosen type. Types with a free length, and single and double with
// their decimals, keep the entered size and let it be edited; the others get a fixed size and a
// disabled box.
void tIntFieldEditor::TypeChanged(TObject*) {
  if (type_->Text().empty()) return;
  const int type = StrToDataType(type_->Text());
  if (IsSized(type)) {
    sizeLabel_->SetCaption("&Длина");
    size_->SetEnabled(true);
  } else if (type == indSingle || type == indDouble) {
    sizeLabel_->SetCaption("&Зн.");
    size_->SetEnabled(true);
  } else {
    sizeLabel_->SetCaption("&Длина");
    // A date gets 10, the other fixed types their entry in LenStrArray, so CheckInput does not
    // depend on the user filling a box that is disabled.
    size_->SetText(std::to_string(type == indDate ? 10 : LenStrArray[type]));
    size_->SetEnabled(false);
  }
}

void tIntFieldEditor::TemplateChanged(TObject*) {
  // A disabled template box means that AddField has already settled the presets. Without this
  // exit, showing the form would run the code below again and enable the type that AddField had
  // locked.
  if (!template_->Enabled()) return;
  const std::string name = template_->Text();
  if (name.empty()) {
    type_->SetEnabled(true);
    size_->SetEnabled(true);
    return;
  }
  tpSchemaField* field = schema_ != nullptr ? schema_->FindFieldAddr(name) : nullptr;
  // A name the schema does not know, or a missing schema, leaves the type and size as they are.
  if (field == nullptr) return;
  const int type = field->GetFieldType();
  type_->SetItemIndex(type_->Items()->IndexOf(DataTypeToStr(type)));
  // Has to run before the size is written, since for a fixed type it overwrites the size box with
  // the type's standard length.
  TypeChanged();
  int size = field->GetFieldSize();
  // A real field shows its decimals here: one with 2 decimals puts 2 in the box, whatever its
  // field size is.
  if (IsFloating(type))
    if (auto* real = dynamic_cast<TpSchemaRealField*>(field)) size = real->GetFieldDecimals();
  size_->SetText(std::to_string(size));
  // A template dictates type and size, so both are locked. This comes last because TypeChanged may
  // just have enabled the size box.
  type_->SetEnabled(false);
  size_->SetEnabled(false);
}

// Brings the enabled state in line with the row that SetRow filled in, which ChangeField relies
// on.
void tIntFieldEditor::FormActivated(TObject*) { TemplateChanged(); }

bool tIntFieldEditor::CheckInput() {
  if (name_->Text().empty()) {
    ShowError("Не указано имя поля.");
    return false;
  }
  if (type_->Text().empty()) {
    ShowError("Не указан тип поля.");
    return false;
  }
  if (Number(size_->Text()) == 0) {
    ShowError("Не указан размер поля.");
    return false;
  }
  return true;
}

bool tIntFieldEditor::ShowForm() {
  // The same form is shown again after a failed check, so what the user typed is still there to
  // correct.
  while (form_->ShowModal() == mrOk)
    if (CheckInput()) return true;
  return false;
}

// --- tIntRecordDesigner --------------------------------------------------------

tIntRecordDesigner::tIntRecordDesigner(TCustomConnection* Connection, tIARecord* Record,
                                       const std::string& Caption, TSchemaDef* Schema)
    : connection_(Connection), schema_(Schema), rows_(CreateMemoryDataSet(nullptr)) {
  // The columns have to be defined before the dataset is opened. The number after ftString is the
  // column's width.
  TFieldDefs* defs = rows_->FieldDefs();
  defs->Add(kName, ftString, 10);
  defs->Add(kTitle, ftString, 30);
  defs->Add(kTemplate, ftString, 10);
  defs->Add(kType, ftString, 30);
  defs->Add(kLength, ftInteger);
  defs->Add(kRequired, ftBoolean);
  defs->Add(kAutoSet, ftBoolean);
  defs->Add(kHidden, ftBoolean);
  defs->Add(kShowKey, ftBoolean);
  defs->Add(kDefault, ftString, kDefaultWidth);
  rows_->Open();
  // Record fields are numbered from 1, so the last one is FieldNum itself.
  if (Record != nullptr)
    for (int16_t n = 1; n <= Record->FieldNum(); ++n) AppendRow(RowFromField(Record, n));
  // Appending leaves the cursor on the last row; the designer starts on the first.
  rows_->First();

  static const TObjectXMLClasses classes{"TForm",      "TDBGrid", "TDataSource", "TPanel",
                                         "TSpeedButton", "TLabel", "TEdit",       "TButton",
                                         "TActionList",  "TAction", "TImageList"};
  form_ = new TForm;
  LoadAllowedComponentFromResource(form_, FormsModule(), kIntRecordDesignerLayout, classes);
  form_->SetCaption(Caption);
  grid_ = FindComponentOfClass<TDBGrid>(form_, "DBGridIntRecord");
  source_ = FindComponentOfClass<TDataSource>(form_, "DataSource");
  description_ = FindComponentOfClass<TEdit>(form_, "Edit_Description");
  source_->SetDataSet(rows_);
  // The loop below picks entries by position, 0 for adding and 3 for defaults, so a change of this
  // order has to be matched there.
  const std::pair<const char*, TNotifyEvent> actions[] = {
      {"actAdd", TNotifyEvent::Bind<&tIntRecordDesigner::hnd_Add>(this)},
      {"actDel", TNotifyEvent::Bind<&tIntRecordDesigner::hnd_Del>(this)},
      {"actChange", TNotifyEvent::Bind<&tIntRecordDesigner::hnd_Change>(this)},
      {"actDefaults", TNotifyEvent::Bind<&tIntRecordDesigner::hnd_Defaults>(this)},
  };
  for (const auto& [name, handler] : actions) {
    // The default dialog needs a connection; without one this action gets no handlers, and its
    // button is disabled further down.
    if (handler == actions[3].second && connection_ == nullptr) continue;
    TAction* action = Action(name);
    action->SetOnExecute(handler);
    // Adding is possible with an empty list, while the other actions need a current row.
    if (handler != actions[0].second)
      action->SetOnUpdate(TNotifyEvent::Bind<&tIntRecordDesigner::hnd_UpdateRowActions>(this));
  }
  Action("actChange")->SetShortCut(0x4000 | 0x0D);  // Ctrl+Enter
  // The tool bar's buttons run their actions.
  for (const char* name : {"actAdd", "actDel", "actChange", "actDefaults", "actHelp"}) {
    auto* button = FindComponentOfClass<TSpeedButton>(form_, std::string("btn_") + name);
    TAction* action = Action(name);
    button->SetCaption(action->Caption());
    button->SetOnClick(TNotifyEvent::Bind<&tIntRecordDesigner::hnd_Button>(this));
    // The std::string makes this a comparison of text; two plain char pointers would be compared
    // by address.
    button->SetEnabled(name != std::string("actDefaults") || connection_ != nullptr);
  }
  InstallEventHandler(form_, kEvControlKeyPress,
                      TComEventHandler::Bind<&tIntRecordDesigner::hnd_KeyPress>(this));
  if (Record != nullptr) description_->SetText(Record->DataName());
}

tIntRecordDesigner::~tIntRecordDesigner() {
  // The form goes first, because its data source still refers to the dataset.
  FreeObject(form_);
  FreeObject(rows_);
}

TDataSet* tIntRecordDesigner::DataSet() const { return rows_; }

TAction* tIntRecordDesigner::Action(const std::string& Name) const {
  return FindComponentOfClass<TAction>(form_, Name);
}

bool tIntRecordDesigner::ShowForm() { return form_->ShowModal() == mrOk; }

// Reads the row under the cursor, including values put in after Edit but not yet posted.
// CanChangeField depends on this to show listeners the row as it will be.
tParamRow tIntRecordDesigner::CurrentRow() const {
  tParamRow row;
  row.Name = rows_->FieldByName(kName)->AsString();
  row.Title = rows_->FieldByName(kTitle)->AsString();
  row.Template = rows_->FieldByName(kTemplate)->AsString();
  row.Type = rows_->FieldByName(kType)->AsString();
  row.Length = rows_->FieldByName(kLength)->AsInteger();
  row.Required = rows_->FieldByName(kRequired)->AsBoolean();
  row.AutoSet = rows_->FieldByName(kAutoSet)->AsBoolean();
  row.Hidden = rows_->FieldByName(kHidden)->AsBoolean();
  row.ShowKeyEditor = rows_->FieldByName(kShowKey)->AsBoolean();
  row.Default = rows_->FieldByName(kDefault)->AsString();
  return row;
}

// Writes into the current row, so the caller must have called Append or Edit before and decides
// afterwards between Post and Cancel.
void tIntRecordDesigner::PutRow(const tParamRow& Row) {
  rows_->FieldByName(kName)->SetAsString(Row.Name);
  rows_->FieldByName(kTitle)->SetAsString(Row.Title);
  rows_->FieldByName(kTemplate)->SetAsString(Row.Template);
  rows_->FieldByName(kType)->SetAsString(Row.Type);
  rows_->FieldByName(kLength)->SetAsInteger(Row.Length);
  rows_->FieldByName(kRequired)->SetAsBoolean(Row.Required);
  rows_->FieldByName(kAutoSet)->SetAsBoolean(Row.AutoSet);
  rows_->FieldByName(kHidden)->SetAsBoolean(Row.Hidden);
  rows_->FieldByName(kShowKey)->SetAsBoolean(Row.ShowKeyEditor);
  rows_->FieldByName(kDefault)->SetAsString(Row.Default);
}

void tIntRecordDesigner::AppendRow(const tParamRow& Row) {
  rows_->Append();
  PutRow(Row);
  rows_->Post();
}

// Walks the dataset from first to last row, moving the cursor although the method is const. It
// must not be called between Edit and Post, since it would leave the row being edited.
std::vector<tParamRow> tIntRecordDesigner::Rows() const {
  std::vector<tParamRow> rows;
  // Keeps the grid from following the cursor through the walk.
  rows_->DisableControls();
  TBookmark place = rows_->GetBookmark();
  for (rows_->First(); !rows_->Eof(); rows_->Next()) rows.push_back(CurrentRow());
  // Puts the user back on the row that was current; with no rows there may be no place to return
  // to.
  if (!place.empty() && rows_->BookmarkValid(place)) rows_->GotoBookmark(place);
  rows_->EnableControls();
  return rows;
}

tMemRecord* tIntRecordDesigner::BuildRecord() {
  return BuildParamRecord(Rows(), description_->Text(), schema_);
}

// Compares with every row, the current one included, so a caller that edits a row must skip the
// check when its own name stays the same.
bool tIntRecordDesigner::CheckUniqName(const std::string& Name) {
  for (const tParamRow& row : Rows()) {
    if (Upper(row.Name) != Upper(Name)) continue;
    ShowError(Format("Поле с именем %s уже существует", Name.c_str()));
    return false;
  }
  return true;
}

bool tIntRecordDesigner::CanChangeField(const std::string& NewName, const std::string& OldName,
                                        tRecChangeAction Action) {
  // The record holds just the current row and is freed on return, so a listener that needs it
  // longer has to copy it.
  std::unique_ptr<tMemRecord> record(BuildParamRecord({CurrentRow()}, "", schema_));
  tEvent_rdRecordChanging data{OldName, NewName, record.get(), Action};
  SendEvent(this, kEvRecordChanging, &data);
  // Answer starts as true, so the change goes ahead when nobody listens.
  return data.Answer;
}

// Builds a row from the presets, lets the user complete it and appends it. SizeInfo is packed: the
// low 16 bits are a length and bits 16 to 23 the decimals, so 0x00020000 presets 2 decimals for a
// real type and 12 presets length 12 for a code.
bool tIntRecordDesigner::AddField(const std::string& Name, const std::string& Title,
                                  const std::string& Template, int Type, uint32_t SizeInfo) {
  tIntFieldEditor editor(schema_, "Добавление поля");
  tParamRow row;
  row.Name = Name;
  row.Title = Title;
  row.Template = Template;
  row.Type = DataTypeToStr(Type);
  if (Template.empty()) {
    if (IsFloating(Type))
      row.Length = static_cast<int32_t>((SizeInfo >> 16) & 0xFF);
    else if (Type == indCode || Type == indRecordId)
      row.Length = static_cast<int32_t>(SizeInfo & 0xFFFF);
    else
      row.Length = LenStrArray[Type];
  }
  editor.SetRow(row);
  // With a template the length was left unset above, because TemplateChanged takes it from the
  // schema field.
  if (Template.empty())
    editor.TypeChanged();
  else
    editor.TemplateChanged();
  // Locking comes after the calls above: TemplateChanged does nothing while the template box is
  // disabled, so locking it earlier would lose the template's type and size.
  if (Type != 0) {
    editor.TemplateBox()->SetEnabled(false);
    editor.FieldType()->SetEnabled(false);
  }
  if (SizeInfo != 0 && (Type == indCode || Type == indRecordId)) editor.Size()->SetEnabled(false);
  if (!Template.empty()) editor.TemplateBox()->SetEnabled(false);
  while (editor.ShowForm()) {
    // A duplicate name opens the dialog again with its input kept; only cancelling ends the loop
    // without a row.
    if (!CheckUniqName(editor.NameEdit()->Text())) continue;
    tParamRow added = editor.Row();
    added.Default.clear();
    AppendRow(added);
    return true;
  }
  return false;
}

void tIntRecordDesigner::ChangeField() {
  if (rows_->RecordCount() == 0) return;
  const tParamRow old = CurrentRow();
  tIntFieldEditor editor(schema_, "Свойства поля");
  editor.SetRow(old);
  while (editor.ShowForm()) {
    const tParamRow changed = editor.Row();
    // A change of letter case alone, such as "Code" to "CODE", skips the check, which would
    // otherwise find the row itself.
    if (Upper(changed.Name) != Upper(old.Name) && !CheckUniqName(changed.Name)) continue;
    // The new values are put in before listeners are asked, so that the record they receive shows
    // them. A refusal cancels the edit, which restores the old row, and the dialog opens again.
    rows_->Edit();
    PutRow(changed);
    if (CanChangeField(changed.Name, old.Name, acFieldEdit)) {
      rows_->Post();
      return;
    }
    rows_->Cancel();
  }
}

void tIntRecordDesigner::DeleteField() {
  if (rows_->RecordCount() == 0) return;
  const std::string name = CurrentRow().Name;
  // A deletion changes no name, so the same one is passed as old and new.
  if (CanChangeField(name, name, acFieldDel)) rows_->Delete();
}

// Asks for the default in the value dialog, using a one-field record of the row's type, and stores
// the answer as text.
void tIntRecordDesigner::EditDefault() {
  if (connection_ == nullptr || rows_->RecordCount() == 0) return;
  tParamRow row = CurrentRow();
  std::unique_ptr<tMemRecord> built(BuildParamRecord({row}, "", schema_));
  tMemRecord value(1, "Значение по умолчанию", "");
  value.CopyFieldDef(built.get(), 1);
  // Of the three flags only kParamEdit stays set, whatever the row's own settings are.
  value.SetSpecific(1, (value.FieldSpecific(1) & ~(kParamEdit | kParamMustInput | kParamValue)) |
                           kParamEdit);
  // The record is allocated once its field is defined, and only then can the present default be
  // written into it as the starting value.
  value.AllocateRecord();
  BuildFieldValue(&value, 1, row);
  tEnterValueHandler dialog(connection_, "Значение по умолчанию", 1, &value);
  if (!dialog.ShowForm()) return;
  rows_->Edit();
  // RowFromField turns the entered value back into the text form that the rows keep; no other
  // column is touched.
  rows_->FieldByName(kDefault)->SetAsString(RowFromField(dialog.GetRecord(), 1).Default);
  rows_->Post();
}

// Empty names and zeros preset nothing, so the user may choose everything in the dialog.
void tIntRecordDesigner::hnd_Add(TObject*) { AddField("", "", "", 0, 0); }
void tIntRecordDesigner::hnd_Del(TObject*) { DeleteField(); }
void tIntRecordDesigner::hnd_Change(TObject*) { ChangeField(); }
void tIntRecordDesigner::hnd_Defaults(TObject*) { EditDefault(); }

void tIntRecordDesigner::hnd_Button(TObject* Sender) {
  // "btn_" and the action's name.
  Action(As<TComponent>(Sender)->Name().substr(4))->Execute();
}

void tIntRecordDesigner::hnd_UpdateRowActions(TObject* Sender) {
  if (auto* action = As<TAction>(Sender)) action->SetEnabled(rows_->RecordCount() > 0);
}

void tIntRecordDesigner::hnd_KeyPress(TComEvent& Event) {
  // Other handlers see the key first; the code below then works with what they left in the event.
  PassEvent(Event);
  auto* data = static_cast<TEvent_Control_KeyPress*>(Event.Data);
  // A key of the grid's cell editor belongs to the cell.
  QWidget* focus = QApplication::focusWidget();
  // While a cell is being edited, Enter and Escape must not close the window. The grid itself
  // having the focus does not count as editing.
  if (focus != nullptr && focus != grid_->Widget() && grid_->Widget()->isAncestorOf(focus)) return;
  if (data->Key == '\r') {
    form_->SetModalResult(mrOk);
  } else if (data->Key == '\x1b') {
    form_->SetModalResult(mrCancel);
    data->Key = 0;
  }
}

// --- unit functions -----------------------------------------------------------

tMemRecord* AddParam(TSchemaDef* Schema, tIARecord* Record, const std::string& Name,
                     const std::string& Title, const std::string& Template, int Type,
                     uint32_t SizeInfo) {
  tIntRecordDesigner designer(nullptr, Record, std::string(), Schema);
  // The result is not needed: after a cancelled dialog the record is still built, from the old
  // fields alone.
  designer.AddField(Name, Title, Template, Type, SizeInfo);
  return designer.BuildRecord();
}

tIARecord* AddField(TSchemaDef* Schema, tIARecord* Record, const std::string& SchemaFieldName) {
  tpSchemaField* field = Schema != nullptr ? Schema->FindFieldAddr(SchemaFieldName) : nullptr;
  if (field == nullptr) return Record;
  // Type 0 leaves the type to the template. The result is a new record, unlike the early return
  // above, so the caller has to compare pointers to know whether it now holds a second record.
  return AddParam(Schema, Record, SchemaFieldName, field->GetFieldTitle(), SchemaFieldName, 0, 0);
}
