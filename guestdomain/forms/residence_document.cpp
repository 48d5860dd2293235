/*
 * The document type of the current record is turned into one panel index, and two handlers act on
 * it: the changer shows and sizes panels, the enabler sets field states and clears unused fields
 * before a post. Both listen to the type field on their own and take the index from one container
 * shared through a form attribute, so it does not matter which of them is notified first. The
 * container caches the index by record key and type, and callers go through Update before they
 * read Index. Layout and field rules are constant tables indexed by that number.
 */
#include "guestdomain/forms/residence_document.h"

#include "core/bus/bus.h"
#include "core/variants/variant_compare.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/common/guest_lookups.h"
#include "guestdomain/forms/is_entered_flag.h"
#include "guestdomain/forms/issued_by_switch.h"
#include "platform/classes/fields.h"
#include "platform/widgets/controls.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/forms/form_utils.h"
#include "uiframework/forms/shell/deferred_calls.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr char kKeyField[] = "КодРегистр";

constexpr const char* kPanelNames[kDocResidencePanelCount] = {
    "Panel_Visa", "Panel_Common",  "Panel_Visa",  "Panel_RVP_IG", "Panel_FanPassport",
    "Panel_ABTC", "Panel_Unknown", "Panel_EVisa", "Panel_Common"};

// The indexes at which the issuing authority, the serial and number, and
// the e-visa's application number show.
constexpr bool kIssuedByShown[kDocResidencePanelCount] = {false, true, false, true, false,
                                                          false, true, true,  true};
// At index 7 the common serial and number give way to the e-visa's own panel. At index 0 they stay
// visible although the field table disables everything there.
constexpr bool kSerialNumberShown[kDocResidencePanelCount] = {true,  true, true,  false, false,
                                                              false, true, false, true};
constexpr int32_t kEVisaIndex = 7;

// The room between the confirming-document panel and its group's border.
constexpr int32_t kConfirmingDocumentMargin = 16;
// The group's height from the container's construction until FitConfirmingDocument first measures
// the parts.
constexpr int32_t kConfirmingDocumentGroupHeight = 32;

// The attribute holds the object's address as a 64-bit integer, and a null variant means that no
// object is registered. The cast back checks nothing, so an attribute must be read as the class
// that was stored under it, and its owner must delete the attribute when it dies.
template <class T>
T* AttrObject(TSBaseClass* Owner, const char* Attr) {
  const Variant value = Owner->get_Attr(Attr);
  return value.IsNull() ? nullptr : reinterpret_cast<T*>(static_cast<intptr_t>(value.ToInt64()));
}

void SetAttrObject(TSBaseClass* Owner, const char* Attr, TObject* Object) {
  Owner->set_Attr(Attr, Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(Object))));
}

// The confirming-document panel as tall as its shown top-aligned parts
// (the toolkit's panels do not size themselves), and its group around it.
void FitConfirmingDocument(TControl* Panel) {
  // Only parts that are visible at this moment count, so visibility must be settled before the
  // call. With paddings of 4 and 4, visible parts of 24 and 30 and a hidden one of 24, the panel
  // gets 4 + 4 + 24 + 30 = 62 and the group a client height of 62 + 16 = 78.
  auto* panel = As<TWinControl>(Panel);
  int32_t height = panel->Padding()->Top() + panel->Padding()->Bottom();
  for (int i = 0; i < panel->ControlCount(); ++i) {
    TControl* part = panel->Controls(i);
    if (part->Visible() && part->Align() == alTop) height += part->Height();
  }
  panel->SetHeight(height);
  panel->AlignControls();
  panel->Parent()->SetClientHeight(height + kConfirmingDocumentMargin);
}

}  // namespace

