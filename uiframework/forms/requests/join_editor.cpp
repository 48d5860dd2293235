/*
 * Edits the tree of joined tables of a condition, together with the request and the name of each
 * node. The tree view is rebuilt by Fill from join_, a working list whose item 0 is the
 * condition's own table, and each command finds its item through the selected node, changes the
 * data and calls Fill again. Tables and node requests change only in join_ until Confirm hands it
 * to the condition. The conditions of item 0 are different: they live in the condition's
 * sub-request and are edited there directly.
 */
#include "uiframework/forms/requests/join_editor.h"

#include <string>
#include <utility>
#include <vector>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/rs_list.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/views.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/pictures/image_list.h"
#include "uiframework/forms/requests/field_pickers.h"
#include "uiframework/forms/requests/req_tree_form.h"
#include "uiframework/requests/dataset_table.h"
#include "uiframework/requests/join_model.h"

namespace {
// The actions whose enabled state UpdateActions sets; each of them also gets the update handler.
constexpr const char* kActions[] = {"actAddTable", "actDelNode", "actRequest",
                                    "actDelReq",   "actName",    "actHelp"};
constexpr char kDeleteNodeQuestion[] =
    "Вы действительно хотите удалить узел, со всеми подчиненными?";
constexpr char kRemoveRequestQuestion[] = "Вы действительно хотите убрать ограничение c узла?";
// The designer flags of the nested designers: the sub-request keeps the
// caller's master, parameter and global flags and is edited in place; a
// node's request belongs to its table, takes masters and global parameters
// but no query parameters, and is edited as a copy.
constexpr uint16_t kRootRequestFlags = 0x2F;
constexpr uint16_t kNodeRequestFlags = 0x1B;

bool Confirmed(const char* question) {
  return MessageBox(os::AnsiToOem(question), kMbKindWarning | kMbOkCancel) == kMbResultOk;
}
}  // namespace

tJoinEditorForm::tJoinEditorForm(TCustomConnection* Connection, const tLinkSources& Links,
                                 TDataSet* DataSet, uint16_t Flags, tLimitReq* Condition)
    : connection_(Connection),
      links_(Links),
      dataSet_(DataSet),
      flags_(Flags),
      condition_(Condition),
      form_(new TForm) {
  // An existing list is copied, so cancelling leaves the condition's own list as it was. A missing
  // or empty one is replaced by a new list on the condition's table.
  auto* own = dynamic_cast<tRSCollection*>(Condition->ReqLimit()->RSList());
  join_ = own != nullptr && own->Count() > 0
              ? CopyRSList(own)
              : new tRSCollection(Condition->GetTable(), Condition->ReqLimit());
  static const TObjectXMLClasses classes{"TForm",     "TTreeView",   "TButton", "TPopupMenu",
                                         "TMenuItem", "TActionList", "TAction", "TSImageList"};
  LoadAllowedComponentFromResource(form_, FormsModule(), kJoinEditorLayout, classes);
  // The tree draws its pictures from the layout's own list; a layout without
  // it is refused like one without any other named part.
  SetFormIcon(form_, FindComponentOfClass<TSImageList>(form_, "ImageList1"), "imConstructor");
  tree_ = FindComponentOfClass<TTreeView>(form_, "JoinTreeView");
  const std::pair<const char*, TComEventHandler> commands[] = {
      {"actAddTable", TComEventHandler::Bind<&tJoinEditorForm::hnd_AddTable>(this)},
      {"actDelNode", TComEventHandler::Bind<&tJoinEditorForm::hnd_DelNode>(this)},
      {"actRequest", TComEventHandler::Bind<&tJoinEditorForm::hnd_Request>(this)},
      {"actDelReq", TComEventHandler::Bind<&tJoinEditorForm::hnd_DelReq>(this)},
      {"actName", TComEventHandler::Bind<&tJoinEditorForm::hnd_Name>(this)}};
  for (const auto& [name, handler] : commands)
    InstallEventHandler(Action(name), kEvActionExecute, handler);
  for (const char* name : kActions)
    InstallEventHandler(Action(name), kEvActionUpdate,
                        TComEventHandler::Bind<&tJoinEditorForm::hnd_Update>(this));
  Fill(0);
}

tJoinEditorForm::~tJoinEditorForm() {
  FreeObject(form_);
  // After Confirm the list belongs to the condition and join_ is null, so it is freed here only
  // when the window was not confirmed.
  if (join_ != nullptr) FreeObject(join_);
}

TAction* tJoinEditorForm::Action(const char* Name) const {
  return FindComponentOfClass<TAction>(form_, Name);
}

// Tells whether the sub-request has at least one child; this stands in for a request of item 0.
bool tJoinEditorForm::HasConditions() const {
  return GetReqProperty(condition_->ReqLimit()).FirstChild != nullptr;
}

