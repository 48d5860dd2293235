/*
 * Runs a modal dialog that edits which fields a grid shows, their order and alignment, and which
 * fields it sorts by. Execute drives it: Load builds the form, Hook connects the handlers, Fill
 * reads the grid's settings into two lists, and Store writes them back only after a confirmed
 * close. In between, the two lists are the working copy that commands, double clicks and drags
 * change. Fields are matched between the lists and the tree by FieldKey. What one list or the tree
 * shows can depend on the other list, so changes are followed by RepaintAll.
 */
#include "uiframework/forms/browser/change_view_dbgrid.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/custom_connection.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/views.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/view_settings.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/grids/field_visualiser.h"
#include "uiframework/forms/grids/grid_info.h"
#include "uiframework/forms/grids/merges_tree_struct.h"
#include "uiframework/forms/pictures/image_indexes.h"
#include "uiframework/forms/requests/field_viewer.h"

namespace {

// Hook walks this table, so an action left out gets neither an execute nor an update handler, and
// each name here must match an action in the form's resource.
constexpr const char *kActionNames[] = {"Action_Ok",
                                        "Action_Cancel",
                                        "Action_SelectInTree",
                                        "Action_RenameField",
                                        "Action_DeleteField",
                                        "Action_ChangeOrder",
                                        "Action_MoveUp",
                                        "Action_MoveDown",
                                        "Action_ToggleGridField",
                                        "Action_TextAlignLeft",
                                        "Action_TextAlignCenter",
                                        "Action_TextAlignRight"};

// The alignment each alignment action sets.
TColumnAlignment AlignmentOf(const std::string &Action) {
  // Any name other than the left and centre ones gives caRight. The last branch of
  // hnd_ActionExecute sends every unmatched action here, so a new action needs a branch of its own
  // there.
  if (Action == "Action_TextAlignLeft") return caLeft;
  if (Action == "Action_TextAlignCenter") return caCenter;
  return caRight;
}

const TObjectXMLClasses &DialogClasses() {
  // Passed to the loader with the form's layout. The field tree's frame is not listed because Load
  // creates it in code.
  static const TObjectXMLClasses classes{"TForm",
                                         "TPanel",
                                         "TLabel",
                                         "TEdit",
                                         "TButton",
                                         "TSplitter",
                                         "TListView",
                                         "TTBXDock",
                                         "TTBXToolbar",
                                         "TTBXItem",
                                         "TTBXSeparatorItem",
                                         "TTBXPopupMenu",
                                         "TActionList",
                                         "TAction",
                                         "TSImageList",
                                         "tMergesTreeStructVisualiser",
                                         "tFieldVisualiser"};
  return classes;
}

// Returns copies in the enumerator's order, so a caller can change the lists while it walks the
// result.
std::vector<tFieldPath> PathsOf(tFieldVisualiser *List, bool SelectedOnly) {
  std::vector<tFieldPath> paths;
  Owned<tFieldEnumerator> items =
      SelectedOnly ? List->SelectedItems()->GetEnumerator() : List->GetEnumerator();
  while (items->MoveNext())
    paths.push_back(List->GetFieldAttributes(items->GetCurrentItem())->Path());
  return paths;
}

// Points into the list's own item, so the result holds only while that item exists. Null means
// that the list has no field with this key.
const tFieldPath *PathOfKey(tFieldVisualiser *List, const std::string &Key) {
  TListItem *item = List->FindItemById(Key);
  return item != nullptr ? &List->GetFieldAttributes(item)->Path() : nullptr;
}

// The first or last selected row in the order the enumerator gives, or -1 when nothing is
// selected.
int SelectedIndex(tFieldVisualiser *List, bool Last) {
  int found = -1;
  Owned<tFieldEnumerator> items = List->SelectedItems()->GetEnumerator();
  while (items->MoveNext()) {
    found = items->GetCurrentItem()->Index();
    if (!Last) break;
  }
  return found;
}

}  // namespace

tChangeViewDBGrid::tChangeViewDBGrid() = default;

tChangeViewDBGrid::~tChangeViewDBGrid() = default;

