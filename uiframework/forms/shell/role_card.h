// The record card of a role ("RTROLES"): the role's fields, what the role
// is made of (elementary rights or sub-roles, never both) and the detail
// list of that kind, the priority of sub-roles and the role's resulting
// rights. The detail lists are opened inside the card (marked with
// kRightsDetailAttr), so their rows may be edited here only.
#pragma once

#include <cstdint>
#include <string_view>

#include "uiframework/forms/cards/card_handler.h"

class TButton;
class TCustomConnection;
class TDataSet;
class TPanel;
class TRadioGroup;
class TTableBrowser;

inline constexpr char kRoleCardLayout[] = "{7B062AF3-AC8B-4F65-8EB5-445232FCB230}";

// "Итоговый список прав" asks the application to show the role's resulting
// rights (data: TEvent_ShowRoleRights, sent on the application list;
// default: ShowRoleElemRights).
inline constexpr std::string_view kEvShowRoleRights = "CV41RPAT5";
struct TEvent_ShowRoleRights {
  TCustomConnection* Connection;
  int32_t Role;
};

// The form of a role's resulting rights.
inline constexpr char kRoleElemRightsForm[] = "{807E56E9-F301-4032-A3AD-0BE146667C39}";

// Shows modally the elementary rights in force for Role (the
// authorization's GetRoleElemRights), read-only. Raises EError when the
// connection has no authorization.
void ShowRoleElemRights(TCustomConnection* Connection, int32_t Role);

// Reads the detail list of a rights card again under its present requests
// (opens it when closed).
void RequeryOrOpen(TDataSet* DataSet);

// Binds the card's components by name (a missing one raises
// EFindComponentByName_NotFound) and dies with the card.
class TFHRole : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHRole, TCommonViewEditFormHandler)
 public:
  explicit TFHRole(tCommonViewEditForm* Form);
  ~TFHRole() override;

 private:
  int32_t Role() const;
  bool CanChange() const;
  // The detail lists show the rows of the current role.
  void LimitDetails();
  // The kind the role is made of decides the choice and the list shown;
  // Reset puts an empty role back on "прав".
  void UpdateContents(bool Reset);
  void ShowSelectedPanel();
  void ChangePriority(bool Increase);

  void hnd_AfterScroll(TComEvent& event);
  void hnd_DetailChanged(TComEvent& event);
  void hnd_DetailAfterInsert(TComEvent& event);
  void hnd_DetailBeforePost(TComEvent& event);
  void hnd_RoleTypeClick(TComEvent& event);
  void hnd_IncreaseClick(TComEvent& event);
  void hnd_DecreaseClick(TComEvent& event);
  void hnd_RightsListClick(TComEvent& event);
  void hnd_FormClose(TComEvent& event);

  TRadioGroup* roleType_;
  TPanel* rightsPanel_;
  TPanel* subrolesPanel_;
  TTableBrowser* subroles_;
  TTableBrowser* rights_;
  TButton* increase_;
  TButton* decrease_;
  TButton* rightsList_;
};
