// Published type information: the per-class tables of published properties,
// published methods and published fields that component streams read and
// write by name. Both component worlds (the general library's tSComponent and
// the class library's TComponent) use this one mechanism.
//
// A class publishes its members once, at static-initialisation time:
//
//   KALO_PUBLISHED(TFoo) {
//     p.Property("Count", &TFoo::Count, &TFoo::SetCount).Default(0);
//     p.Property("Caption", &TFoo::Caption, &TFoo::SetCaption).Stored(&TFoo::HasCaption);
//     p.Event<TNotifyEvent>("OnChange", &TFoo::OnChange, &TFoo::SetOnChange);
//     p.Method<TNotifyEvent, &TFoo::hnd_Change>("hnd_Change");
//     p.Field("Child", &TFoo::child_);
//   }
//
// Lookups walk the class and its ancestors; names compare without the case
// of ASCII letters, as published names are Latin identifiers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/delegate.h"
#include "platform/rtl/object.h"

// Kinds of types; the order and values are those that stored streams carry.
enum TTypeKind : uint8_t {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
  tkUString
};

struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  std::string Name;
  // tkEnumeration: the element names by ordinal; tkSet: the names of the
  // element type (bit i of the value is element i).
  std::vector<std::string> EnumNames;
  TClass ClassType = nullptr;  // tkClass
  // tkInteger: names that streams use for chosen values ("clBtnFace" for a
  // colour); nil when the type has none.
  const std::vector<std::pair<std::string, int64_t>>* IntIdents = nullptr;
  // tkUString: the one-byte code page (866 or 1251) the text is kept in.
  uint16_t CodePage = 0;
};

namespace rtl_detail {
// One distinct object per delegate type: events and published methods carry
// its address, so a method is bound only to an event of its own signature.
template <class E>
inline constexpr char kSignatureTag = 0;
}  // namespace rtl_detail

// Type information of the built-in types: integers of every width (tkInteger,
// tkInt64), bool (tkEnumeration "Boolean"), char (tkChar), double (tkFloat),
// std::string (tkLString).
template <class T>
const TTypeInfo* TypeInfoOf();
template <>
const TTypeInfo* TypeInfoOf<int8_t>();
template <>
const TTypeInfo* TypeInfoOf<uint8_t>();
template <>
const TTypeInfo* TypeInfoOf<int16_t>();
template <>
const TTypeInfo* TypeInfoOf<uint16_t>();
template <>
const TTypeInfo* TypeInfoOf<int32_t>();
template <>
const TTypeInfo* TypeInfoOf<uint32_t>();
template <>
const TTypeInfo* TypeInfoOf<int64_t>();
template <>
const TTypeInfo* TypeInfoOf<char>();
template <>
const TTypeInfo* TypeInfoOf<double>();
template <>
const TTypeInfo* TypeInfoOf<std::string>();
template <>
const TTypeInfo* TypeInfoOf<bool>();

// Type information of the wide string (tkWString): text kept as std::string
// in memory, as Unicode in streams.
const TTypeInfo* WideStringTypeInfo();
// Type information of a Unicode text (tkUString) kept in memory in the
// one-byte code page 866 or 1251 (any other value means 1251). Streams write it as a string when
// every character is ASCII, else as UTF-8 when that is shorter than UTF-16, else as UTF-16; readers
// take any string kind.
const TTypeInfo* UnicodeTextTypeInfo(uint16_t codePage);

// Type information of a class type (kind tkClass, named like the class), one
// per class for the life of the program.
const TTypeInfo* ClassTypeInfo(TClass cls);

// Declares the type information of an enumeration type (at global scope):
//   KALO_ENUM_TYPE(TAlign, "TAlign", {"alNone", "alTop"})
#define KALO_ENUM_TYPE(Enum, Name, ...)                                     \
  template <>                                                               \
  inline const TTypeInfo* TypeInfoOf<Enum>() {                              \
    static const TTypeInfo info{tkEnumeration, Name, __VA_ARGS__, nullptr}; \
    return &info;                                                           \
  }

