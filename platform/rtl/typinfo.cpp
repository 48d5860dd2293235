#include "platform/rtl/typinfo.h"

#include <strings.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace {

std::mutex& InfoMutex() {
  static std::mutex m;
  return m;
}

std::map<TClass, TPublishedInfo>& Infos() {
  static std::map<TClass, TPublishedInfo> infos;
  return infos;
}

const TPublishedInfo* Find(TClass cls) {
  std::lock_guard<std::mutex> lock(InfoMutex());
  auto it = Infos().find(cls);
  return it == Infos().end() ? nullptr : &it->second;
}

bool SameName(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

template <class T>
const TTypeInfo* Ordinal(TTypeKind kind, const char* name) {
  static const TTypeInfo info{kind, name, {}, nullptr};
  return &info;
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
  static const TTypeInfo info{tkEnumeration, "Boolean", {"False", "True"}, nullptr};
  return &info;
}

const TTypeInfo* ClassTypeInfo(TClass cls) {
  static std::mutex m;
  static std::map<TClass, TTypeInfo> infos;  // nodes stay where they are
  std::lock_guard<std::mutex> lock(m);
  auto it = infos.find(cls);
  if (it == infos.end()) it = infos.emplace(cls, TTypeInfo{tkClass, cls->name, {}, cls}).first;
  return &it->second;
}

TPublishedInfo& PublishedInfoFor(TClass cls) {
  std::lock_guard<std::mutex> lock(InfoMutex());
  return Infos()[cls];
}

bool HasTypeInfo(TClass cls) {
  for (TClass c = cls; c != nullptr; c = c->parent) {
    if (Find(c) != nullptr) return true;
  }
  return false;
}

const TPropInfo* GetPropInfo(TClass cls, const std::string& name) {
  for (TClass c = cls; c != nullptr; c = c->parent) {
    if (const TPublishedInfo* info = Find(c)) {
      for (const TPropInfo& p : info->Properties) {
        if (SameName(p.Name, name)) return &p;
      }
    }
  }
  return nullptr;
}

std::vector<const TPropInfo*> GetPropList(TClass cls, bool sorted) {
  std::vector<TClass> chain;
  for (TClass c = cls; c != nullptr; c = c->parent) chain.push_back(c);
  std::vector<const TPropInfo*> list;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (const TPublishedInfo* info = Find(*it)) {
      for (const TPropInfo& p : info->Properties) {
        // A descendant that republishes a name replaces the ancestor's entry.
        auto same = std::find_if(list.begin(), list.end(),
                                 [&](const TPropInfo* q) { return SameName(q->Name, p.Name); });
        if (same != list.end()) {
          *same = &p;
        } else {
          list.push_back(&p);
        }
      }
    }
  }
  if (sorted) {
    std::stable_sort(list.begin(), list.end(), [](const TPropInfo* a, const TPropInfo* b) {
      return strcasecmp(a->Name.c_str(), b->Name.c_str()) < 0;
    });
  }
  return list;
}

TMethod MethodAddress(const TObject* obj, const std::string& name, const void* signature) {
  if (obj == nullptr) return TMethod{};
  for (TClass c = obj->ClassType(); c != nullptr; c = c->parent) {
    if (const TPublishedInfo* info = Find(c)) {
      for (const TMethodEntry& m : info->Methods) {
        if (SameName(m.Name, name) && (signature == nullptr || signature == m.Signature)) {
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
