// The polymorphic root of every class of the system, class references and the
// release operation.
//
// Objects live on the heap and are released only through FreeObject (or
// Free/FreeAndNil/Owned<T>), never by a direct delete: the release operation
// first runs the calling thread's before-free hook chain, which is how the
// event bus announces a destruction and how weak links learn that their
// target is gone. The order matters: hooks run while the object is still
// whole, then the destructor chain runs.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

class TObject;

// Class information: one static instance per class. A class reference
// (`TClass`) is a pointer to it.
struct TClassInfo {
  const char* name;          // the class name, spelt as in messages and streams
  const TClassInfo* parent;  // nullptr for TObject
  TObject* (*create)();      // default factory, nullptr for abstract classes

  bool InheritsFrom(const TClassInfo* other) const;
  // Creates an instance through the default factory. Raises EClassNotCreatable
  // (an Exception) when the class has none.
  TObject* CreateInstance() const;
};
using TClass = const TClassInfo*;

namespace rtl_detail {
template <class T>
TObject* Factory() {
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    return new T();
  } else {
    return nullptr;
  }
}
template <class T>
constexpr TObject* (*FactoryFor())() {
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    return &Factory<T>;
  } else {
    return nullptr;
  }
}
}  // namespace rtl_detail

// Declares the class information of a class; put it first in the body of every
// class that derives from TObject:
//   class TFoo : public TBar { KALO_CLASS(TFoo, TBar) ... };
// The factory is taken when the class is default-constructible; it is used by
// RegisterClass/GetClass to create objects by name.
#define KALO_CLASS(Self, Parent)                                                                  \
 public:                                                                                          \
  static TClass StaticClass() {                                                                   \
    static const TClassInfo info{#Self, Parent::StaticClass(), ::rtl_detail::FactoryFor<Self>()}; \
    return &info;                                                                                 \
  }                                                                                               \
  TClass ClassType() const override { return StaticClass(); }                                     \
                                                                                                  \
 private:

class TObject {
 public:
#ifdef KALO_OBJECT_REGISTRY
  TObject();
  // Heap objects are counted in the registry of live objects (below).
  static void* operator new(size_t size);
  static void* operator new(size_t size, std::align_val_t align);
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, std::align_val_t align) noexcept;
  // Objects built in place are not the registry's.
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void operator delete(void*, void*) noexcept {}
#else
  TObject() = default;
#endif
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  std::string ClassName() const { return ClassType()->name; }
  bool InheritsFrom(TClass cls) const { return ClassType()->InheritsFrom(cls); }
  template <class T>
  bool Is() const {
    return InheritsFrom(T::StaticClass());
  }

  // Releases this object through FreeObject; `this` is invalid afterwards.
  void Free() { FreeObject(this); }

  friend void FreeObject(TObject* obj);

 protected:
  // Only the release operation deletes: see FreeObject.
  virtual ~TObject() = default;
};

// The release operation: runs the before-free hook chain of the calling thread
// with `obj`, then deletes it unless the hook answered false. Does nothing for
// nullptr, nor for an object whose release is already under way on this
// thread (a hook or destructor that frees it again). Exceptions of the
// destructor chain propagate (destructors must not throw).
void FreeObject(TObject* obj);

// Whether a FreeObject of `obj` is under way on this thread. A destructor that
// runs without one belongs to a constructor's unwinding (or a stray delete).
bool BeingReleased(const TObject* obj);

// Frees the object that `ref` points to and sets `ref` to nullptr first, so a
// hook that looks at `ref` during the release sees nothing.
template <class T>
void FreeAndNil(T*& ref) {
  T* obj = ref;
  ref = nullptr;
  FreeObject(obj);
}

struct FreeObjectDeleter {
  void operator()(TObject* obj) const { FreeObject(obj); }
};
// Sole ownership of a TObject-derived object, released through FreeObject.
template <class T>
using Owned = std::unique_ptr<T, FreeObjectDeleter>;

template <class T, class... Args>
Owned<T> MakeOwned(Args&&... args) {
  return Owned<T>(new T(std::forward<Args>(args)...));
}

// The before-free hook of the calling thread. A hook that is installed keeps
// the value it replaced and calls it, so the hooks form a chain; each
// installer restores the previous value when it stops. The answer decides:
// false keeps the object alive (it is not destroyed). A hook returns the
// previous hook's answer, or true when there was none.
using TObjectBeforeFree = bool (*)(TObject* obj);
// Sets the hook of the calling thread and returns the previous one.
TObjectBeforeFree SetObjectBeforeFree(TObjectBeforeFree hook);
TObjectBeforeFree GetObjectBeforeFree();

// The registry of classes created by name. Registering the same class twice is
// harmless; a different class under a taken name replaces nothing and returns
// false.
bool RegisterClass(TClass cls);
void UnRegisterClass(TClass cls);
// Returns the class registered under `name` (compared without case of the
// ASCII letters), or nullptr. The class library's FindClass (persistent.h)
// raises instead.
TClass GetClass(const std::string& name);

// Casts with a class check; returns nullptr when `obj` is not a T.
template <class T>
T* As(TObject* obj) {
  return obj != nullptr && obj->Is<T>() ? static_cast<T*>(obj) : nullptr;
}

// The registry of live objects, kept for the unfreed-memory report at the end
// of a process (KALO_OBJECT_REGISTRY, which every build defines): every
// TObject made with `new` is a block of the registry until it is deleted.
// Without the definition the registry stays empty.
struct TLiveBlock {
  const void* address = nullptr;  // the block, the object's bytes
  size_t size = 0;
  const TObject* object = nullptr;  // nullptr when the block is not a whole object
};
// Whether this build keeps the registry.
bool LiveObjectRegistryKept();
// The live blocks, in no particular order.
std::vector<TLiveBlock> LiveObjects();
