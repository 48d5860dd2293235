/*
 * Runs the window that shows a report's nodes as a tree and lets the user add, delete, rename,
 * filter, sort and relink them. BuildNodesForm loads the form, fills the tree and ties its named
 * actions to the handlers, which work on the focused node, change the report, mark the designer
 * modified and bring the tree up to date. The nodes_ map leads from a branch to its report node
 * and must have an entry before Show draws that branch. Moving the focus makes the designer
 * refresh its cells for the new node.
 */
#include "uiframework/forms/reports/designer/node_editor.h"

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/views.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/browser/browser_services.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/reports/banded/ar_edit_rep.h"
#include "uiframework/forms/reports/designer/report_designer.h"
#include "uiframework/forms/reports/designer/sort_dialog.h"
#include "uiframework/reports/node_commands.h"
#include "uiframework/reports/report_params.h"

// Starts out null and is to be set from elsewhere; while it is null, the table choice in AddNode
// answers false, as if nothing had been picked.
TSelectTableFromTreeProc SelectTableFromTreeProc = nullptr;

namespace {

// Columns 0 to 2 hold the link, request and sort icons, so the name comes fourth.
constexpr int kNameColumn = 3;

// An index without a picture, -1 included, gives an empty icon; Show relies on this to clear an
// icon that no longer applies.
QIcon ImageOf(int Index) {
  QStyle* style = QApplication::style();
  switch (Index) {
    case kImageSorted:
      return style->standardIcon(QStyle::SP_ArrowUp);
    case kImageRequest:
      return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case kImageNestedTable:
      return style->standardIcon(QStyle::SP_DirIcon);
    case kImageOtherLink:
      return style->standardIcon(QStyle::SP_DialogNoButton);
    default:
      return QIcon();
  }
}

}  // namespace

// Created with new and not kept: it closes itself when the control is destroyed.
tfhFormModalEscCloser::tfhFormModalEscCloser(TWinControl* Control) : control_(Control) {
  InstallEventHandler(Control, kEvDestroying,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Control, kEvControlKeyDown,
                      TComEventHandler::Bind<&tfhFormModalEscCloser::hnd_KeyDown>(this));
}

void tfhFormModalEscCloser::hnd_KeyDown(TComEvent& Event) {
  // The other handlers get the key first, so Escape (27) cancels the form only if none of them has
  // used it.
  PassEvent(Event);
  auto* data = static_cast<TEvent_Control_Key*>(Event.Data);
  if (Event.Handled || data->Key != 27) return;
  Event.Handled = true;
  if (TCustomForm* form = GetParentForm(control_)) form->SetModalResult(mrCancel);
}

tNodeEditor::tNodeEditor(tReportDesigner* Designer) : designer_(Designer) {}

tNodeEditor::~tNodeEditor() {
  // The designer's pointer is cleared before the form and its tree are freed, and only if it still
  // points at this tree; one set by another editor stays.
  if (designer_->NodeTree == tree_) designer_->NodeTree = nullptr;
  if (form_ != nullptr) FreeObject(form_);
}

// Gives nil for a nil or unknown branch, so callers can pass the tree's selection on unchecked and
// test only the result.
tFDItem* tNodeEditor::NodeOf(TTreeNode* Node) const {
  auto it = nodes_.find(Node);
  return it == nodes_.end() ? nullptr : it->second;
}

// The map is keyed by branch, so the way back is a search through all entries; a node without a
// branch gives nil.
TTreeNode* tNodeEditor::TreeNodeOf(const tFDItem* Node) const {
  for (const auto& [tree, node] : nodes_)
    if (node == Node) return tree;
  return nullptr;
}

tFDItem* tNodeEditor::Focused() const { return NodeOf(tree_->Selected()); }

void tNodeEditor::Focus(const tFDItem* Node) { tree_->SetSelected(TreeNodeOf(Node)); }

std::string tNodeEditor::GetTreeNodeText(const tFDItem* Node) const { return Node->GetVName(); }

int tNodeEditor::GetImageIndexEx(const tFDItem* Node, int Column) const {
  switch (Column) {
    case 0:
      return NodeLinkImage(Node);
    case 1:
      return Node->Request != nullptr ? kImageRequest : -1;
    case 2:
      return Node->SortList != nullptr ? kImageSorted : -1;
    default:
      return -1;
  }
}

