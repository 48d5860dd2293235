/*
 * Implements assignment between persistent objects, the ownership tree of components, lookup by
 * name and the cached event entry for resolving references. An owner lists its components and each
 * of them points back to it; insertions and removals are announced down that tree through Notify,
 * which takes the event bus only when the target has a notification entry. Components under
 * different owners can link to each other so that the death of one reaches the other. Teardown
 * relies on order: mark the tree, tell linked components, free the children, then leave the owner.
 */
#include "platform/classes/persistent.h"

#include <algorithm>

#include "platform/classes/filer.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

// Carries a handler and its sender through the bus as one data pointer. An empty handler is
// skipped.
struct NotifyCall {
  TNotifyEvent handler;
  TObject* sender;
  static void Run(void* data, TComEvent& /*event*/) {
    auto* call = static_cast<NotifyCall*>(data);
    if (call->handler) call->handler(call->sender);
  }
};

}  // namespace

void SendNotifyEvent(TObject* obj, std::string_view id, const TNotifyEvent& handler) {
  SendNotifyEventDirectly(GetEventInfo(obj, id), obj, handler);
}

void SendNotifyEventDirectly(TEventInfo* entry, TObject* obj, const TNotifyEvent& handler) {
  // Both call and sender live in this stack frame and are passed by address, so nobody may keep
  // these pointers after the send.
  NotifyCall call{handler, obj};
  TObject* sender = obj;
  SendEventDirectlyEx(entry, &sender, ProcToEventHandler(&call, &NotifyCall::Run));
}

// --- TPersistent ---

TPersistent::~TPersistent() { ForgetStreamedObject(this); }

// The receiver gets the first say by overriding Assign; a source type it does not know ends up
// here, where the source is asked to write itself into the receiver. If AssignTo is not overridden
// either, EConvertError names both classes.
void TPersistent::Assign(TPersistent* Source) {
  if (Source == nullptr) {
    throw EConvertError(Format(_SAssignError, "nil", ClassName().c_str()));
  }
  Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) {
  throw EConvertError(Format(_SAssignError, ClassName().c_str(), Dest->ClassName().c_str()));
}

void TPersistent::DefineProperties(TFiler*) {}

// --- TComponent ---

KALO_PUBLISHED(TComponent) { p.Property("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0); }

TComponent::TComponent(TComponent* AOwner) {
  // Runs while only the TComponent part is constructed, so whoever hears of the insertion must not
  // rely on the derived class yet. The name is still empty, so the duplicate check passes.
  if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  while (!freeNotifies_.empty()) {
    // The link is cut on both sides before the partner is told, so neither list still holds it
    // during the call. The loop reads the list afresh each round because handlers may change it.
    TComponent* other = freeNotifies_.back();
    freeNotifies_.pop_back();
    std::erase(other->freeNotifies_, this);
    Notify(other, this, opRemove);
  }
  DestroyComponents();
  // Already nullptr when the owner is freeing this component, since DestroyComponents unlinks it
  // first; the removal is then not announced again.
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void TComponent::SetName(const std::string& NewName) {
  if (name_ == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName)) {
    throw EComponentError(Format(_SInvalidName, NewName.c_str()));
  }
  if (owner_ != nullptr) {
    // The owner checks for a clash among its components. Without an owner, the nullptr component
    // below makes the base check return at once.
    owner_->ValidateRename(this, name_, NewName);
  } else {
    ValidateRename(nullptr, name_, NewName);
  }
  name_ = NewName;
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) {
    throw EListError(Format("%s (%d)", _SListIndexError, Index));
  }
  return components_[Index];
}

int TComponent::ComponentIndex() const {
  if (owner_ == nullptr) return -1;
  auto it = std::find(owner_->components_.begin(), owner_->components_.end(), this);
  return static_cast<int>(it - owner_->components_.begin());
}

void TComponent::SetComponentIndex(int Value) {
  if (owner_ == nullptr) return;
  auto& list = owner_->components_;
  int count = static_cast<int>(list.size());
  // Value is the final index, counted after the erase. In A, B, C, D, moving A to 2 leaves B, C, D
  // and then gives B, C, A, D. The upper bound, count - 1, is then the end of the shortened list.
  Value = std::clamp(Value, 0, count - 1);
  int current = ComponentIndex();
  list.erase(list.begin() + current);
  list.insert(list.begin() + Value, this);
}

void TComponent::SetComponentState(TComponentState Bits, bool On) {
  state_ = On ? static_cast<TComponentState>(state_ | Bits)
              : static_cast<TComponentState>(state_ & ~Bits);
}

void TComponent::InsertComponent(TComponent* AComponent) {
  // Checked before anything changes, so a duplicate name raises with the component still at its
  // old owner. The empty current name forces the check although the name itself is not changing.
  ValidateRename(AComponent, std::string(), AComponent->name_);
  if (AComponent->owner_ != nullptr) AComponent->owner_->RemoveComponent(AComponent);
  components_.push_back(AComponent);
  AComponent->owner_ = this;
  Notify(this, AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  // Announced while the component is still linked, so it is itself among those told and its owner
  // can still be read.
  Notify(this, AComponent, opRemove);
  Remove(AComponent);
}

void TComponent::Remove(TComponent* AComponent) {
  std::erase(components_, AComponent);
  if (AComponent->owner_ == this) AComponent->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* child = components_.back();
    // Only a child with csFreeNotification is announced to the others; the rest leave silently,
    // which saves a walk over all siblings for each child. Either way the child is off the list
    // before it is freed, so the loop always advances.
    if ((child->state_ & csFreeNotification) != 0) {
      RemoveComponent(child);
    } else {
      Remove(child);
    }
    FreeObject(child);
  }
}

void TComponent::Destroying() {
  // The bit is set before the walk and ends a repeated call, so a subtree already marked is not
  // walked again.
  if ((state_ & csDestroying) != 0) return;
  state_ |= csDestroying;
  for (TComponent* c : components_) c->Destroying();
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  // Without this, an empty name would match the first unnamed component.
  if (AName.empty()) return nullptr;
  for (TComponent* c : components_) {
    if (SameText(c->name_, AName)) return c;
  }
  return nullptr;
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent == this) return;
  // The owner tells both; it must still announce this one's removal when it
  // frees its components.
  if (owner_ != nullptr && AComponent->owner_ == owner_) {
    state_ |= csFreeNotification;
    return;
  }
  // Links are kept on both sides and at most once; the destructor relies on this to find and clear
  // the partner's entry.
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) == freeNotifies_.end()) {
    freeNotifies_.push_back(AComponent);
    AComponent->freeNotifies_.push_back(this);
  }
  state_ |= csFreeNotification;
  AComponent->state_ |= csFreeNotification;
}

