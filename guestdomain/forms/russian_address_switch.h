// The address of a registered Russian citizen: a Russian address
// ("КодАдреса") or a foreign one ("КодИнАдрес"), switched by the virtual
// flag "АдресРФ" of the card's link "VirtualFieldsLink_IsRussianAddress".
// A citizen whose document is of a type of group 51 (a document of a
// Russian living abroad) has a foreign address only: the check box is
// disabled and shows false.
//
// The document may change while the card is open: the switch re-evaluates
// when "ДокумРФ" changes and after each commit of the connection while a
// document card is open (its context "JYYW7LD2K" on the application).
#pragma once

#include "guestdomain/forms/document_card.h"
#include "guestdomain/forms/virtual_flag_switch.h"

class TCustomConnection;
class TIdleClient;
class TIdleManager;

inline constexpr char kRussianAddressFlag[] = "АдресРФ";
inline constexpr char kForeignAddressField[] = "КодИнАдрес";
inline constexpr char kRussianAddressField[] = "КодАдреса";
inline constexpr char kRussianCitizenDocumentField[] = "ДокумРФ";
// Document types of citizens who live abroad.
inline constexpr uint16_t kForeignAddressDocumentGroup = 51;
// The reason under which the check box is disabled.
inline constexpr char kForeignAddressDisableReason[] = "IV5UN1RTC";

class TVFHIsRussianAddressVirtualFlag : public TVFHVirtualFlag {
  KALO_CLASS(TVFHIsRussianAddressVirtualFlag, TVFHVirtualFlag)
 public:
  // Manager: the idle manager of the card.
  TVFHIsRussianAddressVirtualFlag(const TFieldSwitcherByVirtualFlagFieldNames& Names,
                                  TFHSwitchFieldsByVirtualFlag* Switch, TIdleManager* Manager);

  // As the base, then a document that demands a foreign address clears the
  // flag; the frames follow at the next idle pass.
  void SetVirtualFields() override;
  // As the base, then the check box is enabled exactly when the document
  // does not demand a foreign address.
  void CheckVirtualFieldsEnabled() override;
  // The master's "ДокумРФ" names a document of a type in group 51.
  bool DocumentDemandsForeignAddress();

 protected:
  ~TVFHIsRussianAddressVirtualFlag() override;

 private:
  void IdleSelect();

  TIdleClient* idle_;                        // owned
  TCustomConnection* connection_ = nullptr;  // looked up once
};

class TFHSwitchIsRussianAddressFieldsByVirtualFlag : public TFHSwitchFieldsByVirtualFlag {
  KALO_CLASS(TFHSwitchIsRussianAddressFieldsByVirtualFlag, TFHSwitchFieldsByVirtualFlag)
 public:
  TVirtualFieldsHandler* InstanceVirtualFieldsHandler() override;

 protected:
  friend class TFHSwitchFieldsByVirtualFlag;
  using TFHSwitchFieldsByVirtualFlag::TFHSwitchFieldsByVirtualFlag;
  // Also follows "ДокумРФ" and the connection's commits.
  void AfterConstruction() override;

 private:
  void Reevaluate();
  void DocumentChanged(TField* Field, const Variant& PrevValue, TChangeType ChangeType);
  void hnd_FinishTransaction(TComEvent& event);
};

// The link component of the card (it must exist).
TVirtualFieldsLink* GetIsRussianAddressVirtualFieldsLink(TComponent* Form);
// The address switch of a registration card of a Russian citizen: true
// (a Russian address) by default, not required.
TFHSwitchFieldsByVirtualFlag* InstallGuestcoreFormHandlers_RegRF(tCommonViewEditForm* Form);
