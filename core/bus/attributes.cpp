// The attribute list of a TSBaseClass and the watching of accessor objects.
#include "core/bus/attributes.h"

#include "core/bus/bus.h"
#include "core/bus/deferred_error.h"

// Keeps one owner's attributes sorted by name and drops accessors whose watched object is being
// freed. Adding an accessor installs hnd_AccessorObjectFree on the objects behind it, and that
// handler clears the accessors when such an object dies. DeleteAt takes the handler off only after
// asking AnyAccessorUses, because several attributes may share one object, while the destructor
// takes it off all of them.
TAttributes::TAttributes(TSBaseClass* owner) : TSortedItemsArray(5, 5), owner_(owner) {}

TAttributes::~TAttributes() {
  // Stop watching every accessor object; a destructor logs the failures of
  // their notifications.
  TDeferredError error;
  for (int i = 0; i < Count(); ++i) {
    TAttribute* a = Attr(i);
    if (!a->IsAccessor) continue;
    for (TObject* obj : {a->Getter.Instance(), a->Setter.Instance()}) {
      if (Watchable(obj))
        error.Run([&] { RemoveEventHandler(obj, kEvBeforeFree, CleanupHandler()); });
    }
  }
  error.Run([&] { FreeAll(); });
  error.Log(kMsgDestructionFailed);
}

bool TAttributes::SearchName(std::string_view name, int& index) {
  return SearchBy(
      [&](void* item) { return CompareOrdinal(static_cast<TAttribute*>(item)->Name, name); },
      index);
}

void TAttributes::AddStored(std::string_view name, const Variant& value) {
  auto* a = new TAttribute{std::string(name), false, value, 0, TAttrGetter(), TAttrSetter()};
  try {
    InsertSorted(a);
  } catch (...) {
    // The list owns the item only once InsertSorted has returned, so a failed insertion frees it
    // here.
    delete a;
    throw;
  }
}

void TAttributes::AddAccessor(std::string_view name, int16_t index, const TAttrGetter& getter,
                              const TAttrSetter& setter) {
  auto* a = new TAttribute{std::string(name), true, Variant(), index, getter, setter};
  try {
    InsertSorted(a);
  } catch (...) {
    delete a;
    throw;
  }
  // Watching starts after the insertion, so a failed one leaves no handler behind.
  Watch(getter.Instance());
  Watch(setter.Instance());
}

void TAttributes::DeleteAt(int index) {
  TAttribute* a = Attr(index);
  TObject* getterObj = a->IsAccessor ? a->Getter.Instance() : nullptr;
  TObject* setterObj = a->IsAccessor ? a->Setter.Instance() : nullptr;
  // Both objects are read out before AtFree destroys the attribute. AnyAccessorUses is asked after
  // it, since it would otherwise find the attribute being deleted and the handler would stay.
  AtFree(index);
  UnwatchIfUnused(getterObj);
  if (setterObj != getterObj) UnwatchIfUnused(setterObj);
}

void TAttributes::hnd_AccessorObjectFree(TComEvent& event) {
  auto* dying = static_cast<TObject*>(event.Data);
  // Runs downwards, because AtFree(i) shifts the later items. An attribute that loses its getter
  // stays as long as its setter belongs to another object.
  for (int i = Count() - 1; i >= 0; --i) {
    TAttribute* a = Attr(i);
    if (!a->IsAccessor) continue;
    if (a->Getter.Instance() == dying) a->Getter = nullptr;
    if (a->Setter.Instance() == dying) a->Setter = nullptr;
    if (!a->Getter && !a->Setter) AtFree(i);
  }
  RemoveEventHandler(dying, kEvBeforeFree, CleanupHandler());
  if (Count() == 0) {
    // The owner's pointer is cleared before the list frees itself; no member may be touched after
    // FreeObject.
    owner_->attributes_ = nullptr;
    FreeObject(this);
  }
}

void TAttributes::FreeItem(void* item) { delete static_cast<TAttribute*>(item); }

int TAttributes::Compare(const void* key1, const void* key2) {
  return CompareOrdinal(*static_cast<const std::string*>(key1),
                        *static_cast<const std::string*>(key2));
}

const void* TAttributes::KeyOf(void* item) { return &static_cast<TAttribute*>(item)->Name; }

bool TAttributes::Watchable(TObject* obj) const {
  return obj != nullptr && obj != owner_ && obj->Is<TSBaseClass>();
}

bool TAttributes::AnyAccessorUses(const TObject* obj) const {
  for (int i = 0; i < Count(); ++i) {
    TAttribute* a = static_cast<TAttribute*>(ItemAt(i));
    if (a->IsAccessor && (a->Getter.Instance() == obj || a->Setter.Instance() == obj)) return true;
  }
  return false;
}

void TAttributes::Watch(TObject* obj) {
  if (Watchable(obj)) InstallEventHandler(obj, kEvBeforeFree, CleanupHandler());
}

void TAttributes::UnwatchIfUnused(TObject* obj) {
  if (Watchable(obj) && !AnyAccessorUses(obj)) {
    RemoveEventHandler(obj, kEvBeforeFree, CleanupHandler());
  }
}
