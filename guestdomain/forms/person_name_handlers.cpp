#include "guestdomain/forms/person_name_handlers.h"

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/cards/translit.h"
#include "platform/os/codepage.h"
#include "uiframework/forms/controls/mdb_edit.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr const char* kRussianNames[] = {"Фамилия", "Имя", "Отчество"};
constexpr const char* kLatinNames[] = {"ФамилияЛат", "ИмяЛат", "ОтчествЛат"};

}  // namespace

// ---------------------------------------------------------------- required

TFHFIORequiredFields::TFHFIORequiredFields(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  for (const char* name : kRussianNames)
    new TFHDataSetFieldValueChangeNotifier(
        this, GetDataSet(), name, kAllChangeTypes,
        TValueChangedEvent::Bind<&TFHFIORequiredFields::NameChanged>(this));
}

void TFHFIORequiredFields::NameChanged(TField*, const Variant&, TChangeType) {
  TDataSet* ds = GetDataSet();
  const bool hasSurname = !ds->FieldByName("Фамилия")->IsNull();
  const bool hasName = !ds->FieldByName("Имя")->IsNull();
  ds->FieldByName("ФамилияЛат")->SetRequired(hasSurname);
  ds->FieldByName("Имя")->SetRequired(!hasSurname);
  ds->FieldByName("ИмяЛат")->SetRequired(hasName);
  ds->FieldByName("Фамилия")->SetRequired(!hasName);
  // The captions show the required fields.
  GetRecordController()->UpdateDataSetLayout(false);
}

// ---------------------------------------------------------------- transliteration

TFHTransliterateFIO* TFHTransliterateFIO::CreateIfNeeded(tCommonViewEditForm* Form) {
  const Variant held = Form->get_Attr(kTransliterateFIOAttr);
  if (!held.IsNull() && !held.IsEmpty())
    return reinterpret_cast<TFHTransliterateFIO*>(static_cast<uintptr_t>(held.ToInt64()));
  return new TFHTransliterateFIO(Form);
}

TFHTransliterateFIO::TFHTransliterateFIO(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      button_(FindComponentOfClass<TControl>(Form, "Button_Transliterate")) {
  InstallEventHandler(button_, kEvControlClick,
                      TComEventHandler::Bind<&TFHTransliterateFIO::hnd_Click>(this));
  InstallEventHandler(GetRecordController(), kEvPrepareRecord,
                      TComEventHandler::Bind<&TFHTransliterateFIO::hnd_PrepareRecord>(this));
  Form->set_Attr(kTransliterateFIOAttr,
                 Variant(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this))));
  UpdateButtonState();
}

TFHTransliterateFIO::~TFHTransliterateFIO() { Form->DeleteAttr(kTransliterateFIOAttr); }

void TFHTransliterateFIO::UpdateButtonState() {
  button_->SetEnabled(GetRecordController()->CanChangeRecord());
}

void TFHTransliterateFIO::hnd_PrepareRecord(TComEvent& event) {
  PassEvent(event);
  UpdateButtonState();
}

void TFHTransliterateFIO::hnd_Click(TComEvent& event) {
  PassEvent(event);
  if (!GetRecordController()->CanChangeRecord()) return;
  TDataSet* ds = GetDataSet();
  bool anyRussian = false;
  for (const char* name : kRussianNames) anyRussian |= !ds->FieldByName(name)->IsNull();
  if (!anyRussian) return;
  for (const char* name : kLatinNames) {
    if (!ds->FieldByName(name)->IsNull()) {
      MessageBox(os::AnsiToOem(_STransliterationNeedsEmptyLatinNames), kMbKindWarning | kMbOk);
      return;
    }
  }
  if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
  for (size_t i = 0; i < std::size(kLatinNames); ++i)
    ds->FieldByName(kLatinNames[i])
        ->SetAsString(TransliterateRusLatUpper(ds->FieldByName(kRussianNames[i])->AsString()));
}

// ---------------------------------------------------------------- Latin typing

TFHForceLatinKeyboardLayout::TFHForceLatinKeyboardLayout(tCommonViewEditForm* Form,
                                                         const std::vector<std::string>& Fields)
    : TCommonViewEditFormHandler(Form) {
  for (const std::string& name : Fields) {
    TWinControl* control = FindEditFrameByFieldName(Form, name, GetDataSet())->GetControl();
    Contract(As<TMDBEdit>(control) != nullptr,
             "Поле \"" + name + "\" вводится не строкой редактирования");
    InstallEventHandler(control, kEvControlKeyPress,
                        TComEventHandler::Bind<&TFHForceLatinKeyboardLayout::hnd_KeyPress>(this));
  }
}

void TFHForceLatinKeyboardLayout::hnd_KeyPress(TComEvent& event) {
  auto* data = static_cast<TEvent_Control_KeyPress*>(event.Data);
  data->Key = ChangeLayoutRusLatUpper(data->Key);
  PassEvent(event);
}
