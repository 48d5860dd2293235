/*
 * Shows a tree of tables and fields in a popup or modal window and turns the node the user picks
 * into a transfer path, a field list or a number. The window decides nothing about what may be
 * picked: Enter or a double click sends kEvCanAcceptPick, and the rule objects attached to the
 * window and its viewer answer, mostly by way of kEvCanPickNode. Rules are created with new after
 * the window and close themselves when the object they watch is freed. The functions further down
 * build a window, attach a set of rules, restore the former choice, run Execute and read the
 * result before the window goes.
 */
#include "uiframework/forms/requests/field_pickers.h"

#include <QEvent>
#include <QEventLoop>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/actions.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/rs_list.h"
#include "platform/classes/lists.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/pictures/image_list.h"
#include "uiframework/forms/requests/popup_list.h"
#include "uiframework/requests/master_links.h"

namespace {

// Whether two fields count as having the same name: the domain (class) or
// the name of one equals the domain or the name of the other.
bool SameName(IFieldSpec* a, IFieldSpec* b) {
  const std::string names[] = {a->GetName(), a->GetFieldName()};
  for (const std::string& n : names)
    if (n == b->GetName() || n == b->GetFieldName()) return true;
  return false;
}

// Field numbers run from 1 while the table's specs are indexed from 0, so number 3 reads spec 2. A
// number of -1 or 0, one past the end or a nil table gives an empty pointer, which lets callers
// pass an unset link field without checking it first.
ComPtr<IFieldSpec> FieldOf(ITableSpec* table, int16_t number) {
  if (table == nullptr || number < 1 || number > table->GetFieldSpecCount()) return {};
  return table->GetFieldSpec(number - 1);
}

// The number (from 1) of the table's field of that name; -1 for none.
int16_t FieldNumber(ITableSpec* Table, const std::string& Name) {
  // A nil table skips the loop and gives -1, the value that FieldOf turns back into an empty
  // pointer.
  for (int f = 0; Table != nullptr && f < Table->GetFieldSpecCount(); ++f)
    if (Table->GetFieldSpec(f)->GetFieldName() == Name) return static_cast<int16_t>(f + 1);
  return -1;
}

// The table a field node belongs to: its parent table node's (the parent
// of a field in a viewer without root shows no table: the field's own).
ComPtr<ITableSpec> TableOfField(tNodeAdapter* Field) {
  tNodeAdapter* parent = Field->GetParent();
  if (parent != nullptr && parent->TableSpec()) return parent->TableSpec();
  return Field->FieldSpec() ? Field->FieldSpec()->GetTableSpec() : ComPtr<ITableSpec>();
}

// The node Levels levels above Node; nil above the top.
tNodeAdapter* Above(tNodeAdapter* Node, size_t Levels) {
  for (; Node != nullptr && Levels > 0; --Levels) Node = Node->GetParent();
  return Node;
}

}  // namespace

// --- the window -------------------------------------------------------------------

tSelectFieldForm::tSelectFieldForm(TCustomConnection* Connection, TPoint Point,
                                   const std::string& TableName, bool ModalWithTitle,
                                   bool AllowLinks, const std::string& Caption)
    : connection_(Connection), form_(new TForm), modal_(ModalWithTitle), allowLinks_(AllowLinks) {
  static const TObjectXMLClasses classes{"TForm",        "TActionList",  "TAction",
                                         "TStatusBar",   "TSpeedButton", "TSImageList"};
  // The lookups below find the layout's components by name and use them without a nil test, so the
  // layout must keep Action_LinkByType, StatusBar and ShowLinkByTypeButton under these names.
  LoadAllowedComponentFromResource(form_, FormsModule(), kSelectFieldLayout, classes);
  linkByType_ = FindComponentOfClass<TAction>(form_, "Action_LinkByType");
  status_ = FindComponentOfClass<TStatusBar>(form_, "StatusBar");
  auto* button = FindComponentOfClass<TSpeedButton>(form_, "ShowLinkByTypeButton");
  frame_ = new tFieldViewerFrame(form_);
  frame_->SetName("Frame");
  frame_->SetParent(form_);
  frame_->SetAlign(alClient);
  viewer_ = frame_->FieldViewer();
  if (!Caption.empty()) form_->SetCaption(Caption);
  // Qt closes a popup window on a click outside it, and Execute relies on this to notice that the
  // user left without choosing.
  if (!modal_) form_->Widget()->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  linkByType_->SetOnExecute(TNotifyEvent::Bind<&tSelectFieldForm::hnd_LinkByType>(this));
  button->SetOnClick(TNotifyEvent::Bind<&tSelectFieldForm::hnd_LinkByType>(this));
  button->SetVisible(allowLinks_);
  while (status_->PanelCount() < 2) status_->AddPanel();
  // The first panel shrinks to nothing together with the hidden link button; the node's
  // description goes to the second panel.
  status_->SetPanelWidth(0, allowLinks_ ? 24 : 0);
  status_->SetPanelWidth(1, 400);
  // The viewer's settings, handlers and connection go in under the lock, so that hnd_Created and
  // hnd_Filter are in place before the tree is built for this table.
  viewer_->RebuildLock();
  frame_->Tree()->SetMultiSelect(false);
  viewer_->SetLinkMode(lm_FieldName);
  viewer_->SetSorted(true);
  viewer_->SetShowAllFields(true);
  viewer_->SetImages(FindComponentOfClass<TSImageList>(form_, "imglFields"));
  InstallEventHandler(viewer_, kEvFieldViewerNodesCreated,
                      TComEventHandler::Bind<&tSelectFieldForm::hnd_Created>(this));
  InstallEventHandler(viewer_, kEvFieldViewerFilterItem,
                      TComEventHandler::Bind<&tSelectFieldForm::hnd_Filter>(this));
  viewer_->SetConnection(connection_);
  // An empty name adds no starting table. SelectTableFromList uses that to get the tables
  // themselves as top-level nodes.
  if (!TableName.empty()) viewer_->SubSchemas()->Add(TableName);
  viewer_->RebuildUnlock();
  form_->SetKeyPreview(true);
  // This handler hangs on the application, which outlives the window, so the destructor has to
  // take it off again. The ones below hang on the form and its tree.
  InstallEventHandler(Application(), kEvAppIdle,
                      TComEventHandler::Bind<&tSelectFieldForm::hnd_Idle>(this));
  InstallEventHandler(form_, kEvControlKeyDown,
                      TComEventHandler::Bind<&tSelectFieldForm::hnd_KeyDown>(this));
  InstallEventHandler(frame_->Tree(), kEvControlMessage,
                      TComEventHandler::Bind<&tSelectFieldForm::hnd_TreeMessage>(this));
  InstallEventHandler(frame_->Tree(), kEvControlMouseUp,
                      TComEventHandler::Bind<&tSelectFieldForm::hnd_TreeMouseUp>(this));
  // Placement needs the size that the layout gave the form, so it comes after the loading.
  const TRect work = Screen()->WorkAreaRect();
  const TRect place = Placement(Point, form_->Width(), form_->Height(), work);
  form_->SetBounds(place.Left, place.Top, place.Right - place.Left, place.Bottom - place.Top);
}

