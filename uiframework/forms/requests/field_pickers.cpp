#include "uiframework/forms/requests/field_pickers.h"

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

ComPtr<IFieldSpec> FieldOf(ITableSpec* table, int16_t number) {
  if (table == nullptr || number < 1 || number > table->GetFieldSpecCount()) return {};
  return table->GetFieldSpec(number - 1);
}

}  // namespace

// --- the window -------------------------------------------------------------------

tSelectFieldForm::tSelectFieldForm(TCustomConnection* Connection, TPoint Point,
                                   const std::string& TableName, bool ModalWithTitle,
                                   bool AllowLinks, const std::string& Caption)
    : connection_(Connection), form_(new TForm), modal_(ModalWithTitle), allowLinks_(AllowLinks) {
  static const TObjectXMLClasses classes{"TForm",        "TActionList",  "TAction",
                                         "TStatusBar",   "TSpeedButton", "TSImageList"};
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
  if (!modal_) form_->Widget()->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  linkByType_->SetOnExecute(TNotifyEvent::Bind<&tSelectFieldForm::hnd_LinkByType>(this));
  button->SetOnClick(TNotifyEvent::Bind<&tSelectFieldForm::hnd_LinkByType>(this));
  button->SetVisible(allowLinks_);
  while (status_->PanelCount() < 2) status_->AddPanel();
  status_->SetPanelWidth(0, allowLinks_ ? 24 : 0);
  status_->SetPanelWidth(1, 400);
  viewer_->RebuildLock();
  frame_->Tree()->SetMultiSelect(false);
  viewer_->SetLinkMode(lm_FieldName);
  viewer_->SetSorted(true);
  viewer_->SetShowAllFields(true);
  viewer_->SetImages(FindComponentOfClass<TSImageList>(form_, "imglFields"));
  InstallEventHandler(viewer_, kEvFieldViewerNodesCreated,
                      TComEventHandler::Bind<&tSelectFieldForm::hnd_Created>(this));
  viewer_->SetConnection(connection_);
  if (!TableName.empty()) viewer_->SubSchemas()->Add(TableName);
  viewer_->RebuildUnlock();
  form_->SetKeyPreview(true);
  InstallEventHandler(Application(), kEvAppIdle,
                      TComEventHandler::Bind<&tSelectFieldForm::hnd_Idle>(this));
  InstallEventHandler(form_, kEvControlKeyDown,
                      TComEventHandler::Bind<&tSelectFieldForm::hnd_KeyDown>(this));
  const TRect work = Screen()->WorkAreaRect();
  const TRect place = Placement(Point, form_->Width(), form_->Height(), work);
  form_->SetBounds(place.Left, place.Top, place.Right - place.Left, place.Bottom - place.Top);
}

tSelectFieldForm::~tSelectFieldForm() {
  RemoveEventHandler(Application(), kEvAppIdle,
                     TComEventHandler::Bind<&tSelectFieldForm::hnd_Idle>(this));
  FreeObject(form_);
}

