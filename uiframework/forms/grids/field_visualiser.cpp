#include "uiframework/forms/grids/field_visualiser.h"

#include <QMouseEvent>
#include <algorithm>
#include <vector>

#include "core/bus/bus.h"
#include "platform/classes/lists.h"
#include "platform/rtl/format.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/widget_classes.h"

// --- tFieldAttributes --------------------------------------------------------

tFieldAttributes::tFieldAttributes(TListItem* Item, const tFieldPath& Path) : path_(Path) {
  // Freed with the item; the bus drops both handlers from the item then.
  InstallEventHandler(Item, kEvDestroying, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Item, kEvFieldVisualiserGetAttributes,
                      TComEventHandler::Bind<&tFieldAttributes::hnd_GetAttributes>(this));
}

void tFieldAttributes::hnd_GetAttributes(TComEvent& Event) {
  *static_cast<tFieldAttributes**>(Event.Data) = this;
  Event.Handled = true;
}

// --- enumerators -------------------------------------------------------------

tFieldEnumerator::tFieldEnumerator(tFieldVisualiser* Visualiser, bool SelectedOnly)
    : visualiser_(Visualiser), selectedOnly_(SelectedOnly) {}

bool tFieldEnumerator::MoveNext() {
  TListItems* items =
      visualiser_->ListView() != nullptr ? visualiser_->ListView()->Items() : nullptr;
  item_ = nullptr;
  while (items != nullptr && next_ < items->Count()) {
    TListItem* item = items->Item(next_++);
    if (!selectedOnly_ || item->Selected()) {
      item_ = item;
      return true;
    }
  }
  return false;
}

std::string tFieldEnumerator::GetCurrent() const {
  return item_ != nullptr ? FieldKey(visualiser_->GetFieldAttributes(item_)->Path())
                          : std::string();
}

Owned<tFieldEnumerator> tSelectedItems::GetEnumerator() const {
  return MakeOwned<tFieldEnumerator>(visualiser_, true);
}

// --- tFieldVisualiser --------------------------------------------------------

tFieldVisualiser::tFieldVisualiser(TComponent* AOwner)
    : TComponent(AOwner), selected_(new tSelectedItems(this)) {}

tFieldVisualiser::~tFieldVisualiser() {
  FreeObject(selected_);
  SetListView(nullptr);
  SetImages(nullptr);
}

TListView* tFieldVisualiser::CheckedListView() const {
  if (listView_ == nullptr) throw EFieldVisualiser(_SFieldVisualiserNoListView);
  return listView_;
}

void tFieldVisualiser::Hook(bool On) {
  const auto handler = TComEventHandler::Bind<&tFieldVisualiser::hnd_ListMessage>(this);
  if (On) {
    listView_->SetOnDblClick(TNotifyEvent::Bind<&tFieldVisualiser::ListDblClick>(this));
    listView_->SetOnKeyDown(TKeyEvent::Bind<&tFieldVisualiser::ListKeyDown>(this));
    InstallEventHandler(listView_, kEvControlMessage, handler);
  } else {
    listView_->SetOnDblClick(TNotifyEvent());
    listView_->SetOnKeyDown(TKeyEvent());
    RemoveEventHandler(listView_, kEvControlMessage, handler);
  }
}

void tFieldVisualiser::SetListView(TListView* Value) {
  if (Value == listView_) return;
  if (listView_ != nullptr) {
    Hook(false);
    listView_->RemoveFreeNotification(this);
  }
  listView_ = Value;
  if (listView_ == nullptr) return;
  listView_->FreeNotification(this);
  Hook(true);
  listView_->SetSmallImages(images_);
}

void tFieldVisualiser::SetImages(TImageList* Value) {
  if (Value == images_) return;
  if (images_ != nullptr) images_->RemoveFreeNotification(this);
  images_ = Value;
  if (images_ != nullptr) images_->FreeNotification(this);
  if (listView_ != nullptr) listView_->SetSmallImages(images_);
}

void tFieldVisualiser::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == listView_) listView_ = nullptr;
  if (AComponent == images_) images_ = nullptr;
}

void tFieldVisualiser::EventListChange(const std::string& id, TEventInfo* entry) {
  if (id == kEvFieldVisualiserDeleteSelected) deleteInfo_ = entry;
  if (id == kEvFieldVisualiserItemImages) imagesInfo_ = entry;
  if (id == kEvFieldVisualiserDblClick) dblClickInfo_ = entry;
  TComponent::EventListChange(id, entry);
}

std::string tFieldVisualiser::ItemText(const tFieldPath& Path) {
  const std::string name = GetOwnField(Path).FieldName;
  return Path.Caption.empty() ? name : Path.Caption + " (" + name + ")";
}

TListItem* tFieldVisualiser::InsertItem(int Index, const tFieldPath& Path, bool Check) {
  TListView* view = CheckedListView();
  if (PresentItem(FieldKey(Path))) throw EFieldVisualiser(_SFieldVisualiserItemExists);
  const tOwnField own = GetOwnField(Path);
  if (Check && own.Field) CheckInsertField(own.Field.get());
  tFieldPath path = Path;
  if (path.Caption.empty()) path.Caption = DefaultFieldTitle(Path);
  TListItem* item = view->Items()->Insert(Index);
  item->SetCaption(ItemText(path));
  // A joined table the schema does not know leaves the table column empty.
  item->SubItems()->Add(own.Table ? own.Table->GetTitle(false) : std::string());
  new tFieldAttributes(item, path);
  if (updateCount_ == 0) RefreshItemImages(item);
  return item;
}

