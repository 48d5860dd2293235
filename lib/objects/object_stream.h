// The type registry of storable classes and the storing and loading contexts
// of object streams: references between objects written in one pass, and
// extension blocks that other parties append to an object's record by
// answering `_ev_Store`. The byte layout is in object_record_format.h;
// tStream::Put and tStream::Get write and read the records.
//
// A context lives on its stream from the outermost Put/Get (or an explicit
// PrepareStore/PrepareLoad that opened it) to the matching commit; nested
// Put/Get calls in Store methods and load constructors join it. Contexts are
// found through events on the stream and die with it. Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "lib/objects/stream.h"

namespace objlib {

// Event ids named by the object library.
inline constexpr std::string_view ev_Terminate = "9XPB7LCKW";
inline constexpr std::string_view ev_EventListChange = "H7ST026R5";
inline constexpr std::string_view ev_Dispatch = "G55CF0WK0";
// Sent on an object while it is being put (data: the tStream*).
inline constexpr std::string_view _ev_Store = "55AWML976";
// Sent on a stream when a loading context ends (data: the tStream*).
inline constexpr std::string_view _ev_LoadCommit = "6IY1F882A";
// Asked on a stream for its active storing / loading context (data: a
// pointer to a result preset to nil).
inline constexpr std::string_view kEvActiveStoreContext = "6GRXXM8K2";
inline constexpr std::string_view kEvActiveLoadContext = "6TJC3SQTU";

// A storable class as the registry knows it: the class, its StoreID and its
// load constructor.
using TLoadConstructor = tSObject* (*)(tStream& stream);
struct tStreamType {
  TClass Class;
  int16_t StoreId;
  TLoadConstructor Load;
};

// The stream type of T (a tSObject with a load constructor T(tStream&)).
// A subclass that declares no StoreID of its own has its parent's.
template <class T>
const tStreamType* TypeOf() {
  static const tStreamType type{T::StaticClass(), T::StoreID(),
                                [](tStream& s) -> tSObject* { return new T(s); }};
  return &type;
}

// One registry entry.
struct tStreamTypeEntry {
  int16_t Id;  // -1 when registered under a name
  const tStreamType* Type;
  std::string Name;  // empty when registered without a name
};

// The registry in its order: sorted by registration name (ASCII letters
// folded), a new entry in front of equal names. The library's collections
// are registered before first use.
const std::vector<tStreamTypeEntry>& StreamTypes();

// The registry's operations raise a plain Exception on a conflict:
// "Под именем %s зарегистрирован класс %s", "Повторная регистрация класса %s",
// "Метод класса %s.StoreID не переписан", "Классы %s и %s имеют одинаковый StoreID".
void RegisterType(const tStreamType* type);
void RegisterTypeAs(const tStreamType* type, uint16_t id, const std::string& name);
void RegisterTypes(std::initializer_list<const tStreamType*> types);
// Removes the first entry of the class; nothing when there is none.
void UnRegisterType(const tStreamType* type);
void UnRegisterTypes(std::initializer_list<const tStreamType*> types);
// The first entry that matches: by registration name or class name (ignoring
// case) when `name` is not empty, else by id. nullptr when none.
const tStreamTypeEntry* IsRegistred(int16_t id, const std::string& name);

// Storing context. `created` is set to 1 when the call opened the context.
void PrepareStore(tStream& stream, int16_t& created);
// Ends the context when created > 0: appends the reference table (when any
// reference was written) and patches the header.
void CommitStore(tStream& stream, int16_t created);
// Writes obj's 16-bit id (0xFFFF for nil) inside an object's data; nothing
// without an active storing context. EError (logged) past 65534 ids.
void StoreObjectRef(tStream& stream, tSObject* obj);

// Loading context.
void PrepareLoad(tStream& stream, int16_t& created);
// Ends the context when created > 0: fills the waiting fields, installs the
// queued handlers, sends _ev_LoadCommit on the stream.
void CommitLoad(tStream& stream, int16_t created);

// Writes `value` into the field at `field`; nil when the object is not of
// the field's type.
using TRefFieldSetter = void (*)(void* field, tSObject* value);

// Reads the counterpart of StoreObjectRef. The field is nil for a nil or
// unknown id; otherwise it holds the id number until the loading context
// ends, then the object (nil when its record was never loaded or is not of
// the field's type).
template <class T>
void RestoreObjectRef(tStream& stream, T*& field);
// As RestoreObjectRef, and makes the field a weak reference owned by owner:
// cleared when the referenced object is freed, given up when owner is freed.
template <class T>
void RestoreObjRef(tSObject* owner, tStream& stream, T*& field);
// Queues `handler` for event `id` on the object whose id the field value
// `obj` holds (just filled by RestoreObjectRef); installed when the loading
// context ends. Nothing when the value holds no id.
void RestoreEventHandler(tStream& stream, const void* obj, std::string_view id,
                         const TComEventHandler& handler);

// The untyped forms. Both return the id the field is to hold until the
// context ends, 0 when it stays nil.
using TRefFieldSetter = void (*)(void* field, tSObject* value);
uint16_t RestoreObjectRefTo(tStream& stream, void* field, TRefFieldSetter setter);
uint16_t RestoreObjRefTo(tSObject* owner, tStream& stream, void* field, TRefFieldSetter setter);

namespace objlib_detail {
template <class T>
void SetRefField(void* field, tSObject* value) {
  *static_cast<T**>(field) = dynamic_cast<T*>(value);
}
template <class T>
T* IdAsPointer(uint16_t id) {
  return id == 0 ? nullptr : reinterpret_cast<T*>(static_cast<uintptr_t>(id));
}
}  // namespace objlib_detail

template <class T>
void RestoreObjectRef(tStream& stream, T*& field) {
  field = nullptr;
  field = objlib_detail::IdAsPointer<T>(
      RestoreObjectRefTo(stream, &field, &objlib_detail::SetRefField<T>));
}
template <class T>
void RestoreObjRef(tSObject* owner, tStream& stream, T*& field) {
  field = nullptr;
  field = objlib_detail::IdAsPointer<T>(
      RestoreObjRefTo(owner, stream, &field, &objlib_detail::SetRefField<T>));
}

// Extension blocks.
// Returns the current position and writes 5 zero bytes.
int32_t PrepareDataWrite(tStream& stream);
// Completes the header at `start` and returns to the current position.
// Raises -4 when the block is longer than its 16-bit length can tell.
void CommitDataWrite(tStream& stream, int32_t start, uint8_t version);
struct trVersionInfo {
  uint8_t Version = 255;  // 255 when no block stands at the position
  int32_t End = 0;
};
// Reads an extension-block header when one stands at the current position.
void ReadVersion(tStream& stream, trVersionInfo& info);

}  // namespace objlib