bool tNodeEditor::IsBold(const tFDItem* Node) const {
  return Node->RecUsers != 0 || Node->SetUsers != 0;
}

void tNodeEditor::Show(TTreeNode* TreeNode) {
  // The result is used without a nil check: the branch must already be in nodes_.
  const tFDItem* node = NodeOf(TreeNode);
  QTreeWidgetItem* item = TreeNode->QtItem();
  item->setText(0, QString());
  item->setText(kNameColumn, ToQString(GetTreeNodeText(node)));
  // All three icons are set anew each time, so one Show after an edit both adds and removes them.
  for (int c = 0; c < 3; ++c) item->setIcon(c, ImageOf(GetImageIndexEx(node, c)));
  QFont font = item->font(kNameColumn);
  font.setBold(IsBold(node));
  item->setFont(kNameColumn, font);
}

void tNodeEditor::AddBranch(TTreeNode* Parent, tFDItem* Node) {
  TTreeNode* branch = tree_->Items()->AddChildObject(Parent, "", Node);
  // Must come before Show, which finds the node through this map.
  nodes_[branch] = Node;
  branch->QtItem()->treeWidget()->setColumnCount(kNameColumn + 1);
  Show(branch);
  tFDCollection* all = designer_->Report->Nodes();
  // The report keeps its nodes in one flat collection, so each level scans it for nodes whose
  // Chief is this one. With A at the root, B under A and C under B, the calls nest A, B, C. The
  // recursion ends only because Chief links form no loop; siblings keep the collection's order.
  for (int i = 0; i < all->Count(); ++i)
    if (all->Item(i)->Chief == Node) AddBranch(branch, all->Item(i));
}

void tNodeEditor::Fill() {
  // Emptied before the tree, so a focus change raised while the items are cleared finds nil here
  // and not a node that may already be deleted.
  nodes_.clear();
  tree_->Items()->Clear();
  tFDCollection* all = designer_->Report->Nodes();
  for (int i = 0; i < all->Count(); ++i)
    if (all->Item(i)->Chief == nullptr) AddBranch(nullptr, all->Item(i));
  // Expanding waits until the whole tree is built, when each branch has its children.
  for (const auto& [tree, node] : nodes_) tree->Expand();
}

TForm* tNodeEditor::BuildNodesForm(bool Commands) {
  static const TObjectXMLClasses classes{"TForm",     "TTreeView",   "TPopupMenu",
                                         "TMenuItem", "TActionList", "TAction"};
  form_ = new TForm(nullptr);
  LoadAllowedComponentFromResource(form_, FormsModule(), kNodesLayout, classes);
  tree_ = As<TTreeView>(FindComponentByName(form_, "VirtualStringTree", true));
  // Lends the tree to the designer; the destructor takes it back.
  designer_->NodeTree = tree_;
  auto* widget = qobject_cast<QTreeWidget*>(tree_->Widget());
  // The control's widget may be the tree itself or a wrapper around it, so the child search is the
  // second try.
  if (widget == nullptr) widget = tree_->Widget()->findChild<QTreeWidget*>();
  widget->setColumnCount(kNameColumn + 1);
  // Moves the indentation and expand marks from the first column to the name, leaving the icon
  // columns aligned at the left.
  widget->setTreePosition(kNameColumn);
  for (int c = 0; c < kNameColumn; ++c) widget->setColumnWidth(c, 20);
  // Set before the first node is selected below, so that selection can already refresh the
  // designer's cells.
  tree_->SetOnChange(TTVChangedEvent::Bind<&tNodeEditor::onNodeTreeFocusChanged>(this));
  new tfhFormModalEscCloser(tree_);
  Fill();
  if (tree_->Items()->Count() > 0) tree_->SetSelected(tree_->Items()->GetFirstNode());
  if (!Commands) {
    auto* actions = As<TActionList>(FindComponentByName(form_, "ActionList", true));
    // Without commands the window serves only for picking a node: the actions are disabled and no
    // handlers are installed.
    for (int i = 0; i < actions->ActionCount(); ++i)
      if (auto* action = As<TCustomAction>(actions->Actions(i))) action->SetEnabled(false);
    return form_;
  }
  const std::pair<const char*, TComEventHandler> commands[] = {
      {"AddNode", TComEventHandler::Bind<&tNodeEditor::hnd_addNode>(this)},
      {"AddTableNode", TComEventHandler::Bind<&tNodeEditor::hnd_addNodeFromTable>(this)},
      {"DelNode", TComEventHandler::Bind<&tNodeEditor::hnd_DelNode>(this)},
      {"NodeAttributes", TComEventHandler::Bind<&tNodeEditor::hnd_NodeAttributes>(this)},
      {"Sort", TComEventHandler::Bind<&tNodeEditor::hnd_NodeSort>(this)},
      {"LinkKind", TComEventHandler::Bind<&tNodeEditor::hnd_NodeLinkKind>(this)}};
  for (const auto& [name, handler] : commands)
    InstallEventHandler(FindComponentByName(form_, name, true), kEvActionExecute, handler);
  InstallEventHandler(FindComponentByName(form_, "Query", true), kEvActionExecute,
                      TComEventHandler::Bind<&tNodeEditor::hnd_addNodeQuery>(this));
  return form_;
}