TListItem* tFieldVisualiser::AddItem(const tFieldPath& Path, bool Check) {
  return InsertItem(GetCount(), Path, Check);
}

TListItem* tFieldVisualiser::FindItemById(const std::string& Key) const {
  TListItems* items = CheckedListView()->Items();
  for (int i = 0; i < items->Count(); ++i)
    if (FieldKey(GetFieldAttributes(items->Item(i))->Path()) == Key) return items->Item(i);
  return nullptr;
}

int tFieldVisualiser::IndexOf(const std::string& Key) const {
  TListItem* item = FindItemById(Key);
  return item != nullptr ? item->Index() : -1;
}

bool tFieldVisualiser::PresentItem(const std::string& Key) const {
  return FindItemById(Key) != nullptr;
}

int tFieldVisualiser::GetCount() const { return CheckedListView()->Items()->Count(); }

void tFieldVisualiser::Clear() { CheckedListView()->Items()->Clear(); }

std::string tFieldVisualiser::GetItemAt(int32_t X, int32_t Y) const {
  TListView* view = CheckedListView();
  TListItem* item = view->GetItemAt(X, Y);
  if (item == nullptr) return std::string();
  const TRect r = item->DisplayRect();
  if (Y > (r.Top + r.Bottom) / 2) {
    const int next = item->Index() + 1;
    if (next >= view->Items()->Count()) return std::string();
    item = view->Items()->Item(next);
  }
  return FieldKey(GetFieldAttributes(item)->Path());
}

bool tFieldVisualiser::ExistItemAt(int32_t X, int32_t Y) const { return !GetItemAt(X, Y).empty(); }

void tFieldVisualiser::MoveSelectedTo(const std::string& Key) {
  const int index = IndexOf(Key);
  MoveSelectedToIndex(index >= 0 ? index : GetCount());
}

void tFieldVisualiser::MoveSelectedToIndex(int Index) {
  TListItems* items = CheckedListView()->Items();
  std::vector<TListItem*> selected;
  for (int i = 0; i < items->Count(); ++i)
    if (items->Item(i)->Selected()) selected.push_back(items->Item(i));
  if (selected.empty()) return;
  items->BeginUpdate();
  try {
    // Copies first, originals after: Index stays valid whether it lies
    // before, inside or after the selection.
    int at = std::clamp(Index, 0, items->Count());
    std::vector<TListItem*> copies;
    for (TListItem* from : selected) {
      TListItem* copy = items->Insert(at++);
      copy->SetCaption(from->Caption());
      copy->SubItems()->Assign(from->SubItems());
      copy->SetImageIndex(from->ImageIndex());
      copy->SetStateIndex(from->StateIndex());
      new tFieldAttributes(copy, GetFieldAttributes(from)->Path());
      copies.push_back(copy);
    }
    for (TListItem* from : selected) from->Delete();
    for (TListItem* copy : copies) copy->SetSelected(true);
    copies.back()->SetFocused(true);
  } catch (...) {
    items->EndUpdate();
    throw;
  }
  items->EndUpdate();
}

bool tFieldVisualiser::MergeExists(const std::string& Key) const {
  const std::string prefix = Key + kFieldKeySeparator;
  TListItems* items = CheckedListView()->Items();
  for (int i = 0; i < items->Count(); ++i)
    if (FieldKey(GetFieldAttributes(items->Item(i))->Path()).starts_with(prefix)) return true;
  return false;
}

std::string tFieldVisualiser::GetItemFocused() const {
  TListItem* item = CheckedListView()->ItemFocused();
  return item != nullptr ? FieldKey(GetFieldAttributes(item)->Path()) : std::string();
}

void tFieldVisualiser::SetItemFocused(const std::string& Key) {
  CheckedListView()->SetItemFocused(FindItemById(Key));
}

TListItem* tFieldVisualiser::FirstSelected() const {
  TListItems* items = CheckedListView()->Items();
  for (int i = 0; i < items->Count(); ++i)
    if (items->Item(i)->Selected()) return items->Item(i);
  return nullptr;
}

std::string tFieldVisualiser::GetSelected() const {
  TListItem* item = FirstSelected();
  return item != nullptr ? FieldKey(GetFieldAttributes(item)->Path()) : std::string();
}

void tFieldVisualiser::SetSelected(const std::string& Key) {
  TListItems* items = CheckedListView()->Items();
  TListItem* chosen = FindItemById(Key);
  for (int i = 0; i < items->Count(); ++i) items->Item(i)->SetSelected(items->Item(i) == chosen);
}

std::string tFieldVisualiser::GetCaption(const std::string& Key) const {
  TListItem* item = FindItemById(Key);
  return item != nullptr ? GetFieldAttributes(item)->Path().Caption : std::string();
}

