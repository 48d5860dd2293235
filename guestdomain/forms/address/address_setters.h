// Two small rules of the address card: the region follows the chosen
// settlement, and the intra-city district follows the chosen street.
#pragma once

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"

// At creation while the card's dataset is in input mode, and on every value
// change of "НаселПункт": a settlement sets "Регион" to its actual region
// (the dataset is put into edit first).
class TFHAddressRegionByTownSetter : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHAddressRegionByTownSetter, TCommonViewEditFormHandler)
 public:
  explicit TFHAddressRegionByTownSetter(tCommonViewEditForm* Form);

 private:
  void SetRegion();
  void OnTownChange(TField*, const Variant&, TChangeType);
};

// On a value change of "Улица" to a street: when the settlement is chosen
// and "S_DISTR" divides it into districts, the district of the street (by
// its OKATO code), when found, goes to "КодГрРайон".
class TFHDistrictByStreetSetter : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHDistrictByStreetSetter, TCommonViewEditFormHandler)
 public:
  explicit TFHDistrictByStreetSetter(tCommonViewEditForm* Form);
  void OnStreetChange(TField* Field, const Variant& PrevValue, TChangeType ChangeType);
};