tSelectFieldForm::~tSelectFieldForm() {
  // Without this the application would go on calling hnd_Idle on a destroyed picker.
  RemoveEventHandler(Application(), kEvAppIdle,
                     TComEventHandler::Bind<&tSelectFieldForm::hnd_Idle>(this));
  FreeObject(form_);
}

namespace {

// The status line for a node: a table's title and name, or a field's data type and kind of key. No
// node, or a node without a field, gives an empty text.
std::string NodeDescription(tNodeAdapter* Node) {
  if (Node == nullptr) return std::string();
  if (Node->GetIsTableNode())
    return "Таблица: " + Node->TableSpec()->GetTitle(false) + " (" + Node->TableSpec()->GetName() +
           ")";
  IFieldSpec* field = Node->FieldSpec().get();
  if (field == nullptr) return std::string();
  ComPtr<IDataTypeSpec> type = field->GetDataTypeSpec();
  // A missing type becomes -1, which the range test below turns into an empty type name instead of
  // an index outside the table.
  const int id = type ? type->GetTypeId() : -1;
  const char* key = field->GetIsPrimaryKey()                        ? "Главный ключ"
                    : field->GetIndexType() == IndexType_Unique     ? "Уникальный ключ"
                    : field->GetIndexType() == IndexType_NonUnique ? "Вторичный ключ"
                                                                    : "Неключевое";
  return std::string("Тип данных: ") +
         (id >= 0 && id < kDataTypeCount ? DataTypeToString[id] : "") + "; Тип ключа: " + key;
}

}  // namespace

void tSelectFieldForm::hnd_Idle(TComEvent&) {
  // The selection is read on idle instead of being followed by an event. The panel is written only
  // when the text differs, so an idle application does not keep redrawing it.
  const std::string text = NodeDescription(viewer_->GetSelected());
  if (status_->PanelText(1) != text) status_->SetPanelText(1, text);
}

TRect tSelectFieldForm::Placement(TPoint Point, int32_t Width, int32_t Height,
                                  const TRect& WorkArea) {
  int32_t left, top;
  // Both coordinates must be non-zero to count as a place; a point with either at 0 centres the
  // window.
  if (Point.X != 0 && Point.Y != 0) {
    // The window is pushed back inside the right and bottom edges, but the left and top edges win
    // when it is too large. With a work area 1920 wide, a window 300 wide asked for at X 1900
    // lands at 1620.
    left = std::max(WorkArea.Left, std::min(Point.X, WorkArea.Right - Width));
    top = std::max(WorkArea.Top, std::min(Point.Y, WorkArea.Bottom - Height));
  } else {
    left = WorkArea.Left + (WorkArea.Right - WorkArea.Left - Width) / 2;
    top = WorkArea.Top + (WorkArea.Bottom - WorkArea.Top - Height) / 2;
  }
  // The height is cut to what is left below the top, but not under 100. In a work area from 0 to
  // 1040, a window 1200 high asked for at Y 500 gets top 0 and height 1040.
  const int32_t height = std::max(100, std::min(WorkArea.Bottom - top, Height));
  return {left, top, left + Width, top + height};
}

// A name's place in ResourceIds is also its picture's index in the list. An unknown name passes
// through as -1, as does a viewer with another kind of image list, and -1 means no picture.
int32_t FieldPickerImage(tFieldViewer* Viewer, std::string_view Name) {
  auto* images = dynamic_cast<TSImageList*>(Viewer->Images());
  if (images == nullptr) return -1;
  const int i = images->ResourceIds()->IndexOf(std::string(Name));
  // A name whose picture did not load has no image at its place.
  return i < images->Count() ? i : -1;
}

// Event.Data is the first of the new nodes, and the rest follow as its siblings. A table node's
// FieldSpec is the field it is linked by, so its picture shows whether the link arrives at a main
// key, a unique key or neither.
void tSelectFieldForm::hnd_Created(TComEvent& Event) {
  for (auto* n = static_cast<tNodeAdapter*>(Event.Data); n != nullptr; n = n->GetNextSibling()) {
    IFieldSpec* field = n->FieldSpec().get();
    // A node that already has a picture keeps it, so a picture set earlier by a rule is not
    // replaced by a key.
    if (n->GetImageIndex() >= 0 || field == nullptr) continue;
    const bool main = field->GetIsPrimaryKey();
    const bool unique = !main && field->GetIndexType() == IndexType_Unique;
    const char* name = n->GetIsTableNode()
                           ? (main ? kImLinkedByMainKey : unique ? kImLinkedByUniqueKey : kImLinkedTable)
                           : (main ? kImMainKey : unique ? kImUniqueKey : nullptr);
    if (name != nullptr) n->SetImageIndex(FieldPickerImage(viewer_, name));
  }
}

void tSelectFieldForm::hnd_Filter(TComEvent& Event) {
  auto* data = static_cast<tEvent_FieldViewerFilterItem*>(Event.Data);
  // Without links no node can be opened, which keeps the user in the starting table.
  if (!allowLinks_) data->Expandable = false;
  // The access level is tested for linked tables; a top-level table has no parent and is let
  // through.
  if (data->Parent != nullptr && data->TableSpec &&
      data->TableSpec->GetAccessLevel() < UserAccessLevel)
    data->Add = false;
}

// Switches between linking by name and by data type. The new state comes from the viewer's mode,
// not from the check mark, so GoToPath can call this with no sender and the mark still follows.
void tSelectFieldForm::hnd_LinkByType(TObject*) {
  const bool byType = viewer_->LinkMode() != lm_DataType;
  linkByType_->SetChecked(byType);
  viewer_->SetLinkMode(byType ? lm_DataType : lm_FieldName);
}

void tSelectFieldForm::hnd_KeyDown(TComEvent& Event) {
  auto* data = static_cast<TEvent_Control_Key*>(Event.Data);
  // The key is consumed even when TryAccept refuses, so a rejected Enter leaves the window open
  // and does not reach the tree.
  if (data->Key == VK_RETURN) {
    TryAccept();
    data->Key = 0;
    Event.Handled = true;
  } else if (data->Key == VK_ESCAPE) {
    Cancel();
    data->Key = 0;
    Event.Handled = true;
  }
}

void tSelectFieldForm::hnd_TreeMessage(TComEvent& Event) {
  auto* message = static_cast<TMessage*>(Event.Data);
  // Qt events reach the tree as messages numbered kMsgQtEvent plus the event type; everything but
  // a double click is left alone.
  if (message->Msg != kMsgQtEvent + QEvent::MouseButtonDblClick) return;
  bool ok = true;
  SendEvent(this, kEvCanAcceptPick, &ok);
  // The double click just notes that the pick is acceptable. Closing waits for hnd_TreeMouseUp, so
  // the window does not vanish while the button is still down.
  acceptOnMouseUp_ = ok;
  message->Result = 1;
  Event.Handled = true;
}