bool tFieldVisualiser::GetFocused() const { return CheckedListView()->Focused(); }

void tFieldVisualiser::BeginUpdate() {
  CheckedListView()->Items()->BeginUpdate();
  ++updateCount_;
}

void tFieldVisualiser::EndUpdate() {
  if (updateCount_ == 0) return;
  CheckedListView()->Items()->EndUpdate();
  if (--updateCount_ == 0) RefreshImages();
}

void tFieldVisualiser::Invalidate() {
  BeginUpdate();
  EndUpdate();
}

void tFieldVisualiser::RefreshImages() {
  TListItems* items = CheckedListView()->Items();
  for (int i = 0; i < items->Count(); ++i) RefreshItemImages(items->Item(i));
}

void tFieldVisualiser::RefreshItemImages(TListItem* Item) {
  if (imagesInfo_ == nullptr) return;  // nobody would change them
  tEvent_FieldVisualiser_ItemImages data{&GetFieldAttributes(Item)->Path(), Item->ImageIndex(),
                                         Item->StateIndex()};
  SendEventDirectly(imagesInfo_, &data);
  Item->SetImageIndex(data.ImageIndex);
  Item->SetStateIndex(data.StateIndex);
}

tFieldAttributes* tFieldVisualiser::GetFieldAttributes(TListItem* Item) const {
  tFieldAttributes* attributes = nullptr;
  SendEvent(Item, kEvFieldVisualiserGetAttributes, &attributes);
  if (attributes == nullptr)
    throw EFieldVisualiser(Format(_SFieldVisualiserNoAttributes, Item->Caption().c_str()));
  return attributes;
}

Owned<tFieldEnumerator> tFieldVisualiser::GetEnumerator() {
  return MakeOwned<tFieldEnumerator>(this, false);
}

void tFieldVisualiser::DeleteSelected() {
  TListView* view = CheckedListView();
  if (view->SelCount() == 0 || view->IsEditing()) return;
  SendEventDirectlyEx(deleteInfo_, selected_,
                      TComEventHandler::Bind<&tFieldVisualiser::default_DeleteSelected>(this));
}

void tFieldVisualiser::default_DeleteSelected(TComEvent&) {
  TListView* view = CheckedListView();
  TListItems* items = view->Items();
  for (int i = items->Count() - 1; i >= 0; --i)
    if (items->Item(i)->Selected()) items->Delete(i);
  if (TListItem* focused = view->ItemFocused()) focused->SetSelected(true);
}

void tFieldVisualiser::CheckInsertField(IFieldSpec* Field) {
  TEvent_FieldVisualiser_CheckInsertField data{ComPtr<IFieldSpec>(Field)};
  SendEvent(this, kEvFieldVisualiserCheckInsertField, &data);
}

void tFieldVisualiser::ListDblClick(TObject*) {
  if (TListItem* item = FirstSelected())
    SendEventDirectly(dblClickInfo_, &GetFieldAttributes(item)->Path());
}

void tFieldVisualiser::ListKeyDown(TObject*, uint16_t& Key, TShiftState) {
  if (Key == VK_DELETE) DeleteSelected();
}

void tFieldVisualiser::hnd_ListMessage(TComEvent& Event) {
  auto* message = static_cast<TMessage*>(Event.Data);
  if (message->Msg == WM_LBUTTONDOWN) {
    const auto* mouse = static_cast<QMouseEvent*>(message->Event);
    // A first click into the list only focuses it; a caption opens for
    // editing on a click into the list that has the focus already.
    if (mouse == nullptr || mouse->button() == Qt::LeftButton)
      labelEditAllowed_ = listView_->Focused();
  } else if (message->Msg == CN_NOTIFY && message->LParam != 0) {
    auto* info = reinterpret_cast<TLVDispInfo*>(message->LParam);
    if (info->Code == LVN_BEGINLABELEDIT || info->Code == LVN_ENDLABELEDIT) {
      if (info->Code == LVN_BEGINLABELEDIT && !labelEditAllowed_) {
        message->Result = 1;
        Event.Handled = true;
        return;
      }
      LabelEdit(Event, *info);
    }
  }
}

void tFieldVisualiser::LabelEdit(TComEvent& Event, const TLVDispInfo& Info) {
  tFieldPath& path = GetFieldAttributes(Info.Item)->Path();
  if (Info.Code == LVN_BEGINLABELEDIT) {
    // The editor shows the caption alone, without the field's name.
    if (!listView_->SetEditText(path.Caption))
      throw EFieldVisualiser(_SFieldVisualiserSetTextFailed);
    return;
  }
  path.Caption = Info.Text.empty() ? DefaultFieldTitle(path) : Info.Text;
  Info.Item->SetCaption(ItemText(path));
  Event.Handled = true;  // the view would put the bare text in
}

KALO_PUBLISHED(tFieldVisualiser) {
  p.Property("ListView", &tFieldVisualiser::ListView, &tFieldVisualiser::SetListView);
  p.Property("Images", &tFieldVisualiser::Images, &tFieldVisualiser::SetImages);
}

KALO_WIDGET_CLASS(tFieldVisualiser);
