/*
 * Keeps one registry of the classes that can be found by name, their aliases, and the converters
 * between values and identifiers of integer types. Registering a class brings in its ancestors as
 * well; lookups scan the lists in order of registration. Functions that read or change the lists
 * do so under the registry's mutex, while the converters they return run outside it. IdentToInt
 * and IntToIdent work on the caller's table alone and take no lock.
 */
#include "lib/components/class_registry.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "lib/components/component.h"
#include "lib/streams/stream_errors.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace components {
namespace {

struct IntConsts {
  const TTypeInfo* type;
  TIdentToInt identToInt;
  TIntToIdent intToIdent;
};

struct Registry {
  std::mutex mutex;
  std::vector<TClass> classes;
  std::vector<std::pair<std::string, TClass>> aliases;
  std::vector<IntConsts> intConsts;
};

Registry& TheRegistry() {
  // Built on first use, so static initialisers in other source files can register classes whatever
  // order they run in.
  static Registry registry;
  return registry;
}

TClass ByName(const Registry& r, const std::string& name) {
  for (TClass c : r.classes) {
    if (SameText(c->name, name)) return c;
  }
  return nullptr;
}

// The caller must hold the mutex. It is not recursive, which is why RegisterClassAlias calls this
// and not RegisterClass.
void RegisterLocked(Registry& r, TClass cls) {
  TClass root = tPersistent::StaticClass();
  for (TClass c = cls; c != nullptr; c = c->parent) {
    // A class already listed is skipped but the walk goes on to its parents, so the name check
    // concerns only a different class of the same name.
    if (std::find(r.classes.begin(), r.classes.end(), c) == r.classes.end()) {
      if (ByName(r, c->name) != nullptr) throw EFilerError(Format(_SDuplicateClass, c->name));
      r.classes.push_back(c);
    }
    // A class that does not descend from tPersistent is registered alone, without its ancestors.
    if (c == root || !c->InheritsFrom(root)) break;
  }
}

}  // namespace

void RegisterClass(TClass cls) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  RegisterLocked(r, cls);
}

void RegisterClasses(std::initializer_list<TClass> classes) {
  for (TClass c : classes) components::RegisterClass(c);
}

void RegisterClassAlias(TClass cls, const std::string& alias) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  RegisterLocked(r, cls);
  r.aliases.emplace_back(alias, cls);
}

void UnRegisterClass(TClass cls) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Ancestors that were registered along with the class stay.
  std::erase(r.classes, cls);
  std::erase_if(r.aliases, [cls](const auto& a) { return a.second == cls; });
}

void UnRegisterClasses(std::initializer_list<TClass> classes) {
  for (TClass c : classes) components::UnRegisterClass(c);
}

bool IsClassRegistered(TClass cls) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return std::find(r.classes.begin(), r.classes.end(), cls) != r.classes.end();
}

TClass GetClass(const std::string& name) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // A class's own name wins over an alias spelled the same; among equal aliases the first
  // registered wins.
  if (TClass c = ByName(r, name)) return c;
  for (const auto& [alias, cls] : r.aliases) {
    if (SameText(alias, name)) return cls;
  }
  return nullptr;
}

TClass FindClass(const std::string& name) {
  TClass c = GetClass(name);
  if (c == nullptr) throw EClassNotFound(Format(_SClassNotFound, name.c_str()));
  return c;
}

void RegisterIntegerConsts(const TTypeInfo* type, TIdentToInt identToInt, TIntToIdent intToIdent) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.intConsts.push_back({type, identToInt, intToIdent});
}

TIdentToInt FindIdentToInt(const TTypeInfo* type) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (const IntConsts& ic : r.intConsts) {
    // Types compare by address, and the first pair registered for a type wins.
    if (ic.type == type) return ic.identToInt;
  }
  return nullptr;
}

TIntToIdent FindIntToIdent(const TTypeInfo* type) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (const IntConsts& ic : r.intConsts) {
    if (ic.type == type) return ic.intToIdent;
  }
  return nullptr;
}

bool IdentToInt(const std::string& ident, int32_t& value, std::span<const TIdentMapEntry> map) {
  for (const TIdentMapEntry& e : map) {
    if (SameText(e.Name, ident)) {
      value = e.Value;
      return true;
    }
  }
  return false;
}

bool IntToIdent(int32_t value, std::string& ident, std::span<const TIdentMapEntry> map) {
  for (const TIdentMapEntry& e : map) {
    // Several names may share a value: each of them reads as that value, but the value is written
    // as the first one. Without a match ident stays unchanged.
    if (e.Value == value) {
      ident = e.Name;
      return true;
    }
  }
  return false;
}

}  // namespace components