void tSelectFieldForm::hnd_TreeMouseUp(TComEvent&) {
  if (!acceptOnMouseUp_) return;
  // Cleared before the attempt, so one double click gives one attempt. TryAccept then asks the
  // rules again about the state at release.
  acceptOnMouseUp_ = false;
  TryAccept();
}

bool tSelectFieldForm::CanPick(tNodeAdapter* Node) {
  if (Node == nullptr) return false;
  // The answer starts as false: a node can be picked only if some rule on the viewer says so, and
  // a viewer without rules refuses every node.
  tEvent_CanPickNode data{Node, false};
  SendEvent(viewer_, kEvCanPickNode, &data);
  return data.Result;
}

bool tSelectFieldForm::TryAccept() {
  // Here the answer starts as true, the reverse of CanPick: a window with no acceptance rule
  // closes on any Enter.
  bool ok = true;
  SendEvent(this, kEvCanAcceptPick, &ok);
  if (!ok) return false;
  // Execute tells an accepted popup from one hidden by a click outside by this value alone: 1 is
  // accepted, 2 is cancelled, 0 is still open or just hidden.
  result_ = 1;
  if (modal_ && form_->Modal())
    form_->SetModalResult(mrOk);
  else
    form_->Widget()->hide();
  return true;
}

void tSelectFieldForm::Cancel() {
  // Cancelling asks no rule, so it works whatever is selected or marked.
  result_ = 2;
  if (modal_ && form_->Modal())
    form_->SetModalResult(mrCancel);
  else
    form_->Widget()->hide();
}

bool tSelectFieldForm::Execute() {
  // Cleared so that a result left from an earlier run is not taken for this one.
  result_ = 0;
  if (modal_) return form_->ShowModal() == mrOk && result_ == 1;
  QWidget* window = form_->Widget();
  window->show();
  frame_->Tree()->Widget()->setFocus();
  QEventLoop loop;
  // A click outside hides the popup: that is a cancel.
  while (result_ == 0 && window->isVisible()) {
    // Lets the application shut down while a popup is open. The result is still 0 then, so the
    // caller sees a cancel.
    if (Application()->Terminated()) break;
    // Sleeps until an event comes, so the loop does not spin while it waits for the user.
    loop.processEvents(QEventLoop::WaitForMoreEvents);
  }
  window->hide();
  return result_ == 1;
}

TObject* tSelectFieldForm::TableObject(ITableSpec* Table) const {
  // A schema description's table spec is its table description.
  if (auto* own = dynamic_cast<TSubSchema*>(Table)) return own;
  TSubSchema* table = nullptr;
  // Any other spec is looked up by name through the connection. A table that is not found gives
  // nil, and the path entry then carries no table.
  return TryFindSubSchema(connection_, Table->GetName(), table) ? table : nullptr;
}

// Climbs from the selected node to the top, one entry per table, and reverses the result. Say
// field 3 of Customers is picked, and Customers hangs by its field 1 under field 2 of Orders. The
// climb gives Customers (SrcField 1, DstField 3), then Orders (DstField 2); reversed, the path
// starts at Orders.
PTransferInfo tSelectFieldForm::SelectedPath() {
  tNodeAdapter* node = viewer_->GetSelected();
  if (node == nullptr) return nullptr;
  // When the root is not shown, the starting table has no node, and a nil node stands for it.
  const auto tableOf = [&](tNodeAdapter* n) {
    return n != nullptr ? n->TableSpec() : viewer_->SubSchemas()->GetSubSchema(0);
  };
  std::vector<tTransferEntry> steps;
  int16_t picked = -1;
  tNodeAdapter* current = node;
  // A picked field belongs to the table above it. If a table node itself is selected, picked stays
  // -1 and the last entry names no field.
  if (node->GetIsFieldNode()) {
    current = node->GetParent();
    picked = FieldNumber(tableOf(current).get(), node->FieldSpec()->GetFieldName());
  }
  for (;;) {
    ComPtr<ITableSpec> table = tableOf(current);
    tTransferEntry entry;
    entry.Table = TableObject(table.get());
    entry.DstField = picked;
    // The field by which this table was reached. The starting table has no such link and keeps the
    // entry's default.
    if (current != nullptr && current->FieldSpec())
      entry.SrcField = FieldNumber(table.get(), current->FieldSpec()->GetFieldName());
    steps.push_back(entry);
    // The climb ends in one of two ways: at a nil node when the root is hidden, or just below at a
    // table node with nothing above it when the root is shown.
    if (current == nullptr) break;
    tNodeAdapter* through = current->GetParent();  // the field the table hangs under
    if (through == nullptr) break;
    current = through->GetParent();
    // The field the table hangs under is the one by which the next entry up leaves its table.
    picked = FieldNumber(tableOf(current).get(), through->FieldSpec()->GetFieldName());
  }
  std::reverse(steps.begin(), steps.end());
  auto* path = new tTransferInfo;
  path->Items = steps;
  return path;
}

// Opens the tree along the path and selects its end. False means that there was no path, that a
// step was not found, or that the path names no field in the starting table. Nodes opened before a
// failed step stay open and the selection is left alone.
bool tSelectFieldForm::GoToPath(const tTransferInfo* Path) {
  if (Path == nullptr || Path->Count() == 0) return false;
  // Links between differently named fields show only when linked by type.
  for (size_t i = 0; i + 1 < Path->Items.size(); ++i) {
    // The link mode is settled for the whole path before the walk below, so no node pointer is
    // held while the mode changes.
    ComPtr<ITableSpec> from, to;
    if (!TryExtractTableSpec(Path->Items[i].Table, from) ||
        !TryExtractTableSpec(Path->Items[i + 1].Table, to))
      return false;
    ComPtr<IFieldSpec> out = FieldOf(from.get(), Path->Items[i].DstField);
    ComPtr<IFieldSpec> in = FieldOf(to.get(), Path->Items[i + 1].SrcField);
    if (out && in && !SameName(out.get(), in.get()) && viewer_->LinkMode() != lm_DataType)
      hnd_LinkByType(nullptr);
  }
  tNodeAdapter* parent = nullptr;  // the current level: the top
  // The first match among the children of a node, or among the top-level nodes when there is none
  // above.
  const auto child = [&](tNodeAdapter* under, const auto& match) -> tNodeAdapter* {
    tNodeAdapter* n = under != nullptr ? under->GetFirstChild() : viewer_->GetItem(0);
    for (; n != nullptr; n = n->GetNextSibling())
      if (match(n)) return n;
    return nullptr;
  };
  for (size_t i = 0; i < Path->Items.size(); ++i) {
    const tTransferEntry& step = Path->Items[i];
    ComPtr<ITableSpec> table;
    if (!TryExtractTableSpec(step.Table, table)) return false;
    // An entry without a field means that the table itself was chosen. Its node is the one reached
    // by the previous step; in the first entry there is no such node, so the result is false.
    if (step.DstField < 1) {
      if (parent != nullptr) viewer_->SetSelected(parent);
      return parent != nullptr;
    }
    ComPtr<IFieldSpec> field = FieldOf(table.get(), step.DstField);
    tNodeAdapter* fieldNode = child(parent, [&](tNodeAdapter* n) {
      return n->GetIsFieldNode() && field && n->FieldSpec()->GetFieldName() == field->GetFieldName();
    });
    if (fieldNode == nullptr) return false;
    if (i + 1 == Path->Items.size()) {
      viewer_->SetSelected(fieldNode);
      fieldNode->MakeVisible();
      return true;
    }
    // The field is opened first, because the tables linked to it are searched for among its
    // children.
    fieldNode->Expand();
    ComPtr<ITableSpec> next;
    if (!TryExtractTableSpec(Path->Items[i + 1].Table, next)) return false;
    ComPtr<IFieldSpec> in = FieldOf(next.get(), Path->Items[i + 1].SrcField);
    // The arrival field is compared as well as the table, since one table can hang under the same
    // field by several of its own fields.
    parent = child(fieldNode, [&](tNodeAdapter* n) {
      return n->GetIsTableNode() && n->TableSpec()->GetName() == next->GetName() && in &&
             n->FieldSpec()->GetFieldName() == in->GetFieldName();
    });
    if (parent == nullptr) return false;
    parent->Expand();
  }
  return true;
}

