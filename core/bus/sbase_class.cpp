// TSBaseClass: destruction announcement, message dispatch through the bus
// and the attribute front; TInterfacedSBaseClass's reference count.
#include "core/bus/sbase_class.h"

#include <exception>

#include "core/bus/attributes.h"
#include "core/bus/bus.h"
#include "core/bus/deferred_error.h"
#include "core/bus/event_list.h"

TSBaseClass::~TSBaseClass() {
  // Destructors never throw: failures of handlers are logged here.
  TDeferredError error;
  // A constructor that threw after subscribing never reached FreeObject, so
  // the watchers of this object have not heard of its death yet: without
  // this their chains would keep handlers bound to freed memory. Objects
  // that simply end without FreeObject (on the stack, as members) are left
  // as they were: their owners' destructors deal with their companions.
  // Only the watchers hear it: the object's own handlers belong to derived
  // parts that are already gone (or were never built).
  if (std::uncaught_exceptions() > 0 && !BeingReleased(this)) {
    if (eventList_ != nullptr) {
      TEventList* list = eventList_;
      list->Lock();
      error.Run([&] { list->ClearOwnerHandlers(); });
      error.Run([&] { list->Unlock(); });
    }
    error.Run([&] { SendEvent(this, kEvBeforeFree, static_cast<TObject*>(this)); });
  }
  error.Run([&] { SendEvent(this, kEvDestroying, static_cast<TObject*>(this)); });
  if (eventList_ != nullptr) error.Run([&] { eventList_->OwnerDestroyed(); });
  eventList_ = nullptr;
  if (attributes_ != nullptr) error.Run([&] { FreeAndNil(attributes_); });
  error.Log(kMsgDestructionFailed);
}

void TSBaseClass::EventListChange(const std::string&, TEventInfo*) {}

void TSBaseClass::CloseSelf(TComEvent&) { FreeObject(this); }

void TSBaseClass::Dispatch(void* message) {
  SendEventEx(this, kEvDispatch, message, TComEventHandler::FromFunction<&DefaultDispatch>(this));
}

void TSBaseClass::StandardDispatch(void*) {}

void TSBaseClass::DefaultDispatch(void* self, TComEvent& event) {
  static_cast<TSBaseClass*>(self)->StandardDispatch(event.Data);
}

TAttributes* TSBaseClass::EnsureAttributes() {
  if (attributes_ == nullptr) attributes_ = new TAttributes(this);
  return attributes_;
}

Variant TSBaseClass::get_Attr(std::string_view name) {
  int i = 0;
  if (attributes_ == nullptr || !attributes_->SearchName(name, i)) return Null();
  TAttribute* a = attributes_->Attr(i);
  if (!a->IsAccessor) return a->Value;
  // A getter whose object was freed reads as Null.
  return a->Getter ? a->Getter(a->Index) : Null();
}

void TSBaseClass::set_Attr(std::string_view name, const Variant& value) {
  int i = 0;
  if (attributes_ != nullptr && attributes_->SearchName(name, i)) {
    TAttribute* a = attributes_->Attr(i);
    if (value.IsNull()) {
      attributes_->DeleteAt(i);
    } else if (!a->IsAccessor) {
      a->Value = value;
    } else if (a->Setter) {
      a->Setter(a->Index, value);
    }
    // A setter whose object was freed writes nothing.
    return;
  }
  if (!value.IsNull()) EnsureAttributes()->AddStored(name, value);
}

void TSBaseClass::AddAttr(std::string_view name) { set_Attr(name, Unassigned()); }

void TSBaseClass::AddAttr(std::string_view name, int16_t index, const TAttrGetter& getter,
                          const TAttrSetter& setter) {
  int i = 0;
  TAttributes* attrs = EnsureAttributes();
  if (attrs->SearchName(name, i)) return;
  attrs->AddAccessor(name, index, getter, setter);
}

void TSBaseClass::DeleteAttr(std::string_view name) {
  if (attributes_ != nullptr) set_Attr(name, Null());
}

bool TSBaseClass::SetExistentAttr(std::string_view name, const Variant& value) {
  int i = 0;
  if (attributes_ == nullptr || !attributes_->SearchName(name, i)) return false;
  set_Attr(name, value);
  return true;
}

void TSBaseClass::DefaultAttrNames(void* self, TComEvent& event) {
  TAttributes* attrs = static_cast<TSBaseClass*>(self)->attributes_;
  auto* list = *static_cast<TStringItemsArray**>(event.Data);
  if (attrs == nullptr || list == nullptr) return;
  for (int i = 0; i < attrs->Count(); ++i) list->Add(attrs->Attr(i)->Name);
}

TStringItemsArray* TSBaseClass::GetAttrList() {
  auto* list = new TStringItemsArray(10, 10);
  try {
    SendEventEx(this, kEvGetAttrList, &list,
                TComEventHandler::FromFunction<&DefaultAttrNames>(this));
  } catch (...) {
    FreeObject(list);
    throw;
  }
  return list;
}

namespace {

Variant NullGetter(void*, int16_t) { return Null(); }
void NullSetter(void*, int16_t, const Variant&) {}

}  // namespace

TAttrGetter NullGetAttr() { return TAttrGetter::FromFunction<&NullGetter>(); }
TAttrSetter NullSetAttr() { return TAttrSetter::FromFunction<&NullSetter>(); }

int32_t TInterfacedSBaseClass::AddRef() {
  if (!refCounted_) return -1;
  return refCount_.fetch_add(1) + 1;
}

int32_t TInterfacedSBaseClass::Release() {
  if (!refCounted_) return -1;
  int32_t count = refCount_.fetch_sub(1) - 1;
  if (count == 0) FreeObject(this);
  return count;
}