// clang-format off
const std::array<TDocResidenceFieldStates, kDocResidenceFieldCount> kDocResidenceFieldStates = {{
    //                  0            1            2            3            4            5            6            7            8
    {"ВидДокум",   {rfsDisabled, rfsDisabled, rfsDisabled, rfsDisabled, rfsDisabled, rfsDisabled, rfsRequired, rfsDisabled, rfsDisabled}},
    {"ДатаВыдачи", {rfsDisabled, rfsRequired, rfsRequired, rfsDisabled, rfsDisabled, rfsDisabled, rfsEnabled,  rfsRequired, rfsRequired}},
    {"ДатаРеш",    {rfsDisabled, rfsEnabled,  rfsDisabled, rfsRequired, rfsDisabled, rfsDisabled, rfsDisabled, rfsDisabled, rfsRequired}},
    {"ДействС",    {rfsDisabled, rfsDisabled, rfsRequired, rfsDisabled, rfsRequired, rfsDisabled, rfsEnabled,  rfsRequired, rfsDisabled}},
    {"ИдентВизы",  {rfsDisabled, rfsDisabled, rfsEnabled,  rfsDisabled, rfsRequired, rfsDisabled, rfsEnabled,  rfsRequired, rfsDisabled}},
    {"Категория",  {rfsDisabled, rfsDisabled, rfsRequired, rfsDisabled, rfsDisabled, rfsDisabled, rfsDisabled, rfsRequired, rfsDisabled}},
    {"КодЦелиВиз", {rfsDisabled, rfsDisabled, rfsRequired, rfsDisabled, rfsDisabled, rfsDisabled, rfsDisabled, rfsRequired, rfsDisabled}},
    {"Кратность",  {rfsDisabled, rfsDisabled, rfsRequired, rfsDisabled, rfsDisabled, rfsDisabled, rfsDisabled, rfsRequired, rfsDisabled}},
    {"НомерДокум", {rfsDisabled, rfsRequired, rfsRequired, rfsDisabled, rfsEnabled,  rfsRequired, rfsRequired, rfsRequired, rfsRequired}},
    {"НомерРеш",   {rfsDisabled, rfsEnabled,  rfsDisabled, rfsRequired, rfsDisabled, rfsDisabled, rfsDisabled, rfsDisabled, rfsRequired}},
    {"Серия",      {rfsDisabled, rfsEnabled,  rfsEnabled,  rfsDisabled, rfsDisabled, rfsDisabled, rfsEnabled,  rfsDisabled, rfsEnabled}},
    {"Срок",       {rfsDisabled, rfsEnabled,  rfsEnabled,  rfsDisabled, rfsDisabled, rfsDisabled, rfsDisabled, rfsEnabled,  rfsEnabled}},
    {"СрокДейств", {rfsDisabled, rfsRequired, rfsRequired, rfsRequired, rfsRequired, rfsRequired, rfsEnabled,  rfsRequired, rfsRequired}},
}};
// clang-format on

int32_t GetDocResidencePanelIndex(TDataSet* DataSet) {
  TField* type = DataSet->FieldByName(kDocumentTypeFieldName);
  // No type is settled before anything else: index 0 disables all the fields in the table, whereas
  // falling through to the default would give index 1, where some can be required.
  if (type->IsNull()) return 0;
  // The visa test comes before the switch, so a visa gets index 2 whatever its type number. Of the
  // types that are no visa, 21 gives 8, and a number without a case, such as 5, gives 1.
  if (IsDocumentInDataSetAVisa(DataSet)) return 2;
  switch (type->AsInteger()) {
    case 13:
      return 3;
    case 37:
      return 4;
    case 36:
      return 5;
    case 39:
      return 6;
    case 40:
      return 7;
    case 1:
    case 21:
      return 8;
    default:
      return 1;
  }
}

// ---------------------------------------------------------------- container

