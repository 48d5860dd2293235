// Object fields that never dangle: `AssignObjRef` stores an object in a field
// of an owner so that the field becomes nil when the object is freed, and
// `AssignObjOwner` moves a kEvBeforeFree subscription along with a variable.
//
// AssignObjRef keeps one bookkeeping object (`TObjRef`) per field: it answers
// "380J5HE43" on the owner for its field, clears the field when the referent
// is about to be freed, and dies with the owner. Main thread only.
#pragma once

#include <string_view>
#include <type_traits>

#include "core/bus/bus.h"
#include "core/bus/sbase_class.h"

// Sent on the owner to find the bookkeeping object of a field. Data: a
// pointer to a void* that holds the field's address; the TObjRef of that field
// replaces it with itself.
inline constexpr std::string_view kEvFindObjRef = "380J5HE43";

// Writes `value` into the field at `field` (which has the field's own type).
using TObjRefSetter = void (*)(void* field, TObject* value);

class TObjRef : public TSBaseClass {
  KALO_CLASS(TObjRef, TSBaseClass)
 public:
  TObjRef(void* field, TObjRefSetter setter) : field_(field), setter_(setter) {}

  void* Field() const { return field_; }
  void SetField(TObject* value) { setter_(field_, value); }

  // Answers kEvFindObjRef for its own field.
  void hnd_FindRef(TComEvent& event);
  // Clears the field: the referent is about to be freed.
  void hnd_ClearRef(TComEvent& event);

  TComEventHandler FindRefHandler() { return TComEventHandler::Bind<&TObjRef::hnd_FindRef>(this); }
  TComEventHandler ClearRefHandler() {
    return TComEventHandler::Bind<&TObjRef::hnd_ClearRef>(this);
  }

 private:
  void* field_;
  TObjRefSetter setter_;
};

// The untyped form of AssignObjRef: `current` is what the field holds now.
void AssignObjRefTo(TSBaseClass* owner, void* field, TObject* current, TSBaseClass* obj,
                    TObjRefSetter setter);

// Stores `obj` in `field` (a field of `owner`) so that the field becomes nil
// when `obj` is freed. Storing what the field already holds does nothing;
// nil empties the field and frees the bookkeeping object.
template <class T>
requires std::is_base_of_v<TSBaseClass, T>
void AssignObjRef(TSBaseClass* owner, T*& field, T* obj) {
  AssignObjRefTo(owner, &field, field, obj,
                 [](void* f, TObject* value) { *static_cast<T**>(f) = static_cast<T*>(value); });
}

// Moves `handler`'s kEvBeforeFree subscription from the object in `var` to
// `obj` and stores `obj` in `var`. Nothing when `var` already holds `obj`.
template <class T>
void AssignObjOwner(T*& var, T* obj, const TComEventHandler& handler) {
  if (var == obj) return;
  if (var != nullptr) RemoveEventHandler(var, kEvBeforeFree, handler);
  var = obj;
  if (obj != nullptr) InstallEventHandler(obj, kEvBeforeFree, handler);
}
