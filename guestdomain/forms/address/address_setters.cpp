#include "guestdomain/forms/address/address_setters.h"

#include <string>

#include "core/text/strings.h"
#include "guestdomain/address/address_utils.h"
#include "guestdomain/common/guest_lookups.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/input/record_control.h"

namespace {

std::string Text(TDataSet* DataSet, const char* Field) {
  return TrimSp(DataSet->FieldByName(Field)->AsString());
}

void EnsureEditing(TDataSet* DataSet) {
  if (DataSet->State() != dsEdit && DataSet->State() != dsInsert) DataSet->Edit();
}

}  // namespace

TFHAddressRegionByTownSetter::TFHAddressRegionByTownSetter(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  if (IsDataSetInInputMode(GetDataSet())) SetRegion();
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), "НаселПункт", ChangeTypeBit(ct_ValueChange),
      TValueChangedEvent::Bind<&TFHAddressRegionByTownSetter::OnTownChange>(this));
}

void TFHAddressRegionByTownSetter::SetRegion() {
  TDataSet* ds = GetDataSet();
  const std::string town = Text(ds, "НаселПункт");
  if (town.empty()) return;
  std::string region;
  GetActualRegionByTown(GetConnection(), town, region);
  if (Text(ds, "Регион") == region) return;
  EnsureEditing(ds);
  ds->FieldByName("Регион")->SetAsString(region);
}

void TFHAddressRegionByTownSetter::OnTownChange(TField*, const Variant&, TChangeType) {
  SetRegion();
}

TFHDistrictByStreetSetter::TFHDistrictByStreetSetter(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), "Улица", ChangeTypeBit(ct_ValueChange),
      TValueChangedEvent::Bind<&TFHDistrictByStreetSetter::OnStreetChange>(this));
}

void TFHDistrictByStreetSetter::OnStreetChange(TField*, const Variant&, TChangeType) {
  TDataSet* ds = GetDataSet();
  const std::string street = Text(ds, "Улица");
  const std::string town = Text(ds, "НаселПункт");
  if (street.empty() || town.empty() ||
      !CheckByReqStr(GetConnection(), "S_DISTR", GetSelectStr("AOID", slEqual, town))) {
    return;
  }
  int32_t district = 0;
  if (!TryGetDistrictByStreet(GetConnection(), street, district)) return;
  EnsureEditing(ds);
  ds->FieldByName("КодГрРайон")->SetAsInteger(district);
}
