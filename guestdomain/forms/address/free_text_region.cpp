#include "guestdomain/forms/address/free_text_region.h"

#include "descriptions/components/component_utils.h"
#include "guestdomain/forms/address/address_kind.h"
#include "platform/classes/fields.h"

namespace {

bool IsFreeTextAddress(TDataSet* Address) {
  return Address->Active() &&
         Address->FieldByName("ТипАдреса")->AsInteger() == kFreeTextAddressType;
}

}  // namespace

TVFHVirtualFlag_NotFIASRegion::TVFHVirtualFlag_NotFIASRegion(
    const TFieldSwitcherByVirtualFlagFieldNames& Names, TFHSwitchFieldsByVirtualFlag* Switch,
    TDataSet* Address)
    : TVFHVirtualFlag(Names, Switch), address_(Address) {}

void TVFHVirtualFlag_NotFIASRegion::SetVirtualFields() {
  if (IsActive()) TVFHVirtualFlag::SetVirtualFields();
}

bool TVFHVirtualFlag_NotFIASRegion::IsActive() { return IsFreeTextAddress(address_); }

TVirtualFieldsHandler* TFHSwitchFieldsByVirtualFlag_NotFIASRegion::InstanceVirtualFieldsHandler() {
  return new TVFHVirtualFlag_NotFIASRegion(Names(), this, GetDataSet());
}

TDataSet* TFHSwitchFieldsByVirtualFlag_NotFIASRegion::GetTrueFieldDataSet() { return GetDataSet(); }

TDataSet* TFHSwitchFieldsByVirtualFlag_NotFIASRegion::GetFalseFieldDataSet() {
  return Link()->MasterDataSet();
}

TFHSwitchFieldsByVirtualFlag* InstallFreeTextRegionSwitch(tCommonViewEditForm* Form) {
  auto* link = As<TVirtualFieldsLink>(FindComponentByName(Form, kFreeTextRegionLink, true));
  if (link == nullptr) throw EInvalidCast();
  return TFHSwitchFieldsByVirtualFlag::Create<TFHSwitchFieldsByVirtualFlag_NotFIASRegion>(
      Form, link, true, true,
      TFieldSwitcherByVirtualFlagFieldNames{kFreeTextRegionFlag, "Регион", "Регион"});
}