TAction *tChangeViewDBGrid::Action(const std::string &Name) const {
  return FindComponentOfClass<TAction>(dialog_, Name);
}

// DataSet and GridInfo are kept as plain pointers and used until Store is done, so they must
// outlive the call. Returns true only when the dialog closed with mrOk; on any other result
// GridInfo is not written.
bool tChangeViewDBGrid::Execute(TDataSet *DataSet, TGridInfo *GridInfo, bool CaptionEditable) {
  info_ = GridInfo;
  dataSet_ = DataSet;
  captionEditable_ = CaptionEditable;
  Owned<TForm> dialog(new TForm);
  dialog_ = dialog.get();
  bool confirmed = false;
  try {
    Load();
    // Connected before Fill, so the handlers can already answer what the lists and the tree ask
    // while they are being filled.
    Hook(true);
    Fill();
    confirmed = dialog_->ShowModal() == mrOk;
    Hook(false);
  } catch (...) {
    dialog_ = nullptr;
    throw;
  }
  // Store reads the list controls and the caption edit, which belong to the form, so it has to run
  // before the form is freed below.
  if (confirmed) Store();
  dialog.reset();
  dialog_ = nullptr;
  columns_ = sorts_ = nullptr;
  tree_ = nullptr;
  captionEdit_ = nullptr;
  return confirmed;
}

void tChangeViewDBGrid::Load() {
  LoadAllowedComponentFromResource(dialog_, FormsModule(), kChangeViewDBGridLayout,
                                   DialogClasses());
  columns_ = FindComponentOfClass<tFieldVisualiser>(dialog_, "VisualFields");
  sorts_ = FindComponentOfClass<tFieldVisualiser>(dialog_, "SortFields");
  tree_ = FindComponentOfClass<tMergesTreeStructVisualiser>(dialog_, "MergesTree");
  // The field tree's frame loads its own resource, so it is made here
  // rather than read with the form.
  auto *frame = new tFieldViewerFrame(dialog_);
  frame->SetName("Frame");
  frame->SetParent(FindComponentOfClass<TWinControl>(dialog_, "Panel_Tree"));
  frame->SetAlign(alClient);
  frame->Tree()->SetPopupMenu(FindComponentOfClass<TPopupMenu>(dialog_, "TBXPopupMenu1"));
  // Must happen before Hook, which reaches the tree control through tree_->FieldViewer().
  tree_->SetFieldViewerFrame(frame);
  // When the caption is not editable, captionEdit_ is not looked up; Fill and Store test
  // captionEditable_ before they touch it.
  if (captionEditable_)
    captionEdit_ = FindComponentOfClass<TEdit>(dialog_, "Edit_WindowCaption");
  else
    FindComponentOfClass<TControl>(dialog_, "Panel_WindowCaption")->SetVisible(false);
}

