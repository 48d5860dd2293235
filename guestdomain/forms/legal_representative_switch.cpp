#include "guestdomain/forms/legal_representative_switch.h"

#include "descriptions/components/component_utils.h"

TVirtualFieldsLink* GetRepresentativeCategoryVirtualFieldsLink(TComponent* Form) {
  return FindComponentOfClass<TVirtualFieldsLink>(Form, "VirtualFieldsLink_RepresentativeCategory");
}

TFHSwitchFieldsByVirtualFlag* InstallGuestcoreFormHandlers_LegRepr(tCommonViewEditForm* Form) {
  return TFHSwitchFieldsByVirtualFlag::Create<TFHSwitchFieldsByVirtualFlag>(
      Form, GetRepresentativeCategoryVirtualFieldsLink(Form), true, true,
      TFieldSwitcherByVirtualFlagFieldNames{kRepresentativeCategoryFlag, "КодЛицаРФ", "КодЛица"});
}