void tNodeEditor::Execute() {
  // The form is built once and reused by later calls; one already built without commands stays
  // that way.
  if (form_ == nullptr) BuildNodesForm();
  form_->ShowModal();
}

void tNodeEditor::onNodeTreeFocusChanged(TObject*, TTreeNode* Node) {
  designer_->RefrehCells(NodeOf(Node));
}

void tNodeEditor::AddNode(bool FromField) {
  tFDItem* focused = Focused();
  if (focused == nullptr) return;
  TCustomConnection* connection = designer_->Connection;
  tFDItem* node = AddNodeEx(designer_->Report, focused, FromField,
                            [connection](TObject* From, PTransferInfo& Path) {
                              return SelectTableFromTreeProc != nullptr &&
                                     SelectTableFromTreeProc(connection, From, Path);
                            });
  // Nil means no node was made, and the report keeps its unmodified state.
  if (node == nullptr) return;
  designer_->Modified = true;
  // Only the new branch is added, with no refill, so the other branches stay as the user left
  // them.
  TTreeNode* branch = tree_->Items()->AddChildObject(TreeNodeOf(focused), "", node);
  nodes_[branch] = node;
  Show(branch);
  TreeNodeOf(focused)->Expand();
}

void tNodeEditor::hnd_addNode(TComEvent& Event) {
  Event.Handled = true;
  AddNode(true);
}

void tNodeEditor::hnd_addNodeFromTable(TComEvent& Event) {
  Event.Handled = true;
  AddNode(false);
}

void tNodeEditor::hnd_DelNode(TComEvent& Event) {
  Event.Handled = true;
  tFDItem* node = Focused();
  // A node without a Chief is a root and cannot be deleted here.
  if (node == nullptr || node->Chief == nullptr) return;
  if (MessageBox(os::AnsiToOem(_SDeleteNodeQuestion), kMbKindWarning | kMbOkCancel) != kMbResultOk)
    return;
  // Read before DeleteNode, after which the node must not be touched; the focus then moves to this
  // parent.
  tFDItem* chief = node->Chief;
  DeleteNode(designer_->Report, node);
  designer_->Modified = true;
  // A full refill drops every map entry, including those of deleted nodes, before Focus looks up
  // the parent.
  Fill();
  Focus(chief);
  designer_->EditGrid->Rep()->DeleteAll();
  designer_->FillCells();
}