// Installs and removes through the same code, so whatever is connected with On true is
// disconnected by the same call with On false.
void tChangeViewDBGrid::Hook(bool On) {
  for (const char *name : kActionNames) {
    TAction *action = Action(name);
    SetupEventHandler(action, kEvActionExecute,
                      TComEventHandler::Bind<&tChangeViewDBGrid::hnd_ActionExecute>(this), On);
    SetupEventHandler(action, kEvActionUpdate,
                      TComEventHandler::Bind<&tChangeViewDBGrid::hnd_ActionUpdate>(this), On);
  }
  for (const char *button : {"Button_Ok", "Button_Cancel"})
    FindComponentOfClass<TButton>(dialog_, button)
        ->SetOnClick(On ? TNotifyEvent::Bind<&tChangeViewDBGrid::ButtonClick>(this)
                        : TNotifyEvent());
  for (tFieldVisualiser *list : {columns_, sorts_}) {
    SetupEventHandler(list, kEvFieldVisualiserCheckInsertField,
                      TComEventHandler::Bind<&tChangeViewDBGrid::hnd_CheckInsertField>(this), On);
    SetupEventHandler(list, kEvFieldVisualiserItemImages,
                      TComEventHandler::Bind<&tChangeViewDBGrid::hnd_ItemImages>(this), On);
    SetupEventHandler(list, kEvFieldVisualiserDblClick,
                      TComEventHandler::Bind<&tChangeViewDBGrid::hnd_ItemDblClick>(this), On);
    SetupEventHandler(list, kEvFieldVisualiserDeleteSelected,
                      TComEventHandler::Bind<&tChangeViewDBGrid::hnd_DeleteSelected>(this), On);
  }
  SetupEventHandler(tree_, kEvMergesTreeStructGetFieldVisible,
                    TComEventHandler::Bind<&tChangeViewDBGrid::hnd_FieldVisible>(this), On);
  SetupEventHandler(tree_, kEvMergesTreeStructGetFieldMergeExists,
                    TComEventHandler::Bind<&tChangeViewDBGrid::hnd_FieldMergeExists>(this), On);
  // Drag events come from the inner controls, not from the visualisers around them; ListOf maps
  // such a control back to its list.
  for (TControl *control :
       {static_cast<TControl *>(columns_->ListView()), static_cast<TControl *>(sorts_->ListView()),
        tree_->FieldViewer()->TreeView()}) {
    SetupEventHandler(control, kEvControlDragOver,
                      TComEventHandler::Bind<&tChangeViewDBGrid::hnd_DragOver>(this), On);
    SetupEventHandler(control, kEvControlDragDrop,
                      TComEventHandler::Bind<&tChangeViewDBGrid::hnd_DragDrop>(this), On);
  }
}

void tChangeViewDBGrid::Fill() {
  const TViewSettingsLists lists = ReadViewSettings(*info_);
  // The sort list first: the columns show whether they sort.
  for (tFieldVisualiser *list : {sorts_, columns_}) {
    // Each BeginUpdate is paired with an EndUpdate on the error path too, so an exception does not
    // leave the control with its updates held.
    list->BeginUpdate();
    try {
      for (const tFieldPath &path : list == sorts_ ? lists.Sorts : lists.Columns)
        list->AddItem(path, false);
    } catch (...) {
      list->EndUpdate();
      throw;
    }
    list->EndUpdate();
  }
  tree_->BeginUpdate();
  try {
    // The dataset names its connection itself; the application's
    // extraction answers only for connections and their schemas.
    tree_->SetConnection(GetIDataSetWithConnection(dataSet_)->GetDBConnection());
    tree_->SubSchemas()->Add(info_->TableSpec());
  } catch (...) {
    tree_->EndUpdate();
    throw;
  }
  tree_->EndUpdate();
  if (captionEditable_) captionEdit_->SetText(info_->Caption());
  dialog_->SetCaption(
      Format(_SChangeViewDBGridCaption, info_->TableSpec()->GetTitle(false).c_str()));
}

void tChangeViewDBGrid::Store() {
  if (captionEditable_) info_->SetCaption(captionEdit_->Text());
  // The members are filled by position, columns first and sorts second. Both take the same kind of
  // list, so swapped arguments would still compile.
  TViewSettingsLists lists{PathsOf(columns_, false), PathsOf(sorts_, false)};
  StoreViewSettings(*info_, dataSet_, lists);
}

// ---- Actions ----

void tChangeViewDBGrid::ButtonClick(TObject *Sender) {
  // The buttons run the actions instead of closing the form themselves, so the check on Action_Ok
  // applies to a click as well.
  Action(As<TComponent>(Sender)->Name() == "Button_Ok" ? "Action_Ok" : "Action_Cancel")->Execute();
}

// Null when neither list has the focus, for example while the user is in the tree. SortFirst only
// sets which list is asked first.
tFieldVisualiser *tChangeViewDBGrid::FocusedList(bool SortFirst) const {
  tFieldVisualiser *first = SortFirst ? sorts_ : columns_;
  tFieldVisualiser *second = SortFirst ? columns_ : sorts_;
  if (first->GetFocused()) return first;
  return second->GetFocused() ? second : nullptr;
}

bool tChangeViewDBGrid::HasSelection(tFieldVisualiser *List) const {
  return List != nullptr && List->ListView()->SelCount() > 0;
}