namespace {

std::string NodeDescription(tNodeAdapter* Node) {
  if (Node == nullptr) return std::string();
  if (Node->GetIsTableNode())
    return "Таблица: " + Node->TableSpec()->GetTitle(false) + " (" + Node->TableSpec()->GetName() +
           ")";
  IFieldSpec* field = Node->FieldSpec().get();
  if (field == nullptr) return std::string();
  ComPtr<IDataTypeSpec> type = field->GetDataTypeSpec();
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
  const std::string text = NodeDescription(viewer_->GetSelected());
  if (status_->PanelText(1) != text) status_->SetPanelText(1, text);
}

TRect tSelectFieldForm::Placement(TPoint Point, int32_t Width, int32_t Height,
                                  const TRect& WorkArea) {
  int32_t left, top;
  if (Point.X != 0 && Point.Y != 0) {
    left = std::max(WorkArea.Left, std::min(Point.X, WorkArea.Right - Width));
    top = std::max(WorkArea.Top, std::min(Point.Y, WorkArea.Bottom - Height));
  } else {
    left = WorkArea.Left + (WorkArea.Right - WorkArea.Left - Width) / 2;
    top = WorkArea.Top + (WorkArea.Bottom - WorkArea.Top - Height) / 2;
  }
  const int32_t height = std::max(100, std::min(WorkArea.Bottom - top, Height));
  return {left, top, left + Width, top + height};
}

int32_t FieldPickerImage(tFieldViewer* Viewer, std::string_view Name) {
  auto* images = dynamic_cast<TSImageList*>(Viewer->Images());
  if (images == nullptr) return -1;
  const int i = images->ResourceIds()->IndexOf(std::string(Name));
  // A name whose picture did not load has no image at its place.
  return i < images->Count() ? i : -1;
}

void tSelectFieldForm::hnd_Created(TComEvent& Event) {
  for (auto* n = static_cast<tNodeAdapter*>(Event.Data); n != nullptr; n = n->GetNextSibling()) {
    IFieldSpec* field = n->FieldSpec().get();
    if (n->GetImageIndex() >= 0 || field == nullptr) continue;
    const bool main = field->GetIsPrimaryKey();
    const bool unique = !main && field->GetIndexType() == IndexType_Unique;
    const char* name = n->GetIsTableNode()
                           ? (main ? kImLinkedByMainKey : unique ? kImLinkedByUniqueKey : kImLinkedTable)
                           : (main ? kImMainKey : unique ? kImUniqueKey : nullptr);
    if (name != nullptr) n->SetImageIndex(FieldPickerImage(viewer_, name));
  }
}

void tSelectFieldForm::hnd_LinkByType(TObject*) {
  const bool byType = viewer_->LinkMode() != lm_DataType;
  linkByType_->SetChecked(byType);
  viewer_->SetLinkMode(byType ? lm_DataType : lm_FieldName);
}

void tSelectFieldForm::hnd_KeyDown(TComEvent& Event) {
  auto* data = static_cast<TEvent_Control_Key*>(Event.Data);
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

bool tSelectFieldForm::CanPick(tNodeAdapter* Node) {
  if (Node == nullptr) return false;
  tEvent_CanPickNode data{Node, false};
  SendEvent(viewer_, kEvCanPickNode, &data);
  return data.Result;
}

bool tSelectFieldForm::TryAccept() {
  bool ok = true;
  SendEvent(this, kEvCanAcceptPick, &ok);
  if (!ok) return false;
  result_ = 1;
  if (modal_ && form_->Modal())
    form_->SetModalResult(mrOk);
  else
    form_->Widget()->hide();
  return true;
}

void tSelectFieldForm::Cancel() {
  result_ = 2;
  if (modal_ && form_->Modal())
    form_->SetModalResult(mrCancel);
  else
    form_->Widget()->hide();
}

bool tSelectFieldForm::Execute() {
  result_ = 0;
  if (modal_) return form_->ShowModal() == mrOk && result_ == 1;
  QWidget* window = form_->Widget();
  window->show();
  frame_->Tree()->Widget()->setFocus();
  QEventLoop loop;
  // A click outside hides the popup: that is a cancel.
  while (result_ == 0 && window->isVisible()) {
    if (Application()->Terminated()) break;
    loop.processEvents(QEventLoop::WaitForMoreEvents);
  }
  window->hide();
  return result_ == 1;
}

int16_t tSelectFieldForm::FieldNumber(ITableSpec* Table, const std::string& Name) const {
  for (int f = 0; f < Table->GetFieldSpecCount(); ++f)
    if (Table->GetFieldSpec(f)->GetFieldName() == Name) return static_cast<int16_t>(f + 1);
  return -1;
}

TObject* tSelectFieldForm::TableObject(ITableSpec* Table) const {
  // A schema description's table spec is its table description.
  if (auto* own = dynamic_cast<TSubSchema*>(Table)) return own;
  TSubSchema* table = nullptr;
  return TryFindSubSchema(connection_, Table->GetName(), table) ? table : nullptr;
}

PTransferInfo tSelectFieldForm::SelectedPath() {
  tNodeAdapter* node = viewer_->GetSelected();
  if (node == nullptr) return nullptr;
  const auto tableOf = [&](tNodeAdapter* n) {
    return n != nullptr ? n->TableSpec() : viewer_->SubSchemas()->GetSubSchema(0);
  };
  std::vector<tTransferEntry> steps;
  int16_t picked = -1;
  tNodeAdapter* current = node;
  if (node->GetIsFieldNode()) {
    current = node->GetParent();
    picked = FieldNumber(tableOf(current).get(), node->FieldSpec()->GetFieldName());
  }
  for (;;) {
    ComPtr<ITableSpec> table = tableOf(current);
    tTransferEntry entry;
    entry.Table = TableObject(table.get());
    entry.DstField = picked;
    if (current != nullptr && current->FieldSpec())
      entry.SrcField = FieldNumber(table.get(), current->FieldSpec()->GetFieldName());
    steps.push_back(entry);
    if (current == nullptr) break;
    tNodeAdapter* through = current->GetParent();  // the field the table hangs under
    if (through == nullptr) break;
    current = through->GetParent();
    picked = FieldNumber(tableOf(current).get(), through->FieldSpec()->GetFieldName());
  }
  std::reverse(steps.begin(), steps.end());
  auto* path = new tTransferInfo;
  path->Items = steps;
  return path;
}

bool tSelectFieldForm::GoToPath(const tTransferInfo* Path) {
  if (Path == nullptr || Path->Count() == 0) return false;
  // Links between differently named fields show only when linked by type.
  for (size_t i = 0; i + 1 < Path->Items.size(); ++i) {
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
    fieldNode->Expand();
    ComPtr<ITableSpec> next;
    if (!TryExtractTableSpec(Path->Items[i + 1].Table, next)) return false;
    ComPtr<IFieldSpec> in = FieldOf(next.get(), Path->Items[i + 1].SrcField);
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
  if (types_.none()) return true;
  ComPtr<IDataTypeSpec> type = Node->FieldSpec()->GetDataTypeSpec();
  return type && type->GetTypeId() < 256 && types_.test(type->GetTypeId());
}

void thAcceptField::hnd_CanPick(TComEvent& Event) {
  auto* data = static_cast<tEvent_CanPickNode*>(Event.Data);
  if (Accepts(data->Node)) data->Result = true;
}

void thAcceptField::hnd_Created(TComEvent& Event) {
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
  TControl* tree = Viewer->TreeView();
  InstallEventHandler(tree, kEvControlKeyDown,
                      TComEventHandler::Bind<&thFieldViewerMark::hnd_Key>(this));
  InstallEventHandler(tree, kEvControlMouseUp,
                      TComEventHandler::Bind<&thFieldViewerMark::hnd_MouseUp>(this));
}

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
  tEvent_CanPickNode data{Node, false};
  SendEvent(viewer_, kEvCanPickNode, &data);
  if (!data.Result) return;
  marked_.push_back(Node);
  pictures_.push_back(Node->GetImageIndex());
  InstallEventHandler(Node, kEvDestroying,
                      TComEventHandler::Bind<&thFieldViewerMark::hnd_NodeGone>(this));
  Node->SetImageIndex(FieldPickerImage(viewer_, kImTick));
}

void thFieldViewerMark::hnd_NodeGone(TComEvent& Event) {
  auto* gone = static_cast<TObject*>(Event.Data);
  auto at = std::find(marked_.begin(), marked_.end(), gone);
  if (at == marked_.end()) return;
  pictures_.erase(pictures_.begin() + (at - marked_.begin()));
  marked_.erase(at);
}

void thFieldViewerMark::hnd_Key(TComEvent& Event) {
  auto* data = static_cast<TEvent_Control_Key*>(Event.Data);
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
  InstallEventHandler(Mark, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Mark->Viewer(), kEvCanPickNode,
                      TComEventHandler::Bind<&thMarkInOneTable::hnd_CanPick>(this));
}

void thMarkInOneTable::hnd_CanPick(TComEvent& Event) {
  PassEvent(Event);
  auto* data = static_cast<tEvent_CanPickNode*>(Event.Data);
  if (!data->Result || !data->Node->GetIsFieldNode()) return;
  for (tNodeAdapter* marked : mark_->Marked()) {
    if (marked->GetParent() == data->Node->GetParent()) continue;
    data->Result = false;
    Event.Handled = true;
    return;
  }
}

namespace {

int32_t FieldSize(tNodeAdapter* Node) {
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
  Event.Handled = true;
}

// --- picker functions -------------------------------------------------------------

namespace {

// The first table of the path when there is one.
std::string StartTable(const std::string& table, const tTransferInfo* path) {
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
  new thMarkInOneTable(mark);
  new thAcceptFormWithMark(&picker, mark);
  // The listed fields come marked, among the top-level nodes.
  if (Data.Fields != nullptr) {
    ComPtr<ITableSpec> table;
    if (TryExtractTableSpec(Data.Fields->Owner, table))
      for (int16_t number : Data.Fields->Fields)
        if (ComPtr<IFieldSpec> field = FieldOf(table.get(), number))
          for (tNodeAdapter* n = picker.Viewer()->GetItem(0); n != nullptr; n = n->GetNextSibling())
            if (n->GetIsFieldNode() && n->FieldSpec()->GetFieldName() == field->GetFieldName())
              mark->Toggle(n);
  }
  if (!picker.Execute() || mark->Marked().empty()) return false;
  picker.Viewer()->SetSelected(mark->Marked().front());
  PTransferInfo path = picker.SelectedPath();
  path->Items.back().DstField = -1;
  auto* list = new tFieldList;
  list->Owner = path->Items.back().Table;
  ComPtr<ITableSpec> table;
  TryExtractTableSpec(list->Owner, table);
  for (tNodeAdapter* n : mark->Marked())
    for (int f = 0; table && f < table->GetFieldSpecCount(); ++f)
      if (table->GetFieldSpec(f)->GetFieldName() == n->FieldSpec()->GetFieldName())
        list->Fields.push_back(static_cast<int16_t>(f + 1));
  Data.Path = path;
  Data.Fields = list;
  return true;
}

PTransferInfo SelectTableFromTree(TCustomConnection* Connection, TPoint Point,
                                  const std::string& TableName, const tTransferInfo* StartPath,
                                  bool ShowRoot, bool ModalWithTitle) {
  auto picker = MakeOwned<tSelectFieldForm>(Connection, Point, StartTable(TableName, StartPath),
                                            ModalWithTitle, true, "");
  picker->Viewer()->SetShowRoot(ShowRoot);
  new thAcceptForm(picker.get());
  new thAcceptTable(picker->Viewer());
  picker->GoToPath(StartPath);
  if (!picker->Execute()) return nullptr;
  PTransferInfo path = picker->SelectedPath();
  if (path != nullptr && path->Count() > 0) path->Items.back().DstField = -1;
  return path;
}

namespace {

// Nothing below the tables opens.
void KeepTablesClosed(void*, TComEvent& Event) {
  static_cast<tEvent_FieldViewerFilterItem*>(Event.Data)->Expandable = false;
}

}  // namespace

TSubSchema* SelectTableFromList(TCustomConnection* Connection, TPoint Point,
                                const std::string& TableName, bool ModalWithTitle) {
  auto picker = MakeOwned<tSelectFieldForm>(Connection, Point, std::string(), ModalWithTitle,
                                            false, "");
  tFieldViewer* viewer = picker->Viewer();
  InstallEventHandler(viewer, kEvFieldViewerFilterItem, ProcToEventHandler(&KeepTablesClosed));
  viewer->RebuildViewer();
  new thAcceptForm(picker.get());
  new thAcceptTable(viewer);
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
  std::vector<int> numbers;
  int selected = -1;
  for (int16_t n = 1; Record != nullptr && n <= Record->FieldNum(); ++n) {
    if (!TestTypeRecordField(Record, n, Types, Size)) continue;
    if (n == FieldNumber) selected = static_cast<int>(numbers.size());
    names.Add(Record->FieldName(n));
    numbers.push_back(n);
  }
  const int chosen = ShowSelectItemForm(Point, &names, selected);
  return chosen < 0 ? -1 : numbers[chosen];
}

std::string SelectRecordField(TPoint Point, tIARecord* Record, const std::string& FieldName,
                              const TItemSet& Types, int Size) {
  const int current = Record != nullptr ? Record->FieldFromName(FieldName) : -1;
  const int chosen = SelectRecordField(Point, Record, current, Types, Size);
  return chosen > 0 ? Record->FieldName(static_cast<int16_t>(chosen)) : std::string();
}

bool SelectDataSetField(TPoint Point, TObject* DataSet, std::string& FieldName,
                        const TItemSet& Types, int Size, bool TableOnly) {
  TStringList names;
  for (const std::string& name : DataSetFieldNames(DataSet, Types, Size, TableOnly))
    names.Add(name);
  const int chosen = ShowSelectItemForm(Point, &names, names.IndexOf(FieldName));
  if (chosen < 0) return false;
  FieldName = names.Get(chosen);
  return true;
}