void tNodeEditor::hnd_addNodeQuery(TComEvent& Event) {
  Event.Handled = true;
  tFDItem* node = Focused();
  // A request needs a table to select from, so the node must have a link path whose first step
  // names one.
  if (node == nullptr || node->Chief == nullptr || node->TransInfo == nullptr ||
      node->TransInfo->Count() == 0 || node->TransInfo->Items[0].Table == nullptr)
    return;
  if (node->Request == nullptr) {
    node->Request = NewRootReq(node->Table(), rqAnd);
    InstallChiefNodesParamsSupport(node, node->Request);
    // The request's protection level is the user's access level.
    tReqProperty prop = GetReqProperty(node->Request);
    // The low byte keeps the other flags and the high byte takes the level: flags 0x0103 with
    // level 5 become 0x0503.
    prop.Flags = static_cast<uint16_t>((prop.Flags & 0x00FF) | ((UserAccessLevel & 0xFF) << 8));
    SetReqProperty(node->Request, prop);
  } else if (auto* request = dynamic_cast<tRequest*>(node->Request)) {
    request->ValidateRequest();
  }
  TEvent_ExecReqForm data;
  data.Mode = kNodeRequestMode;
  data.Connection = designer_->Connection;
  data.Request = node->Request;
  SendEvent(GetAppEventList(), kEvExecReqForm, &data);
  // The event's receiver may have put another request, or none, into the data, so the node takes
  // back whatever is there. A root created above that gained no conditions is then dropped again
  // by the check below.
  node->Request = data.Request;
  // A request left without conditions is dropped rather than stored.
  if (node->Request != nullptr && GetReqProperty(node->Request).FirstChild == nullptr)
    FreeReqHandle(node->Request);
  designer_->Modified = true;
  Show(TreeNodeOf(node));
}

void tNodeEditor::hnd_NodeAttributes(TComEvent& Event) {
  Event.Handled = true;
  tFDItem* node = Focused();
  if (node == nullptr || node->Chief == nullptr) return;
  static const TObjectXMLClasses classes{"TForm", "TLabel", "TEdit", "TCheckBox", "TButton"};
  Owned<TForm> dialog = MakeOwned<TForm>();
  LoadAllowedComponentFromResource(dialog.get(), FormsModule(), kNodeAttributesLayout, classes);
  auto* edit = As<TEdit>(FindComponentByName(dialog.get(), "Edit", true));
  auto* useQuery = As<TCheckBox>(FindComponentByName(dialog.get(), "UseQuery", true));
  auto* useSort = As<TCheckBox>(FindComponentByName(dialog.get(), "UseSort", true));
  const tNodeAttributes now = GetNodeAttributes(node);
  edit->SetText(now.Name);
  useQuery->SetChecked(now.UseQuery);
  useSort->SetChecked(now.UseSort);
  // Nothing has been written to the node up to here, so cancelling leaves it as it was; the dialog
  // is freed on either path.
  if (dialog->ShowModal() != mrOk) return;
  SetNodeAttributes(node, {edit->Text(), useQuery->Checked(), useSort->Checked()});
  designer_->Modified = true;
  Show(TreeNodeOf(node));
}

void tNodeEditor::hnd_NodeSort(TComEvent& Event) {
  Event.Handled = true;
  tFDItem* node = Focused();
  if (node == nullptr || node->Chief == nullptr) return;
  // The dialog starts from the node's present sort order, and its result is stored only after
  // acceptance.
  tSortDialogHandler dialog(node->Table(), NodeSortArray(node));
  if (!dialog.Execute()) return;
  SetNodeSortArray(node, dialog.Sort());
  designer_->Modified = true;
  Show(TreeNodeOf(node));
}

void tNodeEditor::hnd_NodeLinkKind(TComEvent& Event) {
  Event.Handled = true;
  tFDItem* node = Focused();
  if (node == nullptr || !HasLinkField(node)) return;
  const std::string current = LinkKindText(node->Link);
  static const TObjectXMLClasses classes{"TForm", "TRadioGroup", "TButton"};
  Owned<TForm> dialog = MakeOwned<TForm>();
  LoadAllowedComponentFromResource(dialog.get(), FormsModule(),
                                   IsCodeLink(node) ? kCodeLinkKindLayout : kLinkKindLayout,
                                   classes);
  auto* group = As<TRadioGroup>(FindComponentByName(dialog.get(), "LinkKind", true));
  // If the present kind is not among this layout's choices, IndexOf gives -1 and no button is
  // marked; OK without a choice then ends below with no change.
  group->SetItemIndex(group->Items()->IndexOf(current));
  if (dialog->ShowModal() != mrOk || group->ItemIndex() < 0) return;
  RequestType kind = slEqual;
  // The choice is turned back into a link kind by its caption, so the layout's texts must be ones
  // LinkKindOfText knows; for others the link stays unchanged.
  if (!LinkKindOfText(group->Items()->Get(group->ItemIndex()), kind)) return;
  node->Link = kind;
  designer_->Modified = true;
  Show(TreeNodeOf(node));
}