// Event.Data points to a variable that holds the action pointer, hence the double indirection.
// Names without a branch, such as Action_Ok and Action_Cancel, stay enabled.
void tChangeViewDBGrid::hnd_ActionUpdate(TComEvent &Event) {
  Event.Handled = true;
  auto *action = As<TAction>(*static_cast<TObject **>(Event.Data));
  const std::string &name = action->Name();
  tFieldVisualiser *focused = FocusedList(true);
  bool enabled = true;
  if (name == "Action_SelectInTree" || name == "Action_DeleteField") {
    enabled = HasSelection(focused);
  } else if (name == "Action_RenameField") {
    enabled = columns_->GetFocused() && columns_->ListView()->ItemFocused() != nullptr;
  } else if (name == "Action_ChangeOrder") {
    enabled = focused != nullptr && focused->ListView()->SelCount() == 1;
  } else if (name == "Action_MoveUp" || name == "Action_MoveDown") {
    // The position is not checked here: at the edge of the list the command stays enabled and
    // MoveSelected does nothing.
    enabled = HasSelection(FocusedList(false));
  } else if (name == "Action_ToggleGridField") {
    const std::vector<tNodeAdapter *> nodes = SelectedNodes();
    // One field node among the selected nodes is enough, since ToggleTreeFields skips the others.
    enabled = std::any_of(nodes.begin(), nodes.end(),
                          [](tNodeAdapter *node) { return node->GetIsFieldNode(); });
  } else if (name.rfind("Action_TextAlign", 0) == 0) {
    // The prefix test catches all three alignment actions. An action is checked only if every
    // selected column has its alignment, so a mixed selection leaves all three unchecked.
    enabled = columns_->GetFocused() && HasSelection(columns_);
    action->SetChecked(enabled && AlignmentChecked(AlignmentOf(name)));
  }
  action->SetEnabled(enabled);
}

void tChangeViewDBGrid::hnd_ActionExecute(TComEvent &Event) {
  Event.Handled = true;
  const std::string &name = As<TComponent>(*static_cast<TObject **>(Event.Data))->Name();
  if (name == "Action_Ok") {
    // With no columns left, the confirmation is ignored and the dialog stays open, so Store never
    // receives an empty column list.
    if (columns_->GetCount() > 0) dialog_->SetModalResult(mrOk);
  } else if (name == "Action_Cancel") {
    dialog_->SetModalResult(mrCancel);
  } else if (name == "Action_SelectInTree") {
    SelectInTree(FocusedList(true));
  } else if (name == "Action_RenameField") {
    if (TListItem *item = columns_->ListView()->ItemFocused()) {
      columns_->SetLabelEditAllowed(true);
      item->EditCaption();
    }
  } else if (name == "Action_DeleteField") {
    if (tFieldVisualiser *list = FocusedList(true)) list->DeleteSelected();
  } else if (name == "Action_ChangeOrder") {
    if (tFieldVisualiser *list = FocusedList(true)) ChangeOrder(list, list->GetItemFocused());
  } else if (name == "Action_MoveUp" || name == "Action_MoveDown") {
    if (tFieldVisualiser *list = FocusedList(false)) MoveSelected(list, name == "Action_MoveUp");
  } else if (name == "Action_ToggleGridField") {
    ToggleTreeFields();
  } else {
    SetAlignment(AlignmentOf(name));
  }
}

// ---- What the lists and the tree ask ----

void tChangeViewDBGrid::hnd_CheckInsertField(TComEvent &Event) {
  // Refuses a field by throwing, which stops the insertion. Memo and binary fields are barred from
  // both lists; the sender only decides which list the message names.
  IFieldSpec *field =
      static_cast<TEvent_FieldVisualiser_CheckInsertField *>(Event.Data)->Field.get();
  const DataType type = field->GetDataTypeSpec()->GetTypeId();
  if (type == indMemo || type == indBinary)
    throw EHintException(
        Format(_SFieldTypeNotForList, EventObject(Event) == sorts_ ? _SForSorting : _SForColumns));
}

int32_t tChangeViewDBGrid::ImageIndex(tMergeTreeImage Image) const {
  const tImageIndexes *indexes = tree_->ImageIndexes();
  return indexes != nullptr ? indexes->GetIndexByImage(Image) : -1;
}