// A published property. The accessors that apply to its kind are set:
// ordinal kinds (integer, char, enumeration, set, Int64) use GetOrd/SetOrd,
// float GetFloat/SetFloat, strings GetStr/SetStr, class GetObject/SetObject,
// method GetMethod/SetMethod. A missing setter means read-only.
struct TPropInfo {
  std::string Name;
  const TTypeInfo* PropType = nullptr;
  // For events: the name of the event type (e.g. "tNotifyEvent") and the
  // identity of its delegate type.
  std::string EventType;
  const void* Signature = nullptr;
  int Index = -1;  // the index value of indexed properties, else -1
  // The default of an ordinal property: a writer leaves out a value equal to
  // it. kNoDefault writes every value.
  static constexpr int64_t kNoDefault = INT64_MIN;
  int64_t Default = kNoDefault;

  std::function<int64_t(const TObject*)> GetOrd;
  std::function<void(TObject*, int64_t)> SetOrd;
  std::function<double(const TObject*)> GetFloat;
  std::function<void(TObject*, double)> SetFloat;
  std::function<std::string(const TObject*)> GetStr;
  std::function<void(TObject*, const std::string&)> SetStr;
  std::function<TObject*(const TObject*)> GetObject;
  std::function<void(TObject*, TObject*)> SetObject;
  std::function<TMethod(const TObject*)> GetMethod;
  std::function<void(TObject*, const TMethod&)> SetMethod;
  // Whether the value is to be stored; empty means always.
  std::function<bool(const TObject*)> Stored;

  bool Writable() const { return SetOrd || SetFloat || SetStr || SetObject || SetMethod; }
  bool IsStored(const TObject* obj) const { return !Stored || Stored(obj); }
};

// A published method: its name and its method value without an object.
struct TMethodEntry {
  std::string Name;
  TMethod Method;                   // Data is nullptr
  const void* Signature = nullptr;  // as TPropInfo::Signature
};

// A published field: a named slot of an object type.
struct TFieldEntry {
  std::string Name;
  TClass FieldClass = nullptr;
  std::function<void(TObject*, TObject*)> Set;
  std::function<TObject*(const TObject*)> Get;
};

struct TPublishedInfo {
  std::vector<TPropInfo> Properties;
  std::vector<TMethodEntry> Methods;
  std::vector<TFieldEntry> Fields;
};

// True when the class or an ancestor publishes anything (has type information).
bool HasTypeInfo(TClass cls);
// The published property `name` of the class or an ancestor, or nullptr.
const TPropInfo* GetPropInfo(TClass cls, const std::string& name);
// All published properties, ancestors' first; `sorted` orders them by name.
std::vector<const TPropInfo*> GetPropList(TClass cls, bool sorted = false);
// The published method `name` bound to `obj` (Code nullptr when none). With
// a signature, only a method of that delegate type is found.
TMethod MethodAddress(const TObject* obj, const std::string& name, const void* signature = nullptr);
// The name of the published method of obj's class (or an ancestor) that
// `method` calls; empty when it is none of them.
std::string MethodName(TClass cls, const TMethod& method);
// The published field `name`, or nullptr.
const TFieldEntry* FieldAddress(TClass cls, const std::string& name);

// Registers what a class publishes; used by KALO_PUBLISHED.
TPublishedInfo& PublishedInfoFor(TClass cls);

template <class C>
class TPublisher {
 public:
  explicit TPublisher(TPublishedInfo& info) : info_(info) {}

  // A property with a getter and an optional setter (nullptr for read-only).
  template <class T, class S = void (C::*)(T)>
  TPublisher& Property(const char* name, T (C::*get)() const, S set = nullptr) {
    using V = std::decay_t<T>;
    TPropInfo p;
    p.Name = name;
    if constexpr (std::is_pointer_v<V>) {
      using Obj = std::remove_cv_t<std::remove_pointer_t<V>>;
      // Named after the class, so that editors can tell "TFont" from
      // "TStrings" by the type alone.
      p.PropType = ClassTypeInfo(Obj::StaticClass());
      p.GetObject = [get](const TObject* o) -> TObject* {
        return const_cast<Obj*>((static_cast<const C*>(o)->*get)());
      };
      if (set) {
        p.SetObject = [set](TObject* o, TObject* v) {
          (static_cast<C*>(o)->*set)(v == nullptr ? nullptr : As<Obj>(v));
        };
      }
    } else {
      p.PropType = TypeInfoOf<V>();
      if constexpr (std::is_same_v<V, std::string>) {
        p.GetStr = [get](const TObject* o) { return (static_cast<const C*>(o)->*get)(); };
        if (set)
          p.SetStr = [set](TObject* o, const std::string& v) { (static_cast<C*>(o)->*set)(v); };
      } else if constexpr (std::is_floating_point_v<V>) {
        p.GetFloat = [get](const TObject* o) { return double((static_cast<const C*>(o)->*get)()); };
        if (set) p.SetFloat = [set](TObject* o, double v) { (static_cast<C*>(o)->*set)(V(v)); };
      } else {
        p.GetOrd = [get](const TObject* o) { return int64_t((static_cast<const C*>(o)->*get)()); };
        if (set) p.SetOrd = [set](TObject* o, int64_t v) { (static_cast<C*>(o)->*set)(V(v)); };
      }
    }
    info_.Properties.push_back(std::move(p));
    return *this;
  }