// Rebuilds the whole tree from join_ and selects the item with the given index. Nodes hold plain
// pointers to the items, so each command that changes the list has to end with this call.
void tJoinEditorForm::Fill(int Selected) {
  tree_->Items()->Clear();
  std::vector<TTreeNode*> nodes(static_cast<size_t>(join_->Count()), nullptr);
  for (int i = 0; i < join_->Count(); ++i) {
    tRSItem* item = join_->Item(i);
    TTreeNode* parent = nullptr;
    // Parents are looked for only among earlier items, so the list must keep a parent before its
    // children. An item whose parent is not found there gets no node.
    for (int p = 0; p < i; ++p)
      if (join_->Item(p) == item->Parent()) parent = nodes[static_cast<size_t>(p)];
    if (i > 0 && parent == nullptr) continue;
    TTreeNode* node = tree_->Items()->AddChildObject(parent, JoinNodeText(item), item);
    const bool request = i == 0 ? HasConditions() : item->Request() != nullptr;
    node->SetImageIndex(request ? kImRequest : kImTableWindow);
    nodes[static_cast<size_t>(i)] = node;
  }
  if (!nodes.empty() && nodes[0] != nullptr) nodes[0]->Expand();
  for (TTreeNode* node : nodes)
    if (node != nullptr && node->Parent() != nullptr) node->Parent()->Expand();
  // An index outside the list falls back to item 0.
  const size_t at = Selected >= 0 && Selected < join_->Count() ? size_t(Selected) : 0;
  if (!nodes.empty() && nodes[at] != nullptr) tree_->SetSelected(nodes[at]);
  UpdateActions();
}

// Gives the index in join_ of the selected node, or -1 when nothing is selected; the commands test
// for that before using it.
int tJoinEditorForm::SelectedItem() const {
  TTreeNode* node = tree_->Selected();
  if (node == nullptr) return -1;
  return join_->IndexOf(node->Data());
}

void tJoinEditorForm::UpdateActions() {
  const int i = SelectedItem();
  for (const char* name : kActions) Action(name)->SetEnabled(i >= 0);
  if (i < 0) return;
  // Item 0 is the condition's own table, so it can be neither deleted nor renamed.
  Action("actDelNode")->SetEnabled(i > 0);
  Action("actName")->SetEnabled(i > 0);
  Action("actDelReq")->SetEnabled(i == 0 ? HasConditions() : join_->Item(i)->Request() != nullptr);
}

void tJoinEditorForm::AddTable() {
  const int i = SelectedItem();
  if (i < 0) return;
  tRSItem* parent = join_->Item(i);
  // The path starts at the selected node's table; for item 0 that table comes from the condition.
  TObject* table = i == 0 ? condition_->GetTable() : parent->GetTableDescr();
  PTransferInfo path =
      SelectTableFromTree(DataSetConnection(dataSet_, connection_), TPoint{0, 0},
                          table != nullptr ? mdbapi::GetName(table) : "", nullptr, true, true);
  if (path == nullptr) return;
  // The new item goes directly behind its parent, which keeps parents first: under item 2 it
  // becomes item 3, and the former item 3 moves to 4.
  join_->AtInsert(i + 1, new tRSItem(parent, path));
  // Only adding and deleting nodes set this flag, which makes Confirm fit the condition to the new
  // set of tables.
  changed_ = true;
  Fill(i + 1);
}

void tJoinEditorForm::DeleteNode() {
  const int i = SelectedItem();
  // Item 0 is refused here as well as in UpdateActions, so the rule does not depend on the action
  // being disabled.
  if (i <= 0 || !Confirmed(kDeleteNodeQuestion)) return;
  DeleteJoinSubtree(join_, i);
  changed_ = true;
  Fill(0);
}