// Serves both lists with one rule: the image shows the sort order and the state image shows the
// alignment. A centred column sorted descending gets im_Sort_Descending and im_TextAlign_Center,
// in whichever list it is drawn.
void tChangeViewDBGrid::hnd_ItemImages(TComEvent &Event) {
  auto *data = static_cast<tEvent_FieldVisualiser_ItemImages *>(Event.Data);
  const std::string key = FieldKey(*data->Path);
  tMergeTreeImage sort = im_Empty;
  // The order is read from the sort list's item, not from the path in the event, because
  // ChangeOrder does not update the column's own copy.
  if (const tFieldPath *sorted = PathOfKey(sorts_, key))
    sort = sorted->Order == stAscend ? im_Sort_Ascending : im_Sort_Descending;
  data->ImageIndex = ImageIndex(sort);
  // Stays -1 for a field that is only in the sort list and for a column with undefined alignment.
  data->StateIndex = -1;
  if (const tFieldPath *column = PathOfKey(columns_, key)) {
    switch (column->Alignment) {
      case caLeft:
        data->StateIndex = ImageIndex(im_TextAlign_Left);
        break;
      case caCenter:
        data->StateIndex = ImageIndex(im_TextAlign_Center);
        break;
      case caRight:
        data->StateIndex = ImageIndex(im_TextAlign_Right);
        break;
      case caUndefined:
        break;
    }
  }
}

void tChangeViewDBGrid::hnd_ItemDblClick(TComEvent &Event) {
  auto *list = static_cast<tFieldVisualiser *>(EventObject(Event));
  ChangeOrder(list, FieldKey(*static_cast<tFieldPath *>(Event.Data)));
}

void tChangeViewDBGrid::hnd_DeleteSelected(TComEvent &Event) {
  // Passed on first, so that the repaint comes after the rest of the event's handling has changed
  // the list.
  PassEvent(Event);
  RepaintAll();
}

void tChangeViewDBGrid::hnd_FieldVisible(TComEvent &Event) {
  auto *data = static_cast<tEvent_MergesTreeStruct_GetFieldVisible *>(Event.Data);
  // Only the column list counts: a field used just for sorting is not reported as visible. Merges,
  // in the next handler, count from either list.
  data->Visible = columns_->PresentItem(data->Key);
}

void tChangeViewDBGrid::hnd_FieldMergeExists(TComEvent &Event) {
  auto *data = static_cast<tEvent_MergesTreeStruct_GetFieldMergeExists *>(Event.Data);
  data->Exists = columns_->MergeExists(data->Key) || sorts_->MergeExists(data->Key);
}

// ---- Dragging ----

tFieldVisualiser *tChangeViewDBGrid::ListOf(TObject *Control) const {
  if (Control == columns_->ListView()) return columns_;
  if (Control == sorts_->ListView()) return sorts_;
  return nullptr;
}

// With no multiple selection, the current node decides and must be a field. Otherwise a single
// table node among the selected ones refuses the whole drag.
bool tChangeViewDBGrid::TreeDragAllowed() const {
  tFieldViewer *viewer = tree_->FieldViewer();
  if (viewer->GetSelectedCount() == 0) {
    tNodeAdapter *node = viewer->GetSelected();
    return node != nullptr && node->GetIsFieldNode();
  }
  for (int i = 0; i < viewer->GetSelectedCount(); ++i)
    if (viewer->GetSelectedItems(i)->GetIsTableNode()) return false;
  return true;
}

// A control that is not one of the lists gives null from ListOf, so a null target stands for the
// tree. Lists accept fields from the tree, from themselves, and columns dropped onto sorts, but
// not sorts dropped onto columns.
void tChangeViewDBGrid::hnd_DragOver(TComEvent &Event) {
  auto *data = static_cast<TEvent_Control_DragOver *>(Event.Data);
  tFieldVisualiser *target = ListOf(data->Sender);
  tFieldVisualiser *source = ListOf(data->Source);
  if (target == nullptr)
    data->Accept = source != nullptr;  // a list onto the tree
  else if (source == nullptr)
    data->Accept = data->Source == tree_->FieldViewer()->TreeView() && TreeDragAllowed();
  else
    data->Accept = !(source == sorts_ && target == columns_);
  Event.Handled = true;
}

