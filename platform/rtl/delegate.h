// Method pointers: a handler bound to one object and one member function, or
// to a plain function with a data pointer. Cheap to copy (three words) and
// comparable: two delegates are equal when they call the same method (or
// function) on the same object (or data). The event bus relies on that to
// ignore a second installation of the same handler and to remove one.
//
//   auto d = Delegate<void(TComEvent&)>::Bind<&TFoo::hnd_Click>(foo);
//   auto f = Delegate<int(int)>::FromFunction<&Twice>(data);   // int Twice(void*, int)
//   if (d) d(event);
#pragma once

#include <utility>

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

  R operator()(Args... args) const { return thunk_(object_, std::forward<Args>(args)...); }

  explicit operator bool() const { return thunk_ != nullptr; }
  // The object (or data) the delegate is bound to.
  void* Object() const { return object_; }

  friend bool operator==(const Delegate& a, const Delegate& b) {
    return a.object_ == b.object_ && a.tag_ == b.tag_;
  }
  friend bool operator!=(const Delegate& a, const Delegate& b) { return !(a == b); }

 private:
  void* object_ = nullptr;
  Thunk thunk_ = nullptr;
  const void* tag_ = nullptr;
};