TFHDocResidencePanelContainer::TFHDocResidencePanelContainer(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      issuedBy_(FindComponentOfClass<TControl>(Form, "Panel_ConfirmingDocumentIssuedBy")),
      serialNumber_(FindComponentOfClass<TControl>(Form, "Panel_SerialNumber")),
      serialNumberEVisa_(FindComponentOfClass<TControl>(Form, "Panel_SerialNumber_EVisa")),
      confirmingDocument_(FindComponentOfClass<TControl>(Form, "Panel_ConfirmingDocument")) {
  // Two names occur twice in the list, so panels_ holds the same control at 0 and 2, and again at
  // 1 and 8.
  for (int i = 0; i < kDocResidencePanelCount; ++i)
    panels_[i] = FindComponentOfClass<TControl>(Form, kPanelNames[i]);
  confirmingDocument_->Parent()->SetHeight(kConfirmingDocumentGroupHeight);
}

TFHDocResidencePanelContainer::~TFHDocResidencePanelContainer() {
  // Without this, a later CreateIfNeeded on the form would find the address of a destroyed
  // container.
  Form->DeleteAttr(kDocResidencePanelContainerAttr);
}

TFHDocResidencePanelContainer* TFHDocResidencePanelContainer::CreateIfNeeded(
    tCommonViewEditForm* Form) {
  auto* found = AttrObject<TFHDocResidencePanelContainer>(Form, kDocResidencePanelContainerAttr);
  if (found != nullptr) return found;
  auto* created = new TFHDocResidencePanelContainer(Form);
  // Registered only after the constructor has found every panel; if a look-up raises, the form
  // keeps no attribute.
  SetAttrObject(Form, kDocResidencePanelContainerAttr, created);
  return created;
}

TFHDocResidencePanelContainer* TFHDocResidencePanelContainer::Update() {
  TDataSet* dataSet = GetDataSet();
  const Variant key = dataSet->FieldByName(kKeyField)->AsVariant();
  const Variant type = dataSet->FieldByName(kDocumentTypeFieldName)->AsVariant();
  // computed_ forces the first computation, because the initial key_ and type_ describe no record.
  // Afterwards only the key and the type are compared: a change to another field of the same
  // record leaves the index as it was.
  if (computed_ && dbIsVariantsEqual(key, key_) && dbIsVariantsEqual(type, type_)) return this;
  index_ = GetDocResidencePanelIndex(dataSet);
  // Remembered after the index is computed, so that an error in the computation leaves the old key
  // and type in place and the next call tries again.
  key_ = key;
  type_ = type;
  computed_ = true;
  return this;
}

// ---------------------------------------------------------------- changer

TFHDocResidencePanelChanger::TFHDocResidencePanelChanger(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  using C = TFHDocResidencePanelChanger;
  new TFHDataSetFieldValueChangeNotifier(this, GetDataSet(), kDocumentTypeFieldName,
                                         kAllChangeTypes,
                                         TValueChangedEvent::Bind<&C::TypeChanged>(this));
  CallWhenFormVisible(Form, TObjectProc::Bind<&C::ProcessPanels>(this));
}

void TFHDocResidencePanelChanger::ProcessPanels() {
  TUpdatesLock lock(Form, true);
  TFHDocResidencePanelContainer* container =
      TFHDocResidencePanelContainer::CreateIfNeeded(Form)->Update();
  const int32_t index = container->Index();
  // Everything is hidden before the chosen panel is shown, since some indexes share a control. At
  // index 0, hiding the others afterwards would also hide the visa panel through its second place
  // at index 2.
  for (int i = 0; i < kDocResidencePanelCount; ++i) container->Panel(i)->SetVisible(false);
  container->Panel(index)->SetVisible(true);
  container->IssuedByPanel()->SetVisible(kIssuedByShown[index]);
  container->SerialNumberPanel()->SetVisible(kSerialNumberShown[index]);
  container->SerialNumberEVisaPanel()->SetVisible(index == kEVisaIndex);
  // Comes last because it adds up the heights of the parts that the lines above have just shown or
  // hidden.
  FitConfirmingDocument(container->ConfirmingDocumentPanel());
}

void TFHDocResidencePanelChanger::TypeChanged(TField*, const Variant&, TChangeType) {
  ProcessPanels();
}

// ---------------------------------------------------------------- enabler

TFHDocResidenceFieldsEnabler::TFHDocResidenceFieldsEnabler(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  using E = TFHDocResidenceFieldsEnabler;
  // The enabler registers itself here, which is why its CreateIfNeeded, unlike the container's,
  // stores nothing.
  SetAttrObject(Form, kDocResidenceFieldsEnablerAttr, this);
  new TFHDataSetFieldValueChangeNotifier(this, GetDataSet(), kDocumentTypeFieldName,
                                         kAllChangeTypes,
                                         TValueChangedEvent::Bind<&E::TypeChanged>(this));
  InstallEventHandler(GetDataSet(), kEvBeforePost,
                      TComEventHandler::Bind<&E::hnd_BeforePost>(this));
}

TFHDocResidenceFieldsEnabler::~TFHDocResidenceFieldsEnabler() {
  Form->DeleteAttr(kDocResidenceFieldsEnablerAttr);
}

TFHDocResidenceFieldsEnabler* TFHDocResidenceFieldsEnabler::CreateIfNeeded(
    tCommonViewEditForm* Form) {
  auto* found = AttrObject<TFHDocResidenceFieldsEnabler>(Form, kDocResidenceFieldsEnablerAttr);
  return found != nullptr ? found : new TFHDocResidenceFieldsEnabler(Form);
}

void TFHDocResidenceFieldsEnabler::ProcessEnable() {
  const int32_t index = TFHDocResidencePanelContainer::CreateIfNeeded(Form)->Update()->Index();
  TDataSet* dataSet = GetDataSet();
  const bool typeRequires =
      DoesDocumentDefineRequiredFields(dataSet->FieldByName(kDocumentTypeFieldName));
  for (const TDocResidenceFieldStates& row : kDocResidenceFieldStates) {
    TField* field = dataSet->FieldByName(row.FieldName);
    const TDocResidenceFieldState state = row.States[index];
    // Index 1 gathers many types, so its required fields also depend on the type itself. There
    // "ДатаВыдачи" is required if the type defines required fields and otherwise merely enabled;
    // at the other indexes the table alone decides.
    SetFieldRequiredByAlg(field, state == rfsRequired && (index != 1 || typeRequires),
                          kDocResidenceFieldsReason);
    SetFieldEnabled(this, kDocResidenceFieldsReason, field, state != rfsDisabled);
  }
}

void TFHDocResidenceFieldsEnabler::TypeChanged(TField*, const Variant&, TChangeType) {
  ProcessEnable();
}

void TFHDocResidenceFieldsEnabler::hnd_BeforePost(TComEvent& event) {
  TDataSet* dataSet = GetDataSet();
  // Asked for again instead of kept from ProcessEnable, so the clearing follows the record as it
  // is at the post.
  const int32_t index = TFHDocResidencePanelContainer::CreateIfNeeded(Form)->Update()->Index();
  for (const TDocResidenceFieldStates& row : kDocResidenceFieldStates) {
    TField* field = dataSet->FieldByName(row.FieldName);
    // Fields that are already null are left untouched. If a visa (index 2) is changed to type 37
    // (index 4), the category, purpose, multiplicity, series, "Срок" and issue date are cleared,
    // while "ДействС", "ИдентВизы", the number and "СрокДейств" stay, because index 4 still uses
    // them.
    if (row.States[index] == rfsDisabled && !field->IsNull()) field->Clear();
  }
  // The issuing authority has no row in the table, so it is cleared by a test of the type rather
  // than of the index.
  if (!HasDocumentIssuedByFields(dataSet->FieldByName(kDocumentTypeFieldName)))
    ClearFields(dataSet, {kIssuedByTextField, kIssuedByCodeField});
  // Passed on after the clearing, so that handlers further along see the record without the unused
  // values.
  PassEvent(event);
}

// ---------------------------------------------------------------- install

void InstallGuestcoreFormHandlers_Registry(tCommonViewEditForm* Form) {
  TFHDocResidenceFieldsEnabler::CreateIfNeeded(Form);
  new TFHDocResidencePanelChanger(Form);
  // The switch itself makes the authority required wherever the type asks
  // for one, on every change of the type.
  InstallDocumentIssuedByVirtualFields(
      Form, "ControlLoader_DocumentIssuedBy", &SwitchClass<TFHSwitchFieldsByVirtualFlag_IssuedBy>,
      &ValidatorClass<TFVRegistryConfirmingDocumentIssuedBy>, false,
      GetFieldSwitcherByVirtualFlagFieldNames(kIssuedByCodeField, kIssuedByTextField));
  InstallIsEnteredVirtualField(Form, "СвязьИГ");
}