void tChangeViewDBGrid::hnd_DragDrop(TComEvent &Event) {
  auto *data = static_cast<TEvent_Control_DragDrop *>(Event.Data);
  tFieldVisualiser *target = ListOf(data->Sender);
  tFieldVisualiser *source = ListOf(data->Source);
  Event.Handled = true;
  if (target == nullptr) {
    if (source != nullptr) SelectInTree(source);
    return;
  }
  // The key of the item under the mouse; an empty key means the end of the list in the branches
  // that insert.
  const std::string before = target->GetItemAt(data->X, data->Y);
  if (source == target) {
    target->MoveSelectedTo(before);
  } else if (source == columns_ && target == sorts_) {
    int index = before.empty() ? sorts_->GetCount() : sorts_->IndexOf(before);
    // Columns are copied into the sort list, not moved, and the loop variable is a copy, so
    // setting its order leaves the column alone. Dropping A, B and C at index 1 when B already
    // sorts puts A at 1 and C at 2.
    for (tFieldPath path : PathsOf(columns_, true)) {
      if (sorts_->PresentItem(FieldKey(path))) continue;
      path.Order = stAscend;
      sorts_->InsertItem(index++, path, true);
    }
  } else if (source == nullptr) {
    InsertNodes(target, before);
  }
  RepaintAll();
}

// ---- Commands ----

void tChangeViewDBGrid::RepaintAll() {
  columns_->Invalidate();
  sorts_->Invalidate();
  // The tree is refreshed too, because its visibility and merge marks are answered from the lists.
  if (tree_->FieldViewer() != nullptr) tree_->RefreshImages(nullptr);
}

// In the sort list the order flips between ascending and descending. In the column list it goes
// through three states: an unsorted column becomes ascending, then descending, then leaves the
// sort list.
void tChangeViewDBGrid::ChangeOrder(tFieldVisualiser *List, const std::string &Key) {
  TListItem *item = List->FindItemById(Key);
  if (item == nullptr) return;
  if (List == sorts_) {
    tFieldPath &path = sorts_->GetFieldAttributes(item)->Path();
    path.Order = path.Order == stAscend ? stDescend : stAscend;
  } else if (TListItem *sorted = sorts_->FindItemById(Key)) {
    tFieldPath &path = sorts_->GetFieldAttributes(sorted)->Path();
    if (path.Order == stAscend)
      path.Order = stDescend;
    else
      sorted->Delete();
  } else {
    tFieldPath path = columns_->GetFieldAttributes(item)->Path();
    path.Order = stAscend;
    sorts_->AddItem(path, true);
  }
  RepaintAll();
}

// Moves the selection one row, or does nothing if it is empty or already touches the edge in that
// direction.
void tChangeViewDBGrid::MoveSelected(tFieldVisualiser *List, bool Up) {
  const int first = SelectedIndex(List, false);
  const int last = SelectedIndex(List, true);
  if (first < 0) return;
  if (Up && first > 0)
    List->MoveSelectedToIndex(first - 1);
  else if (!Up && last < List->GetCount() - 1)
    List->MoveSelectedToIndex(last + 2);
  else
    return;
  if (TListItem *focused = List->ListView()->ItemFocused()) focused->MakeVisible();
}

bool tChangeViewDBGrid::AlignmentChecked(int32_t Alignment) const {
  const std::vector<tFieldPath> selected = PathsOf(columns_, true);
  // The empty test is needed because all_of is true for an empty range.
  return !selected.empty() &&
         std::all_of(selected.begin(), selected.end(),
                     [&](const tFieldPath &p) { return p.Alignment == Alignment; });
}

void tChangeViewDBGrid::SetAlignment(int32_t Alignment) {
  // Writes into the items themselves, so Store picks up the new alignment when it collects the
  // paths.
  Owned<tFieldEnumerator> items = columns_->SelectedItems()->GetEnumerator();
  while (items->MoveNext())
    columns_->GetFieldAttributes(items->GetCurrentItem())->Path().Alignment =
        static_cast<TColumnAlignment>(Alignment);
  RepaintAll();
}

