/*
 * Keeps one record of published members per class and answers lookups by name from these records.
 * Registration goes through PublishedInfoFor, which creates or finds the record and raises a
 * generation counter. Property lookups go through PropTableOf, which flattens a class and its
 * ancestors into a cached table and rebuilds it once the counter has moved. Method and field
 * lookups walk the ancestor chain anew through Find. The table lock is taken before the record
 * lock, so code that holds the record lock must not ask for a property table.
 */
#include "platform/rtl/typinfo.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

namespace {

// A function-local static, because publishers run at static initialisation and may get here before
// this file's own globals are constructed.
std::mutex& InfoMutex() {
  static std::mutex m;
  return m;
}

// Map nodes do not move when others are inserted, so record addresses handed out stay good after
// the lock is released.
std::map<TClass, TPublishedInfo>& Infos() {
  static std::map<TClass, TPublishedInfo> infos;
  return infos;
}

// Looks at this very class only; nullptr means it has no record of its own, and callers go on to
// the parent themselves.
const TPublishedInfo* Find(TClass cls) {
  std::lock_guard<std::mutex> lock(InfoMutex());
  auto it = Infos().find(cls);
  return it == Infos().end() ? nullptr : &it->second;
}

bool SameName(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Changes when a class starts to publish: a property table built before
// is built again. (A class's publisher runs at static initialisation or as
// a library loads, and nothing looks properties up while it runs.)
std::atomic<uint64_t> gPublishedGeneration{1};

// The published properties of one class, gathered once: what GetPropList
// and GetPropInfo give, without walking the ancestors on every call.
class TPropTable {
 public:
  // All published properties, ancestors' first.
  std::vector<const TPropInfo*> List;
  // (name, property) sorted by name: the class's own before an ancestor's
  // of the same name.
  std::vector<std::pair<std::string, const TPropInfo*>> ByName;
};

// Generation 0 lies below the counter's starting value of 1, so a fresh slot never counts as
// current.
struct TTableSlot {
  uint64_t Generation = 0;
  std::unique_ptr<TPropTable> Table;
};

std::mutex& TablesMutex() {
  static std::mutex m;
  return m;
}

std::map<TClass, TTableSlot>& Tables() {
  static std::map<TClass, TTableSlot> tables;
  return tables;
}

// Tables built again keep their old selves: a caller may still hold them.
std::vector<std::unique_ptr<TPropTable>>& Retired() {
  static std::vector<std::unique_ptr<TPropTable>> retired;
  return retired;
}

// Goes through unsigned char so that bytes above 127 stay positive and sort after ASCII: 'A' (65)
// gives 97, while byte 0xC0 stays 192.
int FoldAscii(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
}

// Names compare without the case of ASCII letters.
int CompareNames(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = FoldAscii(a[i]);
    const int y = FoldAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With a common prefix the shorter name sorts first: "Left" comes before "LeftCol".
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Ancestors first; a descendant that republishes a name replaces the
// ancestor's entry.
std::vector<const TPropInfo*> BuildPropList(TClass cls) {
  std::vector<TClass> chain;
  for (TClass c = cls; c != nullptr; c = c->parent) chain.push_back(c);
  std::vector<const TPropInfo*> list;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (const TPublishedInfo* info = Find(*it)) {
      for (const TPropInfo& p : info->Properties) {
        auto same = std::find_if(list.begin(), list.end(),
                                 [&](const TPropInfo* q) { return SameName(q->Name, p.Name); });
        // The replacement keeps the ancestor's position. If the parent publishes Left and Caption
        // and the child publishes Left and Color, the list is the child's Left, then Caption, then
        // Color.
        if (same != list.end()) {
          *same = &p;
        } else {
          list.push_back(&p);
        }
      }
    }
  }
  return list;
}

// T is unused in the body but gives each type its own static. Without it the first call would fix
// one shared description, and Byte could come back named "ShortInt".
template <class T>
const TTypeInfo* Ordinal(TTypeKind kind, const char* name) {
  static const TTypeInfo info{kind, name, {}, nullptr};
  return &info;
}

const TPropInfo* FindInTable(const TPropTable& table, const std::string& name) {
  // The binary search relies on ByName being sorted with this same CompareNames. It stops at the
  // first entry not below the name, which may be a different one, hence the equality check after
  // it.
  auto it = std::lower_bound(table.ByName.begin(), table.ByName.end(), name,
                             [](const auto& entry, const std::string& key) { return CompareNames(entry.first, key) < 0; });
  return it != table.ByName.end() && CompareNames(it->first, name) == 0 ? it->second : nullptr;
}

// The table of the class, built on first use. The reference stays valid
// for the life of the program.
const TPropTable& PropTableOf(TClass cls) {
  // Read before the build: if a class registers meanwhile, the table carries the older number and
  // the next call builds it again.
  const uint64_t generation = gPublishedGeneration.load();
  std::lock_guard<std::mutex> lock(TablesMutex());
  TTableSlot& slot = Tables()[cls];
  if (slot.Table != nullptr && slot.Generation == generation) return *slot.Table;
  auto table = std::make_unique<TPropTable>();
  table->List = BuildPropList(cls);
  // The first of a name is the one a walk up the classes meets.
  for (TClass c = cls; c != nullptr; c = c->parent) {
    if (const TPublishedInfo* info = Find(c)) {
      for (const TPropInfo& p : info->Properties) {
        const bool known = std::any_of(table->ByName.begin(), table->ByName.end(),
                                       [&](const auto& entry) { return CompareNames(entry.first, p.Name) == 0; });
        if (!known) table->ByName.emplace_back(p.Name, &p);
      }
    }
  }
  std::stable_sort(table->ByName.begin(), table->ByName.end(),
                   [](const auto& a, const auto& b) { return CompareNames(a.first, b.first) < 0; });
  // The old table is moved out before the slot is overwritten; the assignment below would
  // otherwise destroy it under references returned earlier.
  if (slot.Table != nullptr) Retired().push_back(std::move(slot.Table));
  slot.Generation = generation;
  slot.Table = std::move(table);
  return *slot.Table;
}

}  // namespace

template <>
const TTypeInfo* TypeInfoOf<int8_t>() {
  return Ordinal<int8_t>(tkInteger, "ShortInt");
}
template <>
const TTypeInfo* TypeInfoOf<uint8_t>() {
  return Ordinal<uint8_t>(tkInteger, "Byte");
}
template <>
const TTypeInfo* TypeInfoOf<int16_t>() {
  return Ordinal<int16_t>(tkInteger, "SmallInt");
}
template <>
const TTypeInfo* TypeInfoOf<uint16_t>() {
  return Ordinal<uint16_t>(tkInteger, "Word");
}
template <>
const TTypeInfo* TypeInfoOf<int32_t>() {
  return Ordinal<int32_t>(tkInteger, "Integer");
}
template <>
const TTypeInfo* TypeInfoOf<uint32_t>() {
  return Ordinal<uint32_t>(tkInteger, "Cardinal");
}
template <>
const TTypeInfo* TypeInfoOf<int64_t>() {
  return Ordinal<int64_t>(tkInt64, "Int64");
}
template <>
const TTypeInfo* TypeInfoOf<char>() {
  return Ordinal<char>(tkChar, "Char");
}
template <>
const TTypeInfo* TypeInfoOf<double>() {
  return Ordinal<double>(tkFloat, "Double");
}
template <>
const TTypeInfo* TypeInfoOf<std::string>() {
  return Ordinal<std::string>(tkLString, "string");
}
const TTypeInfo* WideStringTypeInfo() {
  static const TTypeInfo info{tkWString, "WideString", {}, nullptr};
  return &info;
}
const TTypeInfo* UnicodeTextTypeInfo(uint16_t codePage) {
  static const TTypeInfo oem{tkUString, "UnicodeString", {}, nullptr, nullptr, 866};
  static const TTypeInfo ansi{tkUString, "UnicodeString", {}, nullptr, nullptr, 1251};
  return codePage == 866 ? &oem : &ansi;
}
template <>
const TTypeInfo* TypeInfoOf<bool>() {
  // The order of the names matches the ordinals: false is 0 and true is 1.
  static const TTypeInfo info{tkEnumeration, "Boolean", {"False", "True"}, nullptr};
  return &info;
}

// Needs a non-null class, since the name is read from it. Repeated calls return the same address.
const TTypeInfo* ClassTypeInfo(TClass cls) {
  static std::mutex m;
  static std::map<TClass, TTypeInfo> infos;  // nodes stay where they are
  std::lock_guard<std::mutex> lock(m);
  auto it = infos.find(cls);
  if (it == infos.end()) it = infos.emplace(cls, TTypeInfo{tkClass, cls->name, {}, cls}).first;
  return &it->second;
}

// Publishing again for the same class yields the same record, so entries are added to it. The
// counter makes every cached table stale, not just this class's, because descendants' tables
// include its properties.
TPublishedInfo& PublishedInfoFor(TClass cls) {
  std::lock_guard<std::mutex> lock(InfoMutex());
  ++gPublishedGeneration;
  return Infos()[cls];
}

// A record counts even if its publisher added nothing to it. A null class gives false.
bool HasTypeInfo(TClass cls) {
  for (TClass c = cls; c != nullptr; c = c->parent) {
    if (Find(c) != nullptr) return true;
  }
  return false;
}

const TPropInfo* GetPropInfo(TClass cls, const std::string& name) {
  return cls != nullptr ? FindInTable(PropTableOf(cls), name) : nullptr;
}

std::vector<const TPropInfo*> GetPropList(TClass cls, bool sorted) {
  if (cls == nullptr) return {};
  // A copy, so sorting leaves the cached ancestors-first order alone.
  std::vector<const TPropInfo*> list = PropTableOf(cls).List;
  if (sorted) {
    std::stable_sort(list.begin(), list.end(), [](const TPropInfo* a, const TPropInfo* b) {
      return strcasecmp(a->Name.c_str(), b->Name.c_str()) < 0;
    });
  }
  return list;
}

// The nearest class wins, but a same-named method with another signature is passed over, so an
// ancestor's method may be returned instead.
TMethod MethodAddress(const TObject* obj, const std::string& name, const void* signature) {
  if (obj == nullptr) return TMethod{};
  for (TClass c = obj->ClassType(); c != nullptr; c = c->parent) {
    if (const TPublishedInfo* info = Find(c)) {
      for (const TMethodEntry& m : info->Methods) {
        if (SameName(m.Name, name) && (signature == nullptr || signature == m.Signature)) {
          // The registered entry is shared by all instances, so the object is put into a copy.
          TMethod bound = m.Method;
          bound.Data = const_cast<TObject*>(obj);
          bound.Instance = const_cast<TObject*>(obj);
          return bound;
        }
      }
    }
  }
  return TMethod{};
}

// Only the tag is compared, not the bound object, so a method bound to any instance is recognised.
// If one method is published under two names, the first found is returned.
std::string MethodName(TClass cls, const TMethod& method) {
  for (TClass c = cls; c != nullptr; c = c->parent) {
    if (const TPublishedInfo* info = Find(c)) {
      for (const TMethodEntry& m : info->Methods) {
        if (m.Method.Tag == method.Tag) return m.Name;
      }
    }
  }
  return std::string();
}

// A descendant's field hides an ancestor's of the same name. The entry is not bound to an object;
// its Set and Get take one.
const TFieldEntry* FieldAddress(TClass cls, const std::string& name) {
  for (TClass c = cls; c != nullptr; c = c->parent) {
    if (const TPublishedInfo* info = Find(c)) {
      for (const TFieldEntry& f : info->Fields) {
        if (SameName(f.Name, name)) return &f;
      }
    }
  }
  return nullptr;
}
