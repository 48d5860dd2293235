// `TSBaseClass`, the root of nearly every class of the system: it carries
// event handlers (bus.h) and named attributes, and announces its destruction
// on the bus. `TInterfacedSBaseClass` adds the COM base interface with an
// optional reference count.
//
// Destruction order: FreeObject runs the bus's before-free hook, which sends
// kEvBeforeFree and clears the object's own handlers; then the destructor
// sends kEvDestroying, frees the event list (telling the object's
// kEvEventListChange handlers that each remaining id lost its handlers) and
// the attribute list. Afterwards no chain anywhere holds a handler bound to
// the object. A destructor reached without FreeObject while an exception
// unwinds (a derived constructor that threw) sends kEvBeforeFree itself first.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/event.h"
#include "platform/rtl/delegate.h"
#include "platform/rtl/interface.h"
#include "platform/rtl/variant.h"

class TEventList;
class TAttributes;
class TStringItemsArray;

// Accessors of an accessor attribute: called with the attribute's index.
using TAttrGetter = Delegate<Variant(int16_t)>;
using TAttrSetter = Delegate<void(int16_t, const Variant&)>;

class TSBaseClass : public TObject {
  KALO_CLASS(TSBaseClass, TObject)
 public:
  TSBaseClass() = default;
  ~TSBaseClass() override;

  // Told that `id` got its first handler (`entry` is the new entry, not yet
  // holding the handler) or lost its last one (`entry` is nil). Runs as the
  // default of kEvEventListChange. Overrides cache entries for direct sends.
  // Not called from this class's destructor for the ids left at that point
  // (the object is no longer whole); its kEvEventListChange handlers are.
  virtual void EventListChange(const std::string& id, TEventInfo* entry);

  // A handler that frees its own object: installed on another object's
  // kEvBeforeFree it makes this object die together with that one.
  void CloseSelf(TComEvent& event);

  // Sends kEvDispatch with the message record; the default runs
  // StandardDispatch. A handler that sets Handled swallows the message.
  void Dispatch(void* message);

  // The attribute of that name; Null when there is none.
  Variant get_Attr(std::string_view name);
  // Null deletes the attribute (of either kind); otherwise a stored
  // attribute takes the value, an accessor attribute passes it to its
  // setter, and a missing name becomes a stored attribute.
  void set_Attr(std::string_view name, const Variant& value);
  // Declares a stored attribute with the empty value (not Null), or writes
  // the empty value into an existing one.
  void AddAttr(std::string_view name);
  void AddAttr(std::string_view name, const Variant& value) { set_Attr(name, value); }
  // Declares an accessor attribute unless the name exists. The accessors'
  // objects are watched: an accessor becomes unassigned when its object is
  // freed, and an attribute left with neither is deleted.
  void AddAttr(std::string_view name, int16_t index, const TAttrGetter& getter,
               const TAttrSetter& setter);
  void DeleteAttr(std::string_view name);
  // A new sorted list of the attribute names plus whatever kEvGetAttrList
  // handlers add. The caller owns it.
  TStringItemsArray* GetAttrList();
  // Writes the value when the attribute exists and returns true; returns
  // false, changing nothing, when it does not.
  bool SetExistentAttr(std::string_view name, const Variant& value);

  // The bus's and the attributes' storage; nil until first needed.
  TEventList* EventList() const { return eventList_; }
  TAttributes* Attributes() const { return attributes_; }

 protected:
  // The standard dispatch of a message (its first field is the message
  // number). The base does nothing; classes with message handlers override it.
  virtual void StandardDispatch(void* message);

 private:
  friend class TEventList;
  friend class TAttributes;
  friend TEventList* EnsureEventList(TSBaseClass* owner);
  TAttributes* EnsureAttributes();
  static void DefaultDispatch(void* self, TComEvent& event);
  static void DefaultAttrNames(void* self, TComEvent& event);

  TEventList* eventList_ = nullptr;
  TAttributes* attributes_ = nullptr;
};

// Accessors for attributes that cannot be read (NullGetAttr, reads give
// Null) or written (NullSetAttr, writes change nothing and report nothing).
TAttrGetter NullGetAttr();
TAttrSetter NullSetAttr();

// A TSBaseClass with the COM base interface. With reference counting the
// object frees itself when its count (starting at 0) drops back to 0;
// without it AddRef and Release answer -1 and never free.
class TInterfacedSBaseClass : public TSBaseClass, public virtual IInterface {
  KALO_CLASS(TInterfacedSBaseClass, TSBaseClass)
 public:
  explicit TInterfacedSBaseClass(bool refCounted = true) : refCounted_(refCounted) {}

  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<>(this, iid, out);
  }
  int32_t AddRef() override;
  int32_t Release() override;
  bool RefCounted() const { return refCounted_; }
  int32_t RefCount() const { return refCount_.load(); }

 private:
  const bool refCounted_;
  std::atomic<int32_t> refCount_{0};
};