// Turns a tree node into a path that starts from the grid's own table. Callers filter with
// GetIsFieldNode first, so table nodes do not get here.
tFieldPath tChangeViewDBGrid::NodePath(tNodeAdapter *Node) const {
  tree_->CheckFieldNode(Node);
  tFieldPath path;
  path.Table = info_->TableSpec();
  const std::vector<tNodeAdapter *> nodes = tree_->GetNodePath(Node);
  path.FieldName = nodes.front()->FieldSpec()->GetFieldName();
  // The first node is the field itself, and the rest are read as pairs of table and field. One
  // node gives no joins; five give two, from nodes 1 and 2 and nodes 3 and 4. A last node without
  // a partner is left out.
  for (size_t i = 1; i + 1 < nodes.size(); i += 2)
    path.Joins.push_back(
        {nodes[i]->TableSpec()->GetName(), nodes[i + 1]->FieldSpec()->GetFieldName()});
  return path;
}

std::vector<tNodeAdapter *> tChangeViewDBGrid::SelectedNodes() const {
  std::vector<tNodeAdapter *> nodes;
  tFieldViewer *viewer = tree_->FieldViewer();
  if (viewer == nullptr) return nodes;
  for (int i = 0; i < viewer->GetSelectedCount(); ++i) nodes.push_back(viewer->GetSelectedItems(i));
  // Falls back to the current node when there is no multiple selection, as TreeDragAllowed does.
  if (nodes.empty() && viewer->GetSelected() != nullptr) nodes.push_back(viewer->GetSelected());
  return nodes;
}

void tChangeViewDBGrid::InsertNodes(tFieldVisualiser *List, const std::string &BeforeKey) {
  // The index advances only after a real insertion, so skipped nodes leave no gaps and the new
  // fields keep the order of the selection.
  int index = BeforeKey.empty() ? List->GetCount() : List->IndexOf(BeforeKey);
  for (tNodeAdapter *node : SelectedNodes()) {
    if (!node->GetIsFieldNode()) continue;
    const tFieldPath path = NodePath(node);
    // Keeps each key in the list once. ToggleTreeFields relies on this when it passes the whole
    // selection although only some fields are missing.
    if (List->PresentItem(FieldKey(path))) continue;
    List->InsertItem(index++, path, true);
  }
}

void tChangeViewDBGrid::ToggleTreeFields() {
  TListItems *items = columns_->ListView()->Items();
  // Cleared because DeleteSelected below removes whatever is selected; otherwise columns the user
  // had selected earlier would be deleted along with the tree's fields.
  for (int i = 0; i < items->Count(); ++i) items->Item(i)->SetSelected(false);
  bool missing = false;
  for (tNodeAdapter *node : SelectedNodes()) {
    if (!node->GetIsFieldNode()) continue;
    const std::string key = FieldKey(NodePath(node));
    if (TListItem *item = columns_->FindItemById(key))
      item->SetSelected(true);
    else
      missing = true;
  }
  // Adding wins over removing. If A and B are selected in the tree and only A is a column, the
  // first run adds B and the second removes both.
  if (missing)
    InsertNodes(columns_, std::string());
  else
    columns_->DeleteSelected();
  RepaintAll();
}

// Replaces the tree's selection with the fields selected in List. A null list, which FocusedList
// may return, is ignored.
void tChangeViewDBGrid::SelectInTree(tFieldVisualiser *List) {
  if (List == nullptr) return;
  tFieldViewer *viewer = tree_->FieldViewer();
  viewer->ClearSelection();
  for (const tFieldPath &path : PathsOf(List, true)) tree_->SelectFieldNode(FieldKey(path));
  // Once the tree has the focus, FocusedList returns null, so the list commands are disabled until
  // the user goes back to a list.
  if (auto *control = As<TWinControl>(viewer->TreeView());
      control != nullptr && control->CanFocus())
    control->SetFocus();
}