// Clears both directions of the link. The csFreeNotification bits stay set, so an owner may still
// announce such a component when freeing it.
void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  // Every removal tells each of the owner's components (a dataset's fields,
  // at each close), nearly all of which hold no free notification.
  if (!freeNotifies_.empty()) std::erase(freeNotifies_, AComponent);
  if (!AComponent->freeNotifies_.empty()) std::erase(AComponent->freeNotifies_, this);
}

void TComponent::ReadState(TReader* Reader) { Reader->ReadData(this); }

void TComponent::WriteState(TWriter* Writer) { Writer->WriteData(this); }

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

TComponent* TComponent::GetChildOwner() { return (state_ & csInline) != 0 ? this : nullptr; }

TComponent* TComponent::GetChildParent() { return this; }

void TComponent::SetChildOrder(TComponent*, int) {}

bool TComponent::HasParent() const { return false; }

TComponent* TComponent::GetParentComponent() const { return nullptr; }

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::Loaded() { SetComponentState(csLoading, false); }

void TComponent::Updating() { SetComponentState(csUpdating, true); }

void TComponent::Updated() { SetComponentState(csUpdating, false); }

void TComponent::EventListChange(const std::string& id, TEventInfo* entry) {
  // Keeps the entry at hand so that Notify can test one pointer instead of looking the event up
  // for every component.
  if (id == kEvComponentNotification) {
    notificationEntry_ = entry;
  } else {
    TPersistent::EventListChange(id, entry);
  }
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent != nullptr &&
      (!freeNotifies_.empty() || !AComponent->freeNotifies_.empty())) {
    RemoveFreeNotification(AComponent);
  }
  // Handlers may take components out of the list while it is walked.
  for (size_t i = components_.size(); i > 0; --i) {
    // If 5 components shrink to 3 during the first call, i = 4 is skipped and the walk goes on at
    // 3. Each call descends into the target's own components, so the news reaches the whole
    // subtree.
    if (i > components_.size()) continue;
    Notify(components_[i - 1], AComponent, Operation);
  }
}

void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName,
                                const std::string& NewName) {
  // A change of case only, such as "edit1" to "Edit1", is no clash. Unnamed components may repeat
  // freely.
  if (AComponent == nullptr || NewName.empty() || SameText(CurName, NewName)) return;
  TComponent* found = FindComponent(NewName);
  if (found != nullptr && found != AComponent) {
    throw EComponentError(Format(_SDuplicateName, NewName.c_str()));
  }
}

void TComponent::Notify(TComponent* Target, TComponent* AComponent, TOperation Operation) {
  // An owner tells each of its components of every one added or removed (a
  // dataset's fields, each open and close): with nobody hooked on the
  // target's notifications the default runs at once, as the bus would run it.
  if (Target->notificationEntry_ == nullptr) {
    Target->Notification(AComponent, Operation);
    return;
  }
  TEvent_Component_Notification data{AComponent, Operation};
  // The default handler unpacks the data and calls the same Notification as the direct path above,
  // so overrides work for both.
  SendEventDirectlyEx(Target->notificationEntry_, &data,
                      ProcToEventHandler(Target, &TComponent::DefaultNotification));
}

void TComponent::DefaultNotification(void* self, TComEvent& event) {
  auto* data = static_cast<TEvent_Component_Notification*>(event.Data);
  static_cast<TComponent*>(self)->Notification(data->AComponent, data->Operation);
}

