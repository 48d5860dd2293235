/*
 * Counts a card's scans, shows the number on a label and lets the user add another. Refresh
 * recounts by opening the browser section's dataset, while UpdateAction asks CanAddScan through
 * the action and copies the answer to the button. Card events, clicks and an idle task lead to one
 * or both of them. AddScan saves a new card, runs the insert on a preset REG_FILE dataset, then
 * refreshes the file section, the count and the button.
 */
#include "app/sections/scan_section.h"

#include "app/records/record_locks.h"
#include "app/sections/registry_file_section.h"
#include "app/sections/registry_prepost_closure.h"
#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/idle/idle.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/forms/sections/request_sections.h"
#include "uiframework/forms/sections/section_list.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"
#include "uiframework/requests/default_fields.h"

namespace {

constexpr char kRegistrationKey[] = "КодРегистр";
constexpr char kDocumentKind[] = "КодВидДок";

// A component of the wrong type breaks the contract just as a missing one does, so callers never
// test the result for null.
template <typename T>
T* Need(TComponent* Owner, const std::string& Name) {
  auto* found = As<T>(TryFindComponentByName(Owner, Name, true));
  Contract(found != nullptr, "The scan section has " + Name);
  return found;
}

}  // namespace

TFHScanSection::TFHScanSection(tCommonViewEditForm* Form, const std::string& RequiredField,
                               const std::string& ContainerName,
                               const std::string& BrowserSectionName)
    : TCommonViewEditFormHandler(Form),
      requiredField_(RequiredField),
      browserSection_(Need<TSection_RequestLimited>(Form, BrowserSectionName)),
      fileSection_(Need<TSection>(Form, kRegFileSectionName)) {
  using S = TFHScanSection;
  new TFHPrepareRegistryFileSectionDataSet(Form, browserSection_);
  auto* container = Need<TComponent>(Form, ContainerName);
  action_ = Need<TAction>(container, "Action_AddScan");
  label_ = Need<TLabel>(container, "Label_ShowScans");
  button_ = Need<TButton>(container, "BitBtn_AddScan");
  Contract(fileSection_->SectionList() != nullptr, "The file section is in a section list");
  InstallEventHandler(fileSection_->SectionList(), kEvSectionListRefreshSection,
                      TComEventHandler::Bind<&S::hnd_RefreshSection>(this));
  label_->SetOnClick(TNotifyEvent::Bind<&S::on_LabelClick>(this));
  action_->SetOnExecute(TNotifyEvent::Bind<&S::on_ActionExecute>(this));
  action_->SetOnUpdate(TNotifyEvent::Bind<&S::on_ActionUpdate>(this));
  button_->SetOnClick(TNotifyEvent::Bind<&S::on_ButtonClick>(this));
  updateLater_ = new TIdleClient(GetIdleManager(Form), TIdleMethod::Bind<&S::IdleUpdate>(this));
  // Off until RequiredFieldChanged asks for it; otherwise the first pause would run an update
  // nobody requested.
  updateLater_->Enabled = false;
  InstallEventHandler(GetRecordController(), kEvPrepareRecord,
                      TComEventHandler::Bind<&S::hnd_PrepareRecord>(this));
  new TFHDataSetFieldValueChangeNotifier(this, GetDataSet(), requiredField_, kAllChangeTypes,
                                         TValueChangedEvent::Bind<&S::RequiredFieldChanged>(this));
  Refresh();
  UpdateAction();
}

TFHScanSection::~TFHScanSection() { FreeObject(updateLater_); }

void TFHScanSection::UpdateAction() {
  // Update runs on_ActionUpdate, which sets the action's state from CanAddScan, so the button must
  // be set after it.
  action_->Update();
  button_->SetEnabled(action_->Enabled());
}

void TFHScanSection::Refresh() {
  Owned<TDataSet> scans(browserSection_->OpenDataSet(nullptr, true));
  count_ = scans->RecordCount();
  label_->SetCaption(Format(_SShowScans, count_));
}

// A card whose key is still null gives 0, as a new record can before it is saved.
int32_t TFHScanSection::RegistrationKey() {
  TField* key = GetDataSet()->FieldByName(kRegistrationKey);
  return key->IsNull() ? 0 : key->AsInteger();
}

bool TFHScanSection::CanAddScan() {
  TDataSetRecordController* controller = GetRecordController();
  // The tests on the card itself come first, so the lock checks are reached only for an editable
  // card with its required field filled.
  if (controller->ViewOnly() || controller->RecordReadOnly()) return false;
  if (GetDataSet()->FieldByName(requiredField_)->IsNull()) return false;
  const int32_t registration = RegistrationKey();
  return !IsRegistrationUserLocked(GetConnection(), registration) &&
         !IsRegistrationExportLocked(GetConnection(), registration);
}

void TFHScanSection::AddScan() {
  TDataSet* card = GetDataSet();
  // The save must come before RegistrationKey is read below: with a null key the scan would be
  // preset to registration 0.
  if (card->State() == dsInsert) {
    CreatePostWrapper(card, ComPtr<IPostClosure>(new TRegistryPrepostClosure))->Execute();
  }
  Owned<TDataSet> scan(OpenEmptyTable(GetConnection(), "REG_FILE"));
  // The leading :: picks the free function; the member of the same name returns the card's
  // controller.
  TDataSetRecordController* controller = ::GetRecordController(scan.get());
  controller->AddPreset({kRegistrationKey, Variant(RegistrationKey()), fpkConstrained});
  if (TObject* request = browserSection_->Request()) {
    TFieldsValues defaults;
    GetDefaultFieldsFromReq(request, defaults);
    for (const TFieldsValue& value : defaults) {
      // Of the request's defaults just the document kind is taken over, so the new scan falls
      // under the kind the browser section selects.
      if (value.FieldName == kDocumentKind) {
        controller->AddPreset({kDocumentKind, value.Value, fpkConstrained});
      }
    }
  }
  CreateBegetter(browserSection_, scan.get(), BegetterRelation_Other);
  PerformRowCommand(scan.get(), ROW_INSERT);
  fileSection_->SectionList()->RefreshSection(fileSection_);
  Refresh();
  UpdateAction();
}

void TFHScanSection::hnd_RefreshSection(TComEvent& Event) {
  PassEvent(Event);
  // Event.Data is the refreshed section; refreshes of other sections leave the count alone.
  if (static_cast<TSection*>(Event.Data) == fileSection_) Refresh();
}

void TFHScanSection::on_LabelClick(TObject*) {
  Refresh();
  browserSection_->Show();
  fileSection_->SectionList()->RefreshSection(fileSection_);
}

void TFHScanSection::on_ActionExecute(TObject*) { AddScan(); }

void TFHScanSection::on_ActionUpdate(TObject*) { action_->SetEnabled(CanAddScan()); }

void TFHScanSection::on_ButtonClick(TObject*) {
  // The button's state may date from an earlier event, so the answer is asked afresh before the
  // action runs.
  UpdateAction();
  if (action_->Enabled()) action_->Execute();
}

void TFHScanSection::hnd_PrepareRecord(TComEvent& Event) {
  PassEvent(Event);
  UpdateAction();
}

void TFHScanSection::RequiredFieldChanged(TField*, const Variant&, TChangeType) {
  // Asked at the card's next pause, not while the field's edit hands over
  // its value: the answer reads the registration's locks.
  updateLater_->Enabled = true;
}

void TFHScanSection::IdleUpdate() {
  // Switched off first, so several field changes before one pause lead to a single update, and a
  // change during the update can ask for another.
  updateLater_->Enabled = false;
  UpdateAction();
}
