// The FIAS part of the address card: the region, settlement, district and
// street choices restrict one another and keep the record consistent.
//
// - A region restricts the settlements to its actual descendants (a
//   federal city offers itself too); the settlement, or else the region,
//   restricts the streets. After a value change (not a record change) a
//   settlement or street outside its new restriction is cleared.
// - A street brings its settlement (its town in the register); when the
//   street itself has actual descendants, or no settlement could be found,
//   it becomes the settlement.
// Changes made by these rules do not trigger them again.
#pragma once

#include <string>

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"

class TDBObjectChoice;

// The requests that the choices carry their restriction under.
inline constexpr char kTownRequestName[] = "61ULG5ZPC";
inline constexpr char kStreetRequestName[] = "551RS6K1U";
// Both waits of the meaning search and the width of its list.
inline constexpr int32_t kFiasSearchDelayMs = 1000;
inline constexpr int32_t kFiasSearchListWidth = 550;

class TFHFiasAddressHandler : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHFiasAddressHandler, TCommonViewEditFormHandler)
 public:
  // The choices are the controls of "DBEditFrame_Region_FIAS",
  // "DBEditFrame_Town", "DBEditFrame_CityRegion" and "DBEditFrame_Street"
  // when the card has them; the rules run on the dataset either way.
  explicit TFHFiasAddressHandler(tCommonViewEditForm* Form);

  // The restriction of settlements and of streets now in force ("" when
  // none).
  const std::string& TownRestriction() const { return townRestriction_; }
  const std::string& StreetRestriction() const { return streetRestriction_; }

 private:
  void SetupMeaning(TDBObjectChoice* Choice, bool Street);
  void UpdateTownChoice();
  void UpdateStreetChoice();
  // Clears Field when its value lies outside Restriction.
  void ClearOutside(const char* Field, const std::string& Restriction);
  void SetRequest(TDBObjectChoice* Choice, const char* Name, const std::string& Condition);
  void OnRegionChange(TField*, const Variant&, TChangeType ChangeType);
  void OnTownChange(TField*, const Variant&, TChangeType ChangeType);
  void OnStreetChange(TField*, const Variant&, TChangeType ChangeType);
  std::string Text(const char* Field) const;
  void SetText(const char* Field, const std::string& Value);

  TDBObjectChoice* region_ = nullptr;
  TDBObjectChoice* town_ = nullptr;
  TDBObjectChoice* district_ = nullptr;
  TDBObjectChoice* street_ = nullptr;
  std::string townRestriction_, streetRestriction_;
  bool running_ = false;
};