// Accepts ASCII letters, digits and underscores, with no digit first. Dots are refused, which
// keeps the paths of FindNestedComponent unambiguous.
bool IsValidIdent(const std::string& Name) {
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (Name.empty() || !alpha(Name[0])) return false;
  return std::all_of(Name.begin(), Name.end(),
                     [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

namespace {

void DefaultFindNested(void* self, TComEvent& event) {
  auto* data = static_cast<TEvent_Component_FindNestedComponent*>(event.Data);
  data->Result = static_cast<TComponent*>(self)->FindComponent(data->Name);
}

std::vector<TFindGlobalComponent>& GlobalFinders() {
  // Built on first use, so finders can be registered from static initializers in any order.
  static std::vector<TFindGlobalComponent> finders;
  return finders;
}

}  // namespace

TComponent* FindNestedComponent(TComponent* Root, const std::string& NamePath) {
  TComponent* current = Root;
  size_t start = 0;
  // "Frame1.Edit1" takes two rounds: the first looks up "Frame1" from 0 to 6, the second "Edit1"
  // from 7, inside the component just found. As start may equal the length, a trailing dot yields
  // an empty last name, which the default search does not find.
  while (current != nullptr && start <= NamePath.size()) {
    size_t dot = NamePath.find('.', start);
    if (dot == std::string::npos) dot = NamePath.size();
    TEvent_Component_FindNestedComponent data{NamePath.substr(start, dot - start)};
    SendEventEx(current, kEvFindNestedComponent, &data,
                ProcToEventHandler(current, &DefaultFindNested));
    // "Owner" that matches no component keeps the current one and goes on; another unknown name
    // ends the search.
    if (data.Result == nullptr && !SameText(data.Name, "Owner")) return nullptr;
    if (data.Result != nullptr) current = data.Result;
    start = dot + 1;
  }
  return current;
}

void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
  auto& finders = GlobalFinders();
  if (std::find(finders.begin(), finders.end(), Proc) == finders.end()) finders.push_back(Proc);
}

void UnRegisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
  std::erase(GlobalFinders(), Proc);
}

TComponent* FindGlobalComponent(const std::string& Name) {
  // Asked in order of registration, and the first hit wins. A finder must not register or
  // unregister others during this walk.
  for (TFindGlobalComponent find : GlobalFinders()) {
    if (TComponent* c = find(Name)) return c;
  }
  return nullptr;
}

TClass FindClass(const std::string& Name) {
  TClass cls = GetClass(Name);
  if (cls == nullptr) throw EClassNotFound(Format(_SClassNotFound, Name.c_str()));
  return cls;
}

void RegisterClasses(std::initializer_list<TClass> Classes) {
  for (TClass c : Classes) RegisterClass(c);
}

// --- the application entry of kEvResolveReference ---

namespace {

// Per thread, like the application list they watch.
thread_local int gStarts = 0;
thread_local TSBaseClass* gWatchedList = nullptr;
thread_local TEventInfo* gResolveEntry = nullptr;

void OnListChange(void*, TComEvent& event) {
  auto* change = static_cast<TEvent_EventListChange*>(event.Data);
  // Keeps the cached entry current as the list replaces it.
  if (change->EventId == kEvResolveReference) gResolveEntry = change->Info;
}

void OnListFree(void*, TComEvent&) {
  // Both pointers would dangle once the list is gone. With gWatchedList cleared, the next
  // ResolveReferenceEntry watches the current list afresh.
  gResolveEntry = nullptr;
  gWatchedList = nullptr;
}

void Watch() {
  gWatchedList = GetAppEventList();
  // Read once here, because the change event reports only what happens after the handler is
  // installed.
  gResolveEntry = GetEventInfo(gWatchedList, kEvResolveReference);
  InstallEventHandler(gWatchedList, kEvEventListChange, ProcToEventHandler(&OnListChange));
  InstallEventHandler(gWatchedList, kEvBeforeFree, ProcToEventHandler(&OnListFree));
}

}  // namespace

void StartClasses() {
  // Starts are counted per thread. The list may already be watched through ResolveReferenceEntry,
  // and the handlers must not be installed twice.
  if (gStarts++ == 0 && gWatchedList == nullptr) Watch();
}

void StopClasses() {
  // A stop without a start is ignored. After two starts, the first stop lowers the count to 1 and
  // returns; the second removes the handlers.
  if (gStarts == 0 || --gStarts > 0) return;
  if (gWatchedList != nullptr) {
    RemoveEventHandler(gWatchedList, kEvBeforeFree, ProcToEventHandler(&OnListFree));
    RemoveEventHandler(gWatchedList, kEvEventListChange, ProcToEventHandler(&OnListChange));
  }
  gWatchedList = nullptr;
  gResolveEntry = nullptr;
}

TEventInfo* ResolveReferenceEntry() {
  // Works without StartClasses too: the first call on a thread begins the watch.
  if (gWatchedList == nullptr) Watch();
  return gResolveEntry;
}