  // A property whose type information is given (sets, enumerations of types
  // without TypeInfoOf, indexed Boolean flags): ordinal accessors.
  TPublisher& OrdProperty(const char* name, const TTypeInfo* type,
                          std::function<int64_t(const TObject*)> get,
                          std::function<void(TObject*, int64_t)> set, int index = -1) {
    TPropInfo p;
    p.Name = name;
    p.PropType = type;
    p.Index = index;
    p.GetOrd = std::move(get);
    p.SetOrd = std::move(set);
    info_.Properties.push_back(std::move(p));
    return *this;
  }

  // An event property of delegate type E.
  template <class E>
  TPublisher& Event(const char* name, const char* eventType, E (C::*get)() const,
                    void (C::*set)(E)) {
    static const TTypeInfo info{tkMethod, eventType, {}, nullptr};
    TPropInfo p;
    p.Name = name;
    p.PropType = &info;
    p.EventType = eventType;
    p.Signature = &rtl_detail::kSignatureTag<E>;
    p.GetMethod = [get](const TObject* o) { return (static_cast<const C*>(o)->*get)().ToMethod(); };
    p.SetMethod = [set](TObject* o, const TMethod& m) {
      (static_cast<C*>(o)->*set)(E::FromMethod(m));
    };
    info_.Properties.push_back(std::move(p));
    return *this;
  }

  // A published method that handlers of delegate type E can be bound to.
  template <class E, auto M>
  TPublisher& Method(const char* name) {
    info_.Methods.push_back({name, E::template MethodOf<M, C>(), &rtl_detail::kSignatureTag<E>});
    return *this;
  }

  // A published field holding an object pointer.
  template <class F>
  TPublisher& Field(const char* name, F* C::*member) {
    TFieldEntry f;
    f.Name = name;
    f.FieldClass = F::StaticClass();
    f.Set = [member](TObject* o, TObject* v) { static_cast<C*>(o)->*member = As<F>(v); };
    f.Get = [member](const TObject* o) -> TObject* { return static_cast<const C*>(o)->*member; };
    info_.Fields.push_back(std::move(f));
    return *this;
  }

  // The type information of the property added last, where its C++ type
  // says less than streams and editors need (a component name, a colour).
  TPublisher& Type(const TTypeInfo* type) {
    info_.Properties.back().PropType = type;
    return *this;
  }

  // The default value of the ordinal property added last.
  TPublisher& Default(int64_t value) {
    info_.Properties.back().Default = value;
    return *this;
  }

  // Marks the string property added last as a wide string: streams keep
  // such text as Unicode (the class library's writer: UTF-8 or UTF-16,
  // whichever is shorter).
  TPublisher& WideString() {
    info_.Properties.back().PropType = WideStringTypeInfo();
    return *this;
  }

  // Marks the string property added last as Unicode text kept in memory in
  // the code page 866 or 1251 (UnicodeTextTypeInfo).
  TPublisher& UnicodeText(uint16_t codePage) {
    info_.Properties.back().PropType = UnicodeTextTypeInfo(codePage);
    return *this;
  }

  // The storage test of the property added last.
  TPublisher& Stored(bool (C::*stored)() const) {
    info_.Properties.back().Stored = [stored](const TObject* o) {
      return (static_cast<const C*>(o)->*stored)();
    };
    return *this;
  }

 private:
  TPublishedInfo& info_;
};

#define KALO_PUBLISHED(Class)                                      \
  static void KaloPublish_##Class(TPublisher<Class>& p);           \
  [[maybe_unused]] static const bool kKaloPublished_##Class = [] { \
    TPublisher<Class> p(PublishedInfoFor(Class::StaticClass()));   \
    KaloPublish_##Class(p);                                        \
    return true;                                                   \
  }();                                                             \
  static void KaloPublish_##Class([[maybe_unused]] TPublisher<Class>& p)