// --- rules ---------------------------------------------------------------------------

thAcceptField::thAcceptField(tFieldViewer* Viewer, const TItemSet& Types)
    : viewer_(Viewer), types_(Types) {
  // Nobody keeps a pointer to this rule: it closes itself when the viewer is about to be freed,
  // which is why callers just write new and forget it.
  InstallEventHandler(Viewer, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Viewer, kEvCanPickNode,
                      TComEventHandler::Bind<&thAcceptField::hnd_CanPick>(this));
  InstallEventHandler(Viewer, kEvFieldViewerNodesCreated,
                      TComEventHandler::Bind<&thAcceptField::hnd_Created>(this));
  // Nodes already there get their pictures too.
  for (int i = 0; i < Viewer->GetItemCount(); ++i)
    if (tNodeAdapter* n = Viewer->GetItem(i))
      if (n->GetIsFieldNode() && !Accepts(n)) n->SetImageIndex(FieldPickerImage(Viewer, kImGrayCross));
}

bool thAcceptField::Accepts(tNodeAdapter* Node) const {
  if (!Node->GetIsFieldNode() || !Node->FieldSpec()) return false;
  // An empty set means any type, even a field whose type is unknown. With a non-empty set, a field
  // without a type is refused.
  if (types_.none()) return true;
  ComPtr<IDataTypeSpec> type = Node->FieldSpec()->GetDataTypeSpec();
  // The bound keeps the type number inside the set before it is tested.
  return type && type->GetTypeId() < 256 && types_.test(type->GetTypeId());
}

void thAcceptField::hnd_CanPick(TComEvent& Event) {
  auto* data = static_cast<tEvent_CanPickNode*>(Event.Data);
  // Sets the answer to true and never to false, so several accepting rules add up: together with
  // thAcceptTable, both the fitting fields and the tables can be picked.
  if (Accepts(data->Node)) data->Result = true;
}

void thAcceptField::hnd_Created(TComEvent& Event) {
  // The cross wins over a key picture in whichever order the two handlers run: it overwrites a key
  // set earlier, and the window's own handler skips nodes that already have a picture.
  for (auto* n = static_cast<tNodeAdapter*>(Event.Data); n != nullptr; n = n->GetNextSibling())
    if (n->GetIsFieldNode() && !Accepts(n)) n->SetImageIndex(FieldPickerImage(viewer_, kImGrayCross));
}

thAcceptTable::thAcceptTable(tFieldViewer* Viewer) {
  InstallEventHandler(Viewer, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Viewer, kEvCanPickNode,
                      TComEventHandler::Bind<&thAcceptTable::hnd_CanPick>(this));
}

void thAcceptTable::hnd_CanPick(TComEvent& Event) {
  auto* data = static_cast<tEvent_CanPickNode*>(Event.Data);
  if (data->Node->GetIsTableNode()) data->Result = true;
}

