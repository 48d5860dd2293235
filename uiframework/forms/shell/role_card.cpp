/*
 * Drives a role's card and the modal form of its resulting rights. On each scroll the card's
 * handler limits both detail lists to the current role, then lets the role's contents decide which
 * list is shown and whether the choice is open; a posted or deleted detail row repeats only the
 * second step. The contents come from the connection's authorization or, without one, from the
 * tables. The rights button sends an application event whose default handler opens the form, where
 * a follower object keeps the attribute list on the current right.
 */
#include "uiframework/forms/shell/role_card.h"

#include <string>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/force_post.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/sort_table.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/closers/form_closers.h"
#include "uiframework/forms/shell/authorization_handlers.h"
#include "uiframework/input/record_control.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/rights_guards.h"

namespace {

// The items of RadioGroup_RoleType.
constexpr int kRightsItem = 0;
constexpr int kSubrolesItem = 1;
// The request that limits a detail list to the card's role.
constexpr char kRoleRowsRequest[] = "RoleRows";
constexpr char kRoleField[] = "Код роли";

// The field of a detail list that names the role.
const char* RoleFieldOf(TDataSet* Detail) {
  // A sub-role row holds two roles: "Роль" is the one it belongs to, "Подроль" the one it
  // includes. A dataset whose table name cannot be had is treated like the rights list.
  std::string table;
  return TryGetTableName(Detail, table) && table == "RTSUBROL" ? "Роль" : kRoleField;
}

TRoleContents ContentsOf(TCustomConnection* Connection, int32_t Role) {
  // The card can thus tell the contents on a connection without authorization as well.
  TAuthorization* authorization = nullptr;
  return TryGetAuthorization(Connection, authorization) ? authorization->GetRoleContents(Role)
                                                        : RoleContentsInTables(Connection, Role);
}

// The attribute values of the current right's right object follow the
// rights list of the resulting-rights form; dies with the form.
class TRightAttributesFollower : public TSBaseClass {
  KALO_CLASS(TRightAttributesFollower, TSBaseClass)
 public:
  TRightAttributesFollower(TForm* Form, TDataSet* Rights, TDataSet* Attributes)
      : rights_(Rights), attributes_(Attributes) {
    // Nobody keeps a pointer to this object, so the form's freeing is what ends it.
    InstallEventHandler(Form, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
    InstallEventHandler(rights_, kEvAfterScroll,
                        TComEventHandler::Bind<&TRightAttributesFollower::hnd_Scrolled>(this));
    // The rights list already stands on a row by now, so its attributes are read without waiting
    // for a scroll.
    Follow();
  }

 private:
  void hnd_Scrolled(TComEvent&) { Follow(); }
  void Follow() {
    // With no rights the list is limited to key 0 instead of keeping the values of the last right
    // shown.
    const int32_t rightObject =
        rights_->IsEmpty() ? 0 : rights_->FieldByName("КодОбъПрав")->AsInteger();
    AddReqStr(attributes_, "ProgRequest", GetSelectStr("КодОбъПрав", slEqual, rightObject));
    RequeryOrOpen(attributes_);
  }
  TDataSet* rights_;
  TDataSet* attributes_;
};

void DefaultShowRoleRights(void*, TComEvent& event) {
  // Data must point to a TEvent_ShowRoleRights; it is cast unchecked.
  auto* data = static_cast<TEvent_ShowRoleRights*>(event.Data);
  ShowRoleElemRights(data->Connection, data->Role);
  event.Handled = true;
}

}  // namespace

void RequeryOrOpen(TDataSet* DataSet) {
  ComPtr<IMeridDataSet> merid;
  // Open serves both a closed dataset and one without IMeridDataSet. The right object's card uses
  // this function too.
  if (DataSet->Active() && TryGetIMeridDataSet(DataSet, merid))
    merid->Requery();
  else
    DataSet->Open();
}

void ShowRoleElemRights(TCustomConnection* Connection, int32_t Role) {
  TAuthorization* authorization = nullptr;
  if (!TryGetAuthorization(Connection, authorization))
    throw EError(
        "Показ списка элементарных прав роли. Не удалось получить объект санкционирования.");
  std::string limits;
  {
    // No dataset and a dataset without rows both leave limits empty, which is handled below. The
    // inner block frees the dataset before the form is loaded.
    Owned<TDataSet> inForce(authorization->GetRoleElemRights(Role));
    if (inForce != nullptr) {
      for (inForce->First(); !inForce->Eof(); inForce->Next())
        limits +=
            GetSelectStr("КодЭлПрава", slEqual, inForce->FieldByName("КодЭлПрава")->AsInteger());
    }
  }
  Owned<TForm> form;
  {
    auto* connection = As<TComponent>(Connection);
    Contract(connection != nullptr && GlobalNameSpace() != nullptr,
             "ShowRoleElemRights: a connection component and the component loader");
    // The connection is registered as "DBC" just for the load, so that the layout can find it by
    // that name. It is taken out on both paths, since a name left behind would outlast this call.
    GlobalNameSpace()->Add(connection, "DBC");
    try {
      form.reset(As<TForm>(LoadComponent(nullptr, kRoleElemRightsForm)));
    } catch (...) {
      GlobalNameSpace()->Delete(connection);
      throw;
    }
    GlobalNameSpace()->Delete(connection);
  }
  // As gives null when the loaded component is not a form.
  if (form == nullptr) throw EInvalidCast();
  auto* rights = FindComponentOfClass<TTableBrowser>(form.get(), "RightsBrowser");
  TDataSet* rows = rights->GetDataSet();
  // A role with no rights in force must show an empty list, so no request is built from zero
  // conditions. Otherwise the conditions are joined by "or": rights 3 and 8 show the rows whose
  // "КодЭлПрава" is 3 or 8.
  if (limits.empty()) {
    MakeEmpty(rows);
  } else {
    AddReqStr(rows, "ProgRequest", GetListSelects(opOr, false, limits));
    RequeryOrOpen(rows);
  }
  auto* attributes = FindComponentOfClass<TTableBrowser>(form.get(), "AttrsBrowser");
  rights->SetReadOnly(true);
  attributes->SetReadOnly(true);
  // Created only after the rights rows are set up, because its constructor reads the current row
  // at once.
  new TRightAttributesFollower(form.get(), rows, attributes->GetDataSet());
  new TKeyboardFormCloser(form.get());  // dies with the form
  form->ShowModal();
}

TFHRole::TFHRole(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      roleType_(FindComponentOfClass<TRadioGroup>(Form, "RadioGroup_RoleType")),
      rightsPanel_(FindComponentOfClass<TPanel>(Form, "Panel_ElementaryRights")),
      subrolesPanel_(FindComponentOfClass<TPanel>(Form, "Panel_Subroles")),
      subroles_(FindComponentOfClass<TTableBrowser>(Form, "TableBrowser_Subroles")),
      rights_(FindComponentOfClass<TTableBrowser>(Form, "TableBrowser_ElementaryRights")),
      increase_(FindComponentOfClass<TButton>(Form, "Button_IncreasePriority")),
      decrease_(FindComponentOfClass<TButton>(Form, "Button_DecreasePriority")),
      rightsList_(FindComponentOfClass<TButton>(Form, "Button_RightsList")) {
  using H = TFHRole;
  // Both lists share the same handlers, which therefore take the dataset from the event or compare
  // it with the lists' own.
  for (TTableBrowser* browser : {subroles_, rights_}) {
    browser->SetConnection(GetConnection());
    TDataSet* detail = browser->GetDataSet();
    detail->AddAttr(kRightsDetailAttr);
    InstallEventHandler(detail, kEvAfterInsert,
                        TComEventHandler::Bind<&H::hnd_DetailAfterInsert>(this));
    InstallEventHandler(detail, kEvBeforePost,
                        TComEventHandler::Bind<&H::hnd_DetailBeforePost>(this));
    InstallEventHandler(detail, kEvAfterPost, TComEventHandler::Bind<&H::hnd_DetailChanged>(this));
    InstallEventHandler(detail, kEvAfterDelete,
                        TComEventHandler::Bind<&H::hnd_DetailChanged>(this));
  }
  // The sub-role of the greatest weight comes first.
  SortTable(subroles_->GetDataSet(), {"ВесПодроли", "descend"});
  rightsList_->SetVisible(true);
  InstallEventHandler(GetDataSet(), kEvAfterScroll,
                      TComEventHandler::Bind<&H::hnd_AfterScroll>(this));
  InstallEventHandler(roleType_, kEvControlClick,
                      TComEventHandler::Bind<&H::hnd_RoleTypeClick>(this));
  InstallEventHandler(increase_, kEvControlClick,
                      TComEventHandler::Bind<&H::hnd_IncreaseClick>(this));
  InstallEventHandler(decrease_, kEvControlClick,
                      TComEventHandler::Bind<&H::hnd_DecreaseClick>(this));
  InstallEventHandler(rightsList_, kEvControlClick,
                      TComEventHandler::Bind<&H::hnd_RightsListClick>(this));
  InstallEventHandler(Form, kEvFormClose, TComEventHandler::Bind<&H::hnd_FormClose>(this));
  LimitDetails();
  // False keeps a choice the radio group already has; only a group without one is put on the
  // rights.
  UpdateContents(false);
}

TFHRole::~TFHRole() = default;

int32_t TFHRole::Role() const { return GetDataSet()->FieldByName(kRoleField)->AsInteger(); }

bool TFHRole::CanChange() const { return GetRecordController()->CanChangeRecord(); }

void TFHRole::LimitDetails() {
  for (TTableBrowser* browser : {subroles_, rights_}) {
    TDataSet* detail = browser->GetDataSet();
    // For role 12 the sub-roles are limited by "Роль" = 12 and the rights by "Код роли" = 12.
    AddReqStr(detail, kRoleRowsRequest, GetSelectStr(RoleFieldOf(detail), slEqual, Role()));
    RequeryOrOpen(detail);
    browser->SetReadOnly(!CanChange());
  }
  // The priority buttons stand apart from the lists, so making the lists read-only does not stop
  // them.
  increase_->SetEnabled(CanChange());
  decrease_->SetEnabled(CanChange());
}

void TFHRole::UpdateContents(bool Reset) {
  TDataSet* role = GetDataSet();
  const TRoleContents contents = ContentsOf(GetConnection(), Role());
  switch (contents) {
    case RoleContents_ElemRights:
      roleType_->SetItemIndex(kRightsItem);
      // Rows of one kind close the choice, which keeps a role from getting both. Deleting the last
      // row leads here again through hnd_DetailChanged and opens it.
      roleType_->SetEnabled(false);
      break;
    case RoleContents_Subroles:
      roleType_->SetItemIndex(kSubrolesItem);
      roleType_->SetEnabled(false);
      break;
    case RoleContents_None:
      // Without Reset the user's choice on an empty role stands: after the last sub-role is
      // deleted, the sub-role list stays in view, ready for a new one.
      if (Reset || roleType_->ItemIndex() < 0) roleType_->SetItemIndex(kRightsItem);
      roleType_->SetEnabled(CanChange());
      // The regional administrator's empty service role may only forbid.
      if (role->FieldByName("РазрабРоли")->AsInteger() == kRegionalAdministrator &&
          role->FieldByName("ВидПримен")->AsInteger() == kServiceRole) {
        roleType_->SetItemIndex(kRightsItem);
        roleType_->SetEnabled(false);
      }
      break;
  }
  // Called directly, so the panels do not depend on the index change raising a click.
  ShowSelectedPanel();
}

void TFHRole::ShowSelectedPanel() {
  const bool subroles = roleType_->ItemIndex() == kSubrolesItem;
  subrolesPanel_->SetVisible(subroles);
  rightsPanel_->SetVisible(!subroles);
}

void TFHRole::ChangePriority(bool Increase) {
  TDataSet* rows = subroles_->GetDataSet();
  TAuthorization* authorization = nullptr;
  // Without a current sub-role or an authorization the buttons do nothing.
  if (rows->IsEmpty() || !TryGetAuthorization(GetConnection(), authorization)) return;
  bool changed = false;
  authorization->ChangeSubrolePriority(Role(), rows->FieldByName("Подроль")->AsInteger(), changed,
                                       Increase);
  // changed is filled by the call above; when the order stayed as it was, there is nothing to
  // reread.
  if (!changed) return;
  // Noted before the reread, which may leave the cursor on another row. If sub-role 5 moves from
  // second place to first, the loop below stops at the first row.
  const int32_t sub = rows->FieldByName("Подроль")->AsInteger();
  RequeryOrOpen(rows);
  // The moved sub-role stays the current row.
  for (rows->First(); !rows->Eof(); rows->Next())
    if (rows->FieldByName("Подроль")->AsInteger() == sub) break;
}

void TFHRole::hnd_AfterScroll(TComEvent&) {
  LimitDetails();
  // True, so that the choice made for the previous role does not carry over to an empty one.
  UpdateContents(true);
}

// Serves posts and deletions in both lists: the first row closes the choice, the loss of the last
// one opens it again.
void TFHRole::hnd_DetailChanged(TComEvent&) { UpdateContents(false); }

void TFHRole::hnd_DetailAfterInsert(TComEvent& event) {
  TDataSet* detail = static_cast<TEvent_DataSet_Notify*>(event.Data)->DataSet;
  // The row is tied to the card's role at once, in the field that its own table uses for it.
  detail->FieldByName(RoleFieldOf(detail))->SetAsInteger(Role());
}

void TFHRole::hnd_DetailBeforePost(TComEvent& event) {
  TDataSet* detail = static_cast<TEvent_DataSet_Notify*>(event.Data)->DataSet;
  TDataSet* role = GetDataSet();
  // A sub-role matters only when it is new, a permitting right also when it is edited.
  // "КодВидПрав" is read only for the rights list, as the first test stops the second.
  const bool newSubRole = detail == subroles_->GetDataSet() && detail->State() == dsInsert;
  const bool permitting = detail == rights_->GetDataSet() &&
                          detail->FieldByName("КодВидПрав")->AsInteger() == kPermittingRight;
  // When the card is not being edited it has no unsaved change of kind, so there is nothing to
  // store first.
  if ((!newSubRole && !permitting) ||
      role->FieldByName("РазрабРоли")->AsInteger() != kRegionalAdministrator ||
      (role->State() != dsEdit && role->State() != dsInsert))
    return;
  // A service role turned ordinary is stored first, so that the guards of
  // the detail row judge the role as it now is.
  Owned<TDataSet> stored(
      SelectByFieldValue(GetConnection(), "RTROLES", kRoleField, tReqValue::Int(Role())));
  stored->First();
  // The stored row is compared with the card's present value. The card is posted only when the
  // table still says service role and the card no longer does; with no stored row, or with the
  // same kind in both, it is left in its editing state.
  if (!stored->Eof() && stored->FieldByName("ВидПримен")->AsInteger() == kServiceRole &&
      role->FieldByName("ВидПримен")->AsInteger() != kServiceRole)
    ForcePostData(role, false, true);
}

void TFHRole::hnd_RoleTypeClick(TComEvent&) { ShowSelectedPanel(); }

void TFHRole::hnd_IncreaseClick(TComEvent&) { ChangePriority(true); }

void TFHRole::hnd_DecreaseClick(TComEvent&) { ChangePriority(false); }

void TFHRole::hnd_RightsListClick(TComEvent&) {
  // The data lives on this stack frame, so a handler must not keep the pointer after it returns.
  TEvent_ShowRoleRights data{GetConnection(), Role()};
  SendEventEx(GetAppEventList(), kEvShowRoleRights, &data,
              ProcToEventHandler(&DefaultShowRoleRights));
}

void TFHRole::hnd_FormClose(TComEvent&) {
  // The contents are looked up only when the form closes with mrOk. The message is a warning: this
  // handler does not stop the form from closing, and an empty role stays allowed.
  if (Form->ModalResult() != mrOk || ContentsOf(GetConnection(), Role()) != RoleContents_None)
    return;
  MessageBox("Роль не содержит ни элементарных прав, ни подролей.", kMbKindWarning | kMbOk);
}
