#include "dbui/forms/regedit/search_form.h"

#include "dbui/forms/regedit/reg_edit_text.h"
#include "dbui/forms/tarqks_forms_module.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/rtl/format.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"

namespace {

template <class T>
T* Need(TComponent* Root, const char* Name) {
  return NeedComponent<T>(Root, Name, "поиска");
}

const TObjectXMLClasses& DialogClasses() {
  static const TObjectXMLClasses classes{"TForm",     "TLabel",  "TEdit",       "TGroupBox",
                                         "TCheckBox", "TButton", "TActionList", "TAction"};
  return classes;
}

}  // namespace

tSearchForm::tSearchForm(TComponent* AOwner) : TForm(AOwner) {
  LoadAllowedComponentFromResource(this, TarqksFormsModule(), kSearchFormLayout, DialogClasses());
  Edit_SearchString = Need<TEdit>(this, "Edit_SearchString");
  CheckBox_NodeNames = Need<TCheckBox>(this, "CheckBox_NodeNames");
  CheckBox_KeyValues = Need<TCheckBox>(this, "CheckBox_KeyValues");
  CheckBox_KeyNames = Need<TCheckBox>(this, "CheckBox_KeyNames");
  CheckBox_CaseSensitive = Need<TCheckBox>(this, "CheckBox_CaseSensitive");
  CheckBox_SearchWholeString = Need<TCheckBox>(this, "CheckBox_SearchWholeString");
  Need<TButton>(this, "Button_FindNext");
  Need<TAction>(this, "Action_Cancel")
      ->SetOnExecute(TNotifyEvent::Bind<&tSearchForm::CancelExecute>(this));
  SetOnShow(TNotifyEvent::Bind<&tSearchForm::Shown>(this));
}

tSearchOptions tSearchForm::GetSearchOptions() const {
  tSearchOptions options = 0;
  if (CheckBox_NodeNames->Checked()) options |= SearchOpt(soNodeNames);
  if (CheckBox_KeyNames->Checked()) options |= SearchOpt(soKeyNames);
  if (CheckBox_KeyValues->Checked()) options |= SearchOpt(soKeyValues);
  if (CheckBox_CaseSensitive->Checked()) options |= SearchOpt(soCaseSensitive);
  return options;
}

std::string tSearchForm::GetSearchString() const { return Edit_SearchString->Text(); }
bool tSearchForm::GetSearchWholeString() const { return CheckBox_SearchWholeString->Checked(); }

void tSearchForm::SetFindNext(TNotifyEvent FindNext) {
  As<TButton>(FindComponent("Button_FindNext"))->SetOnClick(FindNext);
}

void tSearchForm::Shown(TObject*) {
  if (Edit_SearchString->CanFocus()) Edit_SearchString->SetFocus();
  Edit_SearchString->SetSelStart(0);
  Edit_SearchString->SetSelLength(static_cast<int32_t>(Edit_SearchString->Text().size()));
}

void tSearchForm::CancelExecute(TObject*) { SetModalResult(mrCancel); }
