// The registry of streamable classes of the component framework and its
// maps between integer constants and identifiers.
//
// Component readers create classes by the names in a stream; writers leave
// out components whose class is not registered. This registry is separate
// from the run time's registry of classes created by name (object.h) and
// lives in namespace `components` so the two sets of names do not clash.
// Registered classes must be default-constructible (the reader builds them
// with their parameterless constructor). Thread-safe.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "platform/classes/class_errors.h"
#include "platform/rtl/object.h"
#include "platform/rtl/typinfo.h"

inline constexpr char _SDuplicateClass[] = "Класс с именем \"%s\" уже существует";

struct TIdentMapEntry {
  int32_t Value;
  const char* Name;
};

// Converters of one integer type: ident to value and value to ident; true
// when the map knows the argument.
using TIdentToInt = bool (*)(const std::string& ident, int32_t& value);
using TIntToIdent = bool (*)(int32_t value, std::string& ident);

namespace components {

// Registers `cls` and each unregistered ancestor up to tPersistent. A
// different class already registered under the same name (ignoring case)
// raises EFilerError "Класс с именем "<name>" уже существует".
void RegisterClass(TClass cls);
void RegisterClasses(std::initializer_list<TClass> classes);
// Registers `cls`, then `alias` as another name of it.
void RegisterClassAlias(TClass cls, const std::string& alias);
// Drops the class and every alias of it.
void UnRegisterClass(TClass cls);
void UnRegisterClasses(std::initializer_list<TClass> classes);
bool IsClassRegistered(TClass cls);

// The registered class named `name` (ignoring case), else the class
// registered under that alias, else nullptr.
TClass GetClass(const std::string& name);
// The same; raises EClassNotFound "Класс "<name>" не найден" when none.
TClass FindClass(const std::string& name);

// The maps of integer type `type`: integer properties of that type are
// written as identifiers where IntToIdent knows the value.
void RegisterIntegerConsts(const TTypeInfo* type, TIdentToInt identToInt, TIntToIdent intToIdent);
// The converters registered for `type`, or nullptr.
TIdentToInt FindIdentToInt(const TTypeInfo* type);
TIntToIdent FindIntToIdent(const TTypeInfo* type);

// Lookups in a table: identifiers compare with CompareText (ASCII case folded).
bool IdentToInt(const std::string& ident, int32_t& value, std::span<const TIdentMapEntry> map);
bool IntToIdent(int32_t value, std::string& ident, std::span<const TIdentMapEntry> map);

}  // namespace components
