// `TSafeRef`, a weak reference that never dangles: it watches its instance
// and becomes unassigned, announcing "B3JZTZJJQ" on itself, when the instance
// is freed.
//
// An instance with a bus carrier (a TSBaseClass) is watched through its
// kEvBeforeFree; any other object through the observer registry of plain
// objects (observers.h). Event entries and event lists cannot be watched.
// Main thread only, like the bus.
#pragma once

#include <string_view>

#include "core/bus/bus.h"
#include "core/bus/sbase_class.h"
#include "platform/rtl/exception.h"

// Sent on a TSafeRef when its instance is being freed; data: the instance
// that has just gone (the reference is already unassigned).
inline constexpr std::string_view kEvSafeRefCleared = "B3JZTZJJQ";

// Dereferencing an unassigned TSafeRef.
class ESafeRefUnassigned : public Exception {
  KALO_EXCEPTION(ESafeRefUnassigned, Exception)
 public:
  ESafeRefUnassigned();
};

class TSafeRef : public TSBaseClass {
  KALO_CLASS(TSafeRef, TSBaseClass)
 public:
  // Assigns both as Assign does.
  explicit TSafeRef(TObject* instance = nullptr, bool owned = false);

  // set_Instance, then the owned flag.
  void Assign(TObject* instance, bool owned);
  // Stops watching the old instance (never freeing it, even when owned),
  // stores the new one and watches it. Raises Exception for an event entry
  // or an event list.
  void set_Instance(TObject* instance);
  // The instance; raises ESafeRefUnassigned when there is none.
  TObject* get_Instance() const;
  // The instance as a T, or nullptr when unassigned or not a T.
  template <class T>
  T* InstanceAs() const {
    return As<T>(instance_);
  }
  // The check to use before get_Instance.
  bool Assigned() const { return instance_ != nullptr; }
  // When set, freeing the reference frees the instance.
  bool Owned() const { return owned_; }
  void SetOwned(bool owned) { owned_ = owned; }

  // The destruction handler: called when the instance is about to be freed
  // (from its kEvBeforeFree, or by the observer registry with an empty
  // event). Unassigns the reference and sends kEvSafeRefCleared.
  virtual void hnd_InstanceFree(TComEvent& event);

 protected:
  // Stops watching; frees the instance when owned.
  ~TSafeRef() override;

 private:
  void Watch(TObject* obj, bool start);
  TComEventHandler FreeHandler() {
    return TComEventHandler::Bind<&TSafeRef::hnd_InstanceFree>(this);
  }

  TObject* instance_ = nullptr;
  bool owned_ = false;
};
