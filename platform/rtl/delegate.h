// Method pointers: a handler bound to one object and one member function, or
// to a plain function with a data pointer. Cheap to copy (four words) and
// comparable: two delegates are equal when they call the same method (or
// function) on the same object (or data). The event bus relies on that to
// ignore a second installation of the same handler and to remove one.
//
//   auto d = Delegate<void(TComEvent&)>::Bind<&TFoo::hnd_Click>(foo);
//   auto f = Delegate<int(int)>::FromFunction<&Twice>(data);   // int Twice(void*, int)
//   if (d) d(event);
#pragma once

#include <type_traits>
#include <utility>

#include "platform/rtl/object.h"

// A method value with its signature erased: what a published event property
// holds and what the object linker stores. `Code` is the thunk that calls the
// method, `Data` the object, `Tag` the method's identity (see Delegate), and
// `Instance` the object as a TObject when the method is one of a TObject (the
// bus watches it, so a handler rebuilt from a method value still goes when
// its object dies).
struct TMethod {
  void* Code = nullptr;
  void* Data = nullptr;
  const void* Tag = nullptr;
  TObject* Instance = nullptr;

  explicit operator bool() const { return Code != nullptr; }
  friend bool operator==(const TMethod& a, const TMethod& b) {
    return a.Data == b.Data && a.Tag == b.Tag;
  }
};

namespace rtl_detail {
// One distinct object per bound method: its address names the method in
// comparisons, so two methods whose code happens to be identical (and that a
// linker might fold) still make different delegates.
template <auto Method>
inline constexpr char kMethodTag = 0;
}  // namespace rtl_detail

template <class Signature>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
 public:
  using Thunk = R (*)(void* object, Args... args);

  Delegate() = default;
  Delegate(std::nullptr_t) {}

  // Binds `Method` (a pointer to a member function of C) to `object`.
  template <auto Method, class C>
  static Delegate Bind(C* object) {
    Delegate d;
    d.object_ = static_cast<void*>(object);
    if constexpr (std::is_base_of_v<TObject, C>) d.instance_ = object;
    d.thunk_ = [](void* o, Args... args) -> R {
      return (static_cast<C*>(o)->*Method)(std::forward<Args>(args)...);
    };
    d.tag_ = &rtl_detail::kMethodTag<Method>;
    return d;
  }

  // Binds a plain function `Function`(void* data, Args...) to `data`.
  template <R (*Function)(void*, Args...)>
  static Delegate FromFunction(void* data = nullptr) {
    Delegate d;
    d.object_ = data;
    d.thunk_ = Function;
    d.tag_ = &rtl_detail::kMethodTag<Function>;
    return d;
  }

  // Binds a function pointer known only at run time.
  static Delegate FromFunctionPointer(Thunk function, void* data = nullptr) {
    Delegate d;
    d.object_ = data;
    d.thunk_ = function;
    d.tag_ = reinterpret_cast<const void*>(function);
    return d;
  }

  // The method value of this delegate, and back. FromMethod must be given a
  // method value made from a delegate of the same signature.
  TMethod ToMethod() const {
    return TMethod{reinterpret_cast<void*>(thunk_), object_, tag_, instance_};
  }
  static Delegate FromMethod(const TMethod& m) {
    Delegate d;
    d.object_ = m.Data;
    d.instance_ = m.Instance;
    d.thunk_ = reinterpret_cast<Thunk>(m.Code);
    d.tag_ = m.Tag;
    return d;
  }
  // The thunk and identity of `Method` alone, for method tables by name.
  template <auto Method, class C>
  static TMethod MethodOf() {
    return Bind<Method>(static_cast<C*>(nullptr)).ToMethod();
  }

  R operator()(Args... args) const { return thunk_(object_, std::forward<Args>(args)...); }

  explicit operator bool() const { return thunk_ != nullptr; }
  // The object (or data) the delegate is bound to.
  void* Object() const { return object_; }
  // The object as a TObject when the delegate is a method of a TObject
  // class; nullptr for plain functions, whose data may be anything. The event
  // bus watches this object so that no handler outlives it.
  TObject* Instance() const { return instance_; }

  friend bool operator==(const Delegate& a, const Delegate& b) {
    return a.object_ == b.object_ && a.tag_ == b.tag_;
  }
  friend bool operator!=(const Delegate& a, const Delegate& b) { return !(a == b); }

 private:
  void* object_ = nullptr;
  TObject* instance_ = nullptr;
  Thunk thunk_ = nullptr;
  const void* tag_ = nullptr;
};