void tJoinEditorForm::EditRequest() {
  const int i = SelectedItem();
  if (i < 0) return;
  if (i == 0) {
    // The sub-request is edited in place, so a full copy is taken first and put back if the nested
    // designer is cancelled.
    Owned<TObject> undo(CopyReq(condition_->ReqLimit()));
    tRequest* edited = condition_->ReqLimit();
    if (ExecReqForm(flags_ & kRootRequestFlags, "", connection_, links_, dataSet_, edited)) {
      // A loaded request replaced (and freed) the sub-request.
      if (auto* sub = dynamic_cast<tReqLimit*>(edited);
          sub != nullptr && sub != condition_->ReqLimit())
        condition_->SetReqLim(sub);
    } else {
      if (edited != condition_->ReqLimit()) FreeObject(edited);
      // Release passes the copy on to the condition; otherwise the Owned holder would free it at
      // the end of this block.
      condition_->SetReqLim(static_cast<tReqLimit*>(undo.release()));
    }
    Fill(0);
    return;
  }
  tRSItem* item = join_->Item(i);
  // The nested designer needs a request to work on, so a node without one gets an empty one joined
  // by "and". If it is still empty afterwards, the check at the end removes it again.
  if (item->Request() == nullptr) {
    tRootReq* fresh = NewRootReq(item->GetTableDescr(), rqAnd);
    SetReqRPL(fresh, static_cast<uint8_t>(UserAccessLevel));
    item->SetReq(fresh);
  }
  // The node's request sees the other tables of the join.
  const auto bind = [this](tRequest* request) {
    if (auto* root = dynamic_cast<tRootReq*>(request)) root->SetFieldInfo(join_->ParamFIMethod());
    request->ValidateRequest();
  };
  // The binding is done before copying and once more on the result, because the designer may
  // return a different request object from the one it was given.
  bind(item->Request());
  auto* edited = static_cast<tRequest*>(CopyReq(item->Request()));
  if (ExecReqForm(kNodeRequestFlags, "", connection_, links_, dataSet_, edited)) {
    // A node's request takes no query parameters, so a parameter record left on it is dropped.
    if (auto* root = dynamic_cast<tRootReq*>(edited)) root->SetParamRec(nullptr);
    bind(edited);
    item->SetReq(edited);
  } else {
    FreeObject(edited);
  }
  // Runs after cancelling too, so a node never keeps a request without conditions, and its picture
  // in the tree stays right.
  if (GetReqProperty(item->Request()).FirstChild == nullptr) item->SetReq(nullptr);
  Fill(i);
}

void tJoinEditorForm::RemoveRequest() {
  const int i = SelectedItem();
  if (i < 0 || !Confirmed(kRemoveRequestQuestion)) return;
  if (i == 0) {
    tReqProperty prop = GetReqProperty(condition_->ReqLimit());
    // The sub-request itself has to stay, so only its children are freed, one at a time. The
    // property is read again after each, since the old copy still points to the freed child; the
    // loop ends because a freed child leaves its parent.
    while (prop.FirstChild != nullptr) {
      FreeObject(prop.FirstChild);
      prop = GetReqProperty(condition_->ReqLimit());
    }
  } else {
    join_->Item(i)->SetReq(nullptr);
  }
  Fill(i);
}

void tJoinEditorForm::EditNodeName() {
  const int i = SelectedItem();
  if (i <= 0) return;
  std::string name = join_->Item(i)->Title();
  // The input dialog is reached through a function pointer that may be unset; the command then
  // does nothing, just as after a cancel.
  if (InputQueryProc == nullptr || !InputQueryProc("Атрибуты узла", "Имя узла", name)) return;
  join_->Item(i)->SetTitle(name);
  Fill(i);
}

// This and the next four handlers mark the event as handled and pass on to the command of the same
// purpose.
void tJoinEditorForm::hnd_AddTable(TComEvent& Event) {
  Event.Handled = true;
  AddTable();
}
void tJoinEditorForm::hnd_DelNode(TComEvent& Event) {
  Event.Handled = true;
  DeleteNode();
}
void tJoinEditorForm::hnd_Request(TComEvent& Event) {
  Event.Handled = true;
  EditRequest();
}
void tJoinEditorForm::hnd_DelReq(TComEvent& Event) {
  Event.Handled = true;
  RemoveRequest();
}
void tJoinEditorForm::hnd_Name(TComEvent& Event) {
  Event.Handled = true;
  EditNodeName();
}

// One handler serves all the actions, and each update event refreshes the whole set.
void tJoinEditorForm::hnd_Update(TComEvent& Event) {
  Event.Handled = true;
  UpdateActions();
}

void tJoinEditorForm::Confirm() {
  // The condition is fitted while join_ is still held here; after the next two lines the editor
  // has no list, so no command may run any more.
  if (changed_) FitConditionToJoin(condition_, join_);
  condition_->ReqLimit()->SetRSList(join_);
  join_ = nullptr;
}

bool tJoinEditorForm::Execute() {
  if (form_->ShowModal() != mrOk) return false;
  Confirm();
  return true;
}

bool ExecReqJoinEditor(TCustomConnection* Connection, const tLinkSources& Links, TDataSet* DataSet,
                       uint16_t Flags, tLimitReq* Condition) {
  // The constructor uses the condition and its sub-request without testing them, so both are
  // checked here. False therefore means either nothing to edit or a cancelled window.
  if (Condition == nullptr || Condition->ReqLimit() == nullptr) return false;
  tJoinEditorForm editor(Connection, Links, DataSet, Flags, Condition);
  return editor.Execute();
}