thFieldViewerMark::thFieldViewerMark(tFieldViewer* Viewer) : viewer_(Viewer) {
  InstallEventHandler(Viewer, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  // The keys and clicks come from the tree control, while the question whether a node may be
  // marked goes to the viewer.
  TControl* tree = Viewer->TreeView();
  InstallEventHandler(tree, kEvControlKeyDown,
                      TComEventHandler::Bind<&thFieldViewerMark::hnd_Key>(this));
  InstallEventHandler(tree, kEvControlMouseUp,
                      TComEventHandler::Bind<&thFieldViewerMark::hnd_MouseUp>(this));
}

// Marks a field or takes its mark off. marked_ and pictures_ run in parallel, the second holding
// the picture each node had before its tick, so every change must touch both at the same place.
// Table nodes are ignored.
void thFieldViewerMark::Toggle(tNodeAdapter* Node) {
  if (Node == nullptr || !Node->GetIsFieldNode()) return;
  auto at = std::find(marked_.begin(), marked_.end(), Node);
  if (at != marked_.end()) {
    const auto place = at - marked_.begin();
    Node->SetImageIndex(pictures_[place]);
    marked_.erase(at);
    pictures_.erase(pictures_.begin() + place);
    RemoveEventHandler(Node, kEvDestroying,
                       TComEventHandler::Bind<&thFieldViewerMark::hnd_NodeGone>(this));
    return;
  }
  // The rules are asked when a mark is set, not when it is removed, so a mark can be taken off
  // even if the rules would now refuse the field.
  tEvent_CanPickNode data{Node, false};
  SendEvent(viewer_, kEvCanPickNode, &data);
  if (!data.Result) return;
  marked_.push_back(Node);
  // The old picture is saved before the tick replaces it; otherwise unmarking would restore the
  // tick.
  pictures_.push_back(Node->GetImageIndex());
  // Nodes can be destroyed while the window is open. This handler drops such a node from the
  // lists, so that Marked() holds no dead pointers.
  InstallEventHandler(Node, kEvDestroying,
                      TComEventHandler::Bind<&thFieldViewerMark::hnd_NodeGone>(this));
  Node->SetImageIndex(FieldPickerImage(viewer_, kImTick));
}

void thFieldViewerMark::hnd_NodeGone(TComEvent& Event) {
  auto* gone = static_cast<TObject*>(Event.Data);
  auto at = std::find(marked_.begin(), marked_.end(), gone);
  if (at == marked_.end()) return;
  // The picture goes first, because erasing from marked_ makes the iterator that gives its place
  // invalid.
  pictures_.erase(pictures_.begin() + (at - marked_.begin()));
  marked_.erase(at);
}

void thFieldViewerMark::hnd_Key(TComEvent& Event) {
  auto* data = static_cast<TEvent_Control_Key*>(Event.Data);
  // Space is consumed even when the field cannot be marked.
  if (data->Key != VK_SPACE) return;
  Toggle(viewer_->GetSelected());
  data->Key = 0;
  Event.Handled = true;
}

void thFieldViewerMark::hnd_MouseUp(TComEvent& Event) {
  if (static_cast<TEvent_Control_Mouse*>(Event.Data)->Button == mbRight)
    Toggle(viewer_->GetSelected());
}

thMarkInOneTable::thMarkInOneTable(thFieldViewerMark* Mark) : mark_(Mark) {
  // Bound to the mark and not to the viewer, because it reads mark_ each time it is asked. The
  // mark closes with the viewer, and this rule with the mark.
  InstallEventHandler(Mark, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Mark->Viewer(), kEvCanPickNode,
                      TComEventHandler::Bind<&thMarkInOneTable::hnd_CanPick>(this));
}

void thMarkInOneTable::hnd_CanPick(TComEvent& Event) {
  // The other rules answer first. Asking them later would find Result still false and leave
  // nothing to refuse.
  PassEvent(Event);
  auto* data = static_cast<tEvent_CanPickNode*>(Event.Data);
  if (!data->Result || !data->Node->GetIsFieldNode()) return;
  for (tNodeAdapter* marked : mark_->Marked()) {
    // Parents are compared as nodes, not by table name: the same table reached by two links counts
    // as two tables. With nothing marked the loop does not run and any accepted field will do.
    if (marked->GetParent() == data->Node->GetParent()) continue;
    data->Result = false;
    // Stops the event here, so that a rule that accepts cannot turn the refusal back.
    Event.Handled = true;
    return;
  }
}

namespace {

int32_t FieldSize(tNodeAdapter* Node) {
  // A node without a field or type counts as size 0 and adds nothing to a sum.
  ComPtr<IDataTypeSpec> type =
      Node->FieldSpec() ? Node->FieldSpec()->GetDataTypeSpec() : ComPtr<IDataTypeSpec>();
  return type ? type->GetSize() : 0;
}

// Runs the other rules, then refuses a field they accepted whose size (with
// Extra) is not below Length.
void LimitBySize(TComEvent& Event, int32_t Extra, int32_t Length) {
  PassEvent(Event);
  auto* data = static_cast<tEvent_CanPickNode*>(Event.Data);
  if (!data->Result || !data->Node->GetIsFieldNode()) return;
  // The limit itself is already too much. With Length 255 a field of size 254 passes and one of
  // 255 is refused; with Extra 100 the largest size that passes is 154.
  if (FieldSize(data->Node) + Extra < Length) return;
  data->Result = false;
  Event.Handled = true;
}

}  // namespace

thAcceptFieldByLen::thAcceptFieldByLen(tFieldViewer* Viewer, int32_t Length) : length_(Length) {
  InstallEventHandler(Viewer, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Viewer, kEvCanPickNode,
                      TComEventHandler::Bind<&thAcceptFieldByLen::hnd_CanPick>(this));
}

void thAcceptFieldByLen::hnd_CanPick(TComEvent& Event) { LimitBySize(Event, 0, length_); }

thAcceptGroupFieldsByLen::thAcceptGroupFieldsByLen(thFieldViewerMark* Mark, int32_t Length)
    : mark_(Mark), length_(Length) {
  InstallEventHandler(Mark, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Mark->Viewer(), kEvCanPickNode,
                      TComEventHandler::Bind<&thAcceptGroupFieldsByLen::hnd_CanPick>(this));
}

void thAcceptGroupFieldsByLen::hnd_CanPick(TComEvent& Event) {
  // The sum is made anew for each question, so it follows marks being set and removed. Toggle asks
  // before it adds the node, so the new field is not counted twice.
  int32_t marked = 0;
  for (tNodeAdapter* node : mark_->Marked()) marked += FieldSize(node);
  LimitBySize(Event, marked, length_);
}

thAcceptForm::thAcceptForm(tSelectFieldForm* Picker) : picker_(Picker) {
  InstallEventHandler(Picker, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Picker, kEvCanAcceptPick,
                      TComEventHandler::Bind<&thAcceptForm::hnd_Accept>(this));
}

void thAcceptForm::hnd_Accept(TComEvent& Event) {
  *static_cast<bool*>(Event.Data) = picker_->CanPick(picker_->Viewer()->GetSelected());
  // The answer for the whole window is that of the viewer's rules for the selected node, and with
  // nothing selected it is false. It overwrites the initial true either way, and the event ends
  // here.
  Event.Handled = true;
}

thAcceptFormWithMark::thAcceptFormWithMark(tSelectFieldForm* Picker, thFieldViewerMark* Mark)
    : mark_(Mark) {
  InstallEventHandler(Picker, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Picker, kEvCanAcceptPick,
                      TComEventHandler::Bind<&thAcceptFormWithMark::hnd_Accept>(this));
}

void thAcceptFormWithMark::hnd_Accept(TComEvent& Event) {
  *static_cast<bool*>(Event.Data) = !mark_->Marked().empty();
  // What counts is having at least one mark; the selected node plays no part. Each mark was
  // already checked by the viewer's rules when it was set.
  Event.Handled = true;
}

namespace {

// The join's number of a field node of one of its tables; -1 otherwise
// (also when an item before it has lost its table, so that the join
// cannot number it).
int16_t JoinFieldNumber(tRSCollection* Join, tNodeAdapter* Field) {
  if (Field == nullptr || !Field->GetIsFieldNode()) return -1;
  const int item = thJoinedFields::ItemOf(Field->GetParent());
  if (item < 0) return -1;
  // The join numbers its tables from 1 and the items here run from 0, hence the plus one.
  const int n = JListFieldNo(
      Join, item + 1,
      FieldNumber(Field->GetParent()->TableSpec().get(), Field->FieldSpec()->GetFieldName()));
  return static_cast<int16_t>(n);
}

}  // namespace

// The join: item 0 is the root table; a table node stands for item k when
// it ends k's path, each link of the path reached from the node of k's
// parent item, so that equal names elsewhere in the tree do not count.
thJoinedFields::thJoinedFields(tFieldViewer* Viewer, tRSCollection* Join)
    : viewer_(Viewer), join_(Join) {
  // Three lists run in parallel by item number: the links that lead to an item, the item it starts
  // from, and its node once the tree shows it. Unmatched parents stay 0, the root.
  const int count = Join->Count();
  steps_.resize(count);
  parents_.assign(count, 0);
  nodes_.assign(count, nullptr);
  // Returns the table's name and, when asked, the name of one of its fields. An empty text stands
  // for a table or field that cannot be found.
  const auto nameOf = [](TObject* table, int16_t field, std::string* fieldName) {
    ComPtr<ITableSpec> spec;
    if (table == nullptr || !TryExtractTableSpec(table, spec)) return std::string();
    if (fieldName != nullptr)
      if (ComPtr<IFieldSpec> f = FieldOf(spec.get(), field)) *fieldName = f->GetFieldName();
    return spec->GetName();
  };
  for (int k = 1; k < count; ++k) {
    tRSItem* item = Join->Item(k);
    for (int p = 0; p < count; ++p)
      if (Join->Item(p) == item->Parent()) parents_[k] = p;
    const tTransferInfo* path = item->Path();
    std::vector<Step> steps;
    // Each pair of neighbouring entries makes one step, so a path of three tables gives two: from
    // Orders by its link to Customers, then from Customers by its link to Regions. Arrive may stay
    // empty, and IsStep then accepts any arrival field.
    for (size_t i = 1; path != nullptr && i < path->Items.size(); ++i) {
      Step step;
      step.Prev = nameOf(path->Items[i - 1].Table, path->Items[i - 1].DstField, &step.Link);
      step.Table = nameOf(path->Items[i].Table, path->Items[i].SrcField, &step.Arrive);
      // A table the schema does not know, or a link without its field,
      // leaves the item out of the tree.
      if (step.Prev.empty() || step.Link.empty() || step.Table.empty()) {
        steps.clear();
        break;
      }
      steps.push_back(step);
    }
    // An item left without steps gets no node. Items that start from it are not shown either,
    // since IsStep finds no node for their parent.
    steps_[k] = std::move(steps);
  }
  InstallEventHandler(Viewer, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Viewer, kEvFieldViewerFilterItem,
                      TComEventHandler::Bind<&thJoinedFields::hnd_Filter>(this));
  InstallEventHandler(Viewer, kEvFieldViewerNodesCreated,
                      TComEventHandler::Bind<&thJoinedFields::hnd_Created>(this));
  InstallEventHandler(Viewer, kEvCanPickNode,
                      TComEventHandler::Bind<&thJoinedFields::hnd_CanPick>(this));
}

int thJoinedFields::ItemOf(tNodeAdapter* Node) {
  if (Node == nullptr || !Node->GetIsTableNode()) return -1;
  // hnd_Created puts the item's number on the node. A table that is merely passed through has no
  // such attribute and gives -1, as do field nodes.
  const Variant item = Node->get_Attr(kAttrJoinItem);
  return item.IsNull() || item.IsEmpty() ? -1 : item.ToInteger();
}

tNodeAdapter* thJoinedFields::NodeOf(int Item) const {
  // JoinFieldNode can pass an item out of range, so this is checked here.
  return Item >= 0 && Item < static_cast<int>(nodes_.size()) ? nodes_[Item] : nullptr;
}

// Whether a table hung under the field Through is link number Index of the item's path. Both table
// names and the link field must agree, the arrival field too when the path gives one, and the path
// must begin at the parent item's node.
bool thJoinedFields::IsStep(int Item, size_t Index, tNodeAdapter* Through, ITableSpec* Table,
                            IFieldSpec* Arrive) const {
  const std::vector<Step>& steps = steps_[Item];
  if (Index >= steps.size() || Through == nullptr || Table == nullptr) return false;
  const Step& step = steps[Index];
  ComPtr<ITableSpec> prev = TableOfField(Through);
  if (step.Table != Table->GetName() || !Through->FieldSpec() ||
      step.Link != Through->FieldSpec()->GetFieldName() || !prev || step.Prev != prev->GetName())
    return false;
  if (!step.Arrive.empty() && (Arrive == nullptr || step.Arrive != Arrive->GetFieldName()))
    return false;
  // The path starts at the parent item's table node.
  tNodeAdapter* start = nodes_[parents_[Item]];
  // Tables and fields alternate on the way up. For link 0 the field hangs right under the start, 1
  // level; for link 1 there are a table and a field more between, so 3 levels; in general 2 *
  // Index + 1.
  return start != nullptr && Above(Through, 2 * Index + 1) == start;
}

void thJoinedFields::hnd_Filter(TComEvent& Event) {
  auto* data = static_cast<tEvent_FieldViewerFilterItem*>(Event.Data);
  tNodeAdapter* parent = data->Parent;
  if (parent == nullptr) return;  // the root: always there
  // Below the root the join decides alone: its tables show every field.
  Event.Handled = true;
  const int count = static_cast<int>(steps_.size());
  if (data->TableSpec) {
    // A table is shown when it is a link of an item's path not shown yet.
    data->Add = false;
    // Items that already have a node are passed over. An item still without one admits the tables
    // on its way as well as its own.
    for (int k = 1; k < count && !data->Add; ++k)
      for (size_t i = 0; nodes_[k] == nullptr && i < steps_[k].size() && !data->Add; ++i)
        data->Add = IsStep(k, i, parent, data->TableSpec.get(), data->FieldSpec.get());
    return;
  }
  if (!data->FieldSpec) return;
  const std::string& name = data->FieldSpec->GetFieldName();
  const int item = ItemOf(parent);
  // The Add flag is left as it came, so a join table shows its fields even where no link starts.
  if (item >= 0) {
    // A join table's field opens only toward an item that starts there.
    data->Expandable = false;
    for (int k = 1; k < count && !data->Expandable; ++k)
      data->Expandable = parents_[k] == item && !steps_[k].empty() && steps_[k][0].Link == name;
    return;
  }
  // On the way to a join table only the link its path goes on by.
  data->Add = false;
  // The table above is the end of link i - 1, and this field must be link i. Counting starts at 1
  // because link 0 leaves from a join table, handled above. If Customers only leads on to Regions,
  // it shows just the field that links to Regions.
  for (int k = 1; k < count && !data->Add; ++k)
    for (size_t i = 1; i < steps_[k].size() && !data->Add; ++i)
      data->Add = steps_[k][i].Link == name &&
                  IsStep(k, i - 1, parent->GetParent(), parent->TableSpec().get(),
                         parent->FieldSpec().get());
}

void thJoinedFields::hnd_Created(TComEvent& Event) {
  auto* first = static_cast<tNodeAdapter*>(Event.Data);
  if (first == nullptr) return;
  const int count = static_cast<int>(steps_.size());
  if (first->GetParent() == nullptr) {
    // The tree was built anew: the root is item 0, and the whole join opens.
    std::fill(nodes_.begin(), nodes_.end(), nullptr);
    if (!first->GetIsTableNode()) return;
    first->set_Attr(kAttrJoinItem, 0);
    first->SetImageIndex(FieldPickerImage(viewer_, kImJoinTable));
    // Must be set before the nodes are opened: opening creates children, and IsStep can match them
    // only once their start node is known.
    nodes_[0] = first;
    // The count is read again on each turn, so that nodes added by opening are opened in their
    // turn.
    for (int i = 0; i < viewer_->GetItemCount(); ++i)
      if (tNodeAdapter* n = viewer_->GetItem(i)) n->Expand();
    return;
  }
  for (tNodeAdapter* n = first; n != nullptr; n = n->GetNextSibling()) {
    if (n->GetIsFieldNode()) {
      // Fields of a passed-through table get their own picture; they belong to no join item and
      // cannot be picked.
      if (ItemOf(n->GetParent()) < 0) n->SetImageIndex(FieldPickerImage(viewer_, kImOnTheWay));
      continue;
    }
    for (int k = 1; k < count; ++k) {
      if (nodes_[k] != nullptr || steps_[k].empty()) continue;
      // Only the last link of a path ends at the item's own table; earlier links lead to tables on
      // the way, which get no number.
      if (!IsStep(k, steps_[k].size() - 1, n->GetParent(), n->TableSpec().get(),
                  n->FieldSpec().get()))
        continue;
      n->set_Attr(kAttrJoinItem, k);
      n->SetImageIndex(
          FieldPickerImage(viewer_, join_->Item(k)->Request() != nullptr ? kImJoinRequest : kImJoinTable));
      // The first matching node is kept for the item, and the break gives the node a single item,
      // so nodes and items pair up one to one.
      nodes_[k] = n;
      break;
    }
  }
}

void thJoinedFields::hnd_CanPick(TComEvent& Event) {
  auto* data = static_cast<tEvent_CanPickNode*>(Event.Data);
  // Refuses nothing itself: it leaves Result false for tables, for fields on the way and for
  // fields the join cannot number.
  if (JoinFieldNumber(join_, data->Node) > 0) data->Result = true;
}

// --- picker functions -------------------------------------------------------------

namespace {

// The first table of the path when there is one.
std::string StartTable(const std::string& table, const tTransferInfo* path) {
  // A path to go back to decides the starting table, because GoToPath looks for its first entry at
  // the top of the tree. The given name serves when there is no path or its first table is
  // unknown.
  if (path == nullptr || path->Count() == 0) return table;
  ComPtr<ITableSpec> spec;
  return TryExtractTableSpec(path->Items.front().Table, spec) ? spec->GetName() : table;
}

}  // namespace

PTransferInfo SelectFieldFromTree(TCustomConnection* Connection, TPoint Point,
                                  const std::string& TableName, int FieldNumber,
                                  const TItemSet& Types, const tTransferInfo* StartPath,
                                  bool AcceptTables, bool ModalWithTitle, bool AllowLinks,
                                  const std::string& Caption) {
  // Freed through FreeObject, so that its rules go with it.
  auto picker = MakeOwned<tSelectFieldForm>(Connection, Point, StartTable(TableName, StartPath),
                                            ModalWithTitle, AllowLinks, Caption);
  // A node can be picked if either accepting rule agrees, and thAcceptForm lets the window close
  // when the selected node is one of those. Cancelling gives nil.
  new thAcceptField(picker->Viewer(), Types);
  new thAcceptForm(picker.get());
  if (AcceptTables) new thAcceptTable(picker->Viewer());
  if (!picker->GoToPath(StartPath) && FieldNumber > 0)
    if (tNodeAdapter* n = picker->Viewer()->GetItem(0)) {
      for (int i = 1; i < FieldNumber && n != nullptr; ++i) n = n->GetNextSibling();
      if (n != nullptr) picker->Viewer()->SetSelected(n);
    }
  return picker->Execute() ? picker->SelectedPath() : nullptr;
}

bool SelectFieldGroup(tFieldGroupData& Data, TCustomConnection* Connection, TPoint Point,
                      const std::string& TableName, const TItemSet& Types, bool ModalWithTitle,
                      bool AllowLinks, const std::string& Caption) {
  auto owned = MakeOwned<tSelectFieldForm>(Connection, Point, StartTable(TableName, Data.Path),
                                           ModalWithTitle, AllowLinks, Caption);
  tSelectFieldForm& picker = *owned;
  new thAcceptField(picker.Viewer(), Types);
  auto* mark = new thFieldViewerMark(picker.Viewer());
  // Keeps the marks under one table node, which is what lets the result below be described by one
  // path and one list.
  new thMarkInOneTable(mark);
  new thAcceptFormWithMark(&picker, mark);
  // The listed fields come marked: under the path's table node, or among
  // the top-level nodes when the path stays in the starting table.
  tNodeAdapter* first = picker.Viewer()->GetItem(0);
  if (picker.GoToPath(Data.Path)) {
    tNodeAdapter* table = picker.Viewer()->GetSelected();
    first = table != nullptr && table->GetIsTableNode() ? table->GetFirstChild() : nullptr;
  }
  // The former fields are marked through Toggle, so the rules apply to them as well, and a field
  // that no longer fits comes unmarked. A number must be listed once: a second Toggle would take
  // the mark off again.
  if (Data.Fields != nullptr) {
    ComPtr<ITableSpec> table;
    if (TryExtractTableSpec(Data.Fields->Owner, table))
      for (int16_t number : Data.Fields->Fields)
        if (ComPtr<IFieldSpec> field = FieldOf(table.get(), number))
          for (tNodeAdapter* n = first; n != nullptr; n = n->GetNextSibling())
            if (n->GetIsFieldNode() && n->FieldSpec()->GetFieldName() == field->GetFieldName())
              mark->Toggle(n);
  }
  if (!picker.Execute() || mark->Marked().empty()) return false;
  // SelectedPath works from the selection, and all marks share one table, so the path of the first
  // one serves for the group.
  picker.Viewer()->SetSelected(mark->Marked().front());
  PTransferInfo path = picker.SelectedPath();
  // The path ends at the table and the fields go into the list. In this form GoToPath selects the
  // table node when the path is passed in again.
  path->Items.back().DstField = -1;
  auto* list = new tFieldList;
  list->Owner = path->Items.back().Table;
  ComPtr<ITableSpec> table;
  TryExtractTableSpec(list->Owner, table);
  // The numbers come out in the order of marking, not in the order of the table.
  for (tNodeAdapter* n : mark->Marked())
    for (int f = 0; table && f < table->GetFieldSpecCount(); ++f)
      if (table->GetFieldSpec(f)->GetFieldName() == n->FieldSpec()->GetFieldName())
        list->Fields.push_back(static_cast<int16_t>(f + 1));
  // Data is written only here, so a cancelled window leaves the caller's path and fields as they
  // were.
  Data.Path = path;
  Data.Fields = list;
  return true;
}

PTransferInfo SelectTableFromTree(TCustomConnection* Connection, TPoint Point,
                                  const std::string& TableName, const tTransferInfo* StartPath,
                                  bool ShowRoot, bool ModalWithTitle) {
  auto picker = MakeOwned<tSelectFieldForm>(Connection, Point, StartTable(TableName, StartPath),
                                            ModalWithTitle, true, "");
  // With the root shown, the starting table has a node of its own and can be picked too.
  picker->Viewer()->SetShowRoot(ShowRoot);
  new thAcceptForm(picker.get());
  // Without thAcceptField the field nodes serve just to open links and cannot be picked.
  new thAcceptTable(picker->Viewer());
  picker->GoToPath(StartPath);
  if (!picker->Execute()) return nullptr;
  PTransferInfo path = picker->SelectedPath();
  // The path names a table, so its last entry carries no field.
  if (path != nullptr && path->Count() > 0) path->Items.back().DstField = -1;
  return path;
}

TSubSchema* SelectTableFromList(TCustomConnection* Connection, TPoint Point,
                                const std::string& TableName, bool ModalWithTitle) {
  auto picker = MakeOwned<tSelectFieldForm>(Connection, Point, std::string(), ModalWithTitle,
                                            false, "");
  tFieldViewer* viewer = picker->Viewer();
  new thAcceptForm(picker.get());
  new thAcceptTable(viewer);
  // Selects the current table in advance; an unknown name leaves the selection alone.
  for (int i = 0; i < viewer->GetItemCount(); ++i)
    if (tNodeAdapter* n = viewer->GetItem(i))
      if (n->TableSpec() && n->TableSpec()->GetName() == TableName) viewer->SetSelected(n);
  if (!picker->Execute()) return nullptr;
  tNodeAdapter* picked = viewer->GetSelected();
  auto* table = picked != nullptr ? dynamic_cast<TSubSchema*>(picked->TableSpec().get()) : nullptr;
  Contract(table != nullptr, "SelectTableFromList: таблицы нет в схеме");
  return table;
}

int SelectRecordField(TPoint Point, tIARecord* Record, int FieldNumber, const TItemSet& Types,
                      int Size) {
  TStringList names;
  // numbers runs in parallel with names, because the list shows only the fields that fit. If
  // fields 2 and 5 of a record fit, current field 5 is preselected at place 1, and choosing place
  // 1 gives 5 back.
  std::vector<int> numbers;
  int selected = -1;
  for (int16_t n = 1; Record != nullptr && n <= Record->FieldNum(); ++n) {
    if (!TestTypeRecordField(Record, n, Types, Size)) continue;
    if (n == FieldNumber) selected = static_cast<int>(numbers.size());
    names.Add(Record->FieldName(n));
    numbers.push_back(n);
  }
  // A negative answer is a cancel and must not be used as an index. If the current field does not
  // fit, selected stays -1 and nothing is preselected.
  const int chosen = ShowSelectItemForm(Point, &names, selected);
  return chosen < 0 ? -1 : numbers[chosen];
}

std::string SelectRecordField(TPoint Point, tIARecord* Record, const std::string& FieldName,
                              const TItemSet& Types, int Size) {
  const int current = Record != nullptr ? Record->FieldFromName(FieldName) : -1;
  const int chosen = SelectRecordField(Point, Record, current, Types, Size);
  // An empty name means that nothing was chosen.
  return chosen > 0 ? Record->FieldName(static_cast<int16_t>(chosen)) : std::string();
}

bool SelectDataSetField(TPoint Point, TObject* DataSet, std::string& FieldName,
                        const TItemSet& Types, int Size, bool TableOnly) {
  TStringList names;
  for (const std::string& name : DataSetFieldNames(DataSet, Types, Size, TableOnly))
    names.Add(name);
  // A current name that is not in the list gives -1, so nothing is preselected. FieldName changes
  // only after a choice.
  const int chosen = ShowSelectItemForm(Point, &names, names.IndexOf(FieldName));
  if (chosen < 0) return false;
  FieldName = names.Get(chosen);
  return true;
}

// --- join pickers ------------------------------------------------------------------

namespace {

// A popup over the join's root table that shows the root and links by
// type, with the join's rule and a field size below 255; nil for a join
// without a root table.
Owned<tSelectFieldForm> JoinPicker(TCustomConnection* Connection, TPoint Point,
                                   tRSCollection* Join, thJoinedFields*& Rule) {
  ComPtr<ITableSpec> root;
  if (Join == nullptr || Join->Count() == 0 ||
      !TryExtractTableSpec(Join->Item(0)->GetTableDescr(), root))
    return Owned<tSelectFieldForm>();
  auto picker = MakeOwned<tSelectFieldForm>(Connection, Point, root->GetName(), false, true, "");
  tFieldViewer* viewer = picker->Viewer();
  // The window already built a tree in its constructor. The lock holds back the rebuilding until
  // the join's rule is attached, as the rule must see the root being created to number it and open
  // the join.
  viewer->RebuildLock();
  viewer->SetShowRoot(true);
  viewer->SetLinkMode(lm_DataType);
  // The mode was set straight on the viewer, past hnd_LinkByType, so the check mark is brought
  // into line by hand.
  picker->LinkByType()->SetChecked(true);
  // The rule closes with the viewer, so the pointer handed out is good only while the picker
  // lives.
  Rule = new thJoinedFields(viewer, Join);
  new thAcceptFieldByLen(viewer, 255);
  viewer->RebuildUnlock();
  return picker;
}

// The field node of a join's number; nil when the tree does not show it.
tNodeAdapter* JoinFieldNode(tRSCollection* Join, thJoinedFields* Rule, int Number) {
  // A join number stands for a table, counted from 1, and a field within it. The table's node
  // comes from the rule and the field is then found by name among its children.
  tNodeAdapter* table = Rule->NodeOf(JTableNo(Join, Number) - 1);
  if (table == nullptr) return nullptr;
  ComPtr<IFieldSpec> field =
      FieldOf(table->TableSpec().get(), static_cast<int16_t>(JFieldNo(Join, Number)));
  for (tNodeAdapter* n = table->GetFirstChild(); field && n != nullptr; n = n->GetNextSibling())
    if (n->GetIsFieldNode() && n->FieldSpec()->GetFieldName() == field->GetFieldName()) return n;
  return nullptr;
}

}  // namespace

bool SelectFieldsFromJoin(TCustomConnection* Connection, TPoint Point, tRSCollection* Join,
                          PFieldList& Fields) {
  thJoinedFields* rule = nullptr;
  Owned<tSelectFieldForm> picker = JoinPicker(Connection, Point, Join, rule);
  if (!picker) return false;
  auto* mark = new thFieldViewerMark(picker->Viewer());
  // Works beside the 255 limit from JoinPicker: each field must be below that by itself, and the
  // marked fields together must stay below 65517.
  new thAcceptGroupFieldsByLen(mark, 65517);
  new thAcceptFormWithMark(picker.get(), mark);
  // Former fields whose table the tree does not show are left out, and a number given twice would
  // be unmarked again.
  if (Fields != nullptr)
    for (int16_t number : Fields->Fields)
      if (tNodeAdapter* n = JoinFieldNode(Join, rule, number)) mark->Toggle(n);
  if (!picker->Execute() || mark->Marked().empty()) return false;
  auto* list = new tFieldList;
  // The list is owned by the root table, but its numbers are the join's own and can mean fields of
  // any joined table.
  list->Owner = Join->Item(0)->GetTableDescr();
  for (tNodeAdapter* n : mark->Marked()) list->Fields.push_back(JoinFieldNumber(Join, n));
  Fields = list;
  return true;
}

bool SelectFieldFromJoin(TCustomConnection* Connection, TPoint Point, tRSCollection* Join,
                         int16_t& FieldNumber) {
  thJoinedFields* rule = nullptr;
  Owned<tSelectFieldForm> picker = JoinPicker(Connection, Point, Join, rule);
  if (!picker) return false;
  new thAcceptForm(picker.get());
  if (tNodeAdapter* n = JoinFieldNode(Join, rule, FieldNumber)) {
    picker->Viewer()->SetSelected(n);
    n->MakeVisible();
  }
  if (!picker->Execute()) return false;
  // Read before the picker goes, since the selected node belongs to its tree. FieldNumber is
  // written only after a valid pick.
  const int16_t picked = JoinFieldNumber(Join, picker->Viewer()->GetSelected());
  if (picked < 0) return false;
  FieldNumber = picked;
  return true;
}
