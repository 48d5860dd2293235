#include "guestdomain/forms/is_entered_flag.h"

#include "descriptions/components/component_utils.h"
#include "guestdomain/forms/virtual_flag_switch.h"

void TVFHIsEnteredVirtualFlag::SetVirtualFields() {
  TField* state = Link()->MasterDataSet()->FieldByName(stateField_);
  const bool entered = !state->IsNull() && state->AsInteger() == kEnteredState;
  EditUnlessEditing(Link()->VirtualFieldsDataSet());
  Link()->VirtualFieldsDataSet()->FieldByName(kIsEnteredFlag)->SetAsBoolean(entered);
}

void TVFHIsEnteredVirtualFlag::SetFromVirtualFields() {
  TField* flag = Link()->VirtualFieldsDataSet()->FieldByName(kIsEnteredFlag);
  TDataSet* master = Link()->MasterDataSet();
  EditUnlessEditing(master);
  master->FieldByName(stateField_)
      ->SetAsInteger(!flag->IsNull() && flag->AsBoolean() ? kEnteredState : kNotEnteredState);
}

void TVFHIsEnteredVirtualFlag::CheckVirtualFieldsEnabled() {
  SetVirtualRecordReadOnlyByMaster(Link());
}

void TVFHIsEnteredVirtualFlag::FlagChanged(TField*, const Variant&, TChangeType) {
  SetFromVirtualFields();
}

void InstallIsEnteredVirtualField(tCommonViewEditForm* Form, const std::string& StateField) {
  auto* handler = new TVFHIsEnteredVirtualFlag(StateField);
  auto* link = FindComponentOfClass<TVirtualFieldsLink>(Form, "VirtualFieldsLink_IsEntered");
  link->set_Handler(handler);
  new TFHDataSetFieldValueChangeNotifier(
      handler, link->VirtualFieldsDataSet(), kIsEnteredFlag, ChangeTypeBit(ct_ValueChange),
      TValueChangedEvent::Bind<&TVFHIsEnteredVirtualFlag::FlagChanged>(handler));
}
