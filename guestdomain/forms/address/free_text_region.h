// The region of a free-text address: chosen from the register into the
// card's "Регион" (flag "ФИАС" set, the default) or typed into the
// free-text part's "Регион" (flag clear). The switch works only while the
// address is a free-text one ("ТипАдреса" 2).
#pragma once

#include "guestdomain/forms/virtual_flag_switch.h"

inline constexpr char kFreeTextRegionFlag[] = "ФИАС";
inline constexpr char kFreeTextRegionLink[] = "VirtualFieldsLink_IsFIAS";

class TVFHVirtualFlag_NotFIASRegion : public TVFHVirtualFlag {
  KALO_CLASS(TVFHVirtualFlag_NotFIASRegion, TVFHVirtualFlag)
 public:
  TVFHVirtualFlag_NotFIASRegion(const TFieldSwitcherByVirtualFlagFieldNames& Names,
                                TFHSwitchFieldsByVirtualFlag* Switch, TDataSet* Address);
  // Only for a free-text address.
  void SetVirtualFields() override;
  bool IsActive() override;

 private:
  TDataSet* address_;
};

class TFHSwitchFieldsByVirtualFlag_NotFIASRegion : public TFHSwitchFieldsByVirtualFlag {
  KALO_CLASS(TFHSwitchFieldsByVirtualFlag_NotFIASRegion, TFHSwitchFieldsByVirtualFlag)
 public:
  TVirtualFieldsHandler* InstanceVirtualFieldsHandler() override;
  // The card's address holds the chosen region, the free-text part the
  // typed one.
  TDataSet* GetTrueFieldDataSet() override;
  TDataSet* GetFalseFieldDataSet() override;

 protected:
  friend class TFHSwitchFieldsByVirtualFlag;
  using TFHSwitchFieldsByVirtualFlag::TFHSwitchFieldsByVirtualFlag;
};

// The region switch of an address card built from its frames: default flag
// true, the shown field required.
TFHSwitchFieldsByVirtualFlag* InstallFreeTextRegionSwitch(tCommonViewEditForm* Form);
