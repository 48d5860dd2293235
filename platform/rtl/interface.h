// GUIDs and reference-counted interfaces of the run time.
//
// An interface is an abstract class that derives *virtually* from IInterface
// and names itself with a GUID:
//
//   class IFoo : public virtual IInterface {
//    public:
//     static constexpr TGUID IID = MakeGUID("{4CBB9423-4B46-4A67-8509-E2EF507EFA05}");
//     virtual int Foo() = 0;
//   };
//   class TFoo : public TInterfacedObject, public IFoo {
//     KALO_CLASS(TFoo, TInterfacedObject)
//    public:
//     HRESULT QueryInterface(const TGUID& iid, void** out) override {
//       return QueryInterfaceOf<IFoo>(this, iid, out);
//     }
//     int Foo() override { return 1; }
//   };
//
// The virtual base gives every object exactly one IInterface, so a class that
// implements several interfaces counts references in one place and an
// IInterface pointer to it is unambiguous. QueryInterface hands out a pointer
// of the exact interface type asked for, with one reference taken for the
// caller; ComPtr<I> holds such references.
#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/rtl/hex_digit.h"
#include "platform/rtl/object.h"

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

// A 16-byte globally unique identifier. Stored as 16 bytes: D1 (4, little
// endian), D2 (2, little endian), D3 (2, little endian), D4 (8 bytes as they
// stand); its text form is "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {};

  friend constexpr bool operator==(const TGUID&, const TGUID&) = default;
  friend constexpr std::strong_ordering operator<=>(const TGUID&, const TGUID&) = default;
};

namespace rtl_detail {
// Reads `count` hex digits at `pos`; false on a non-digit.
constexpr bool ReadHex(std::string_view s, size_t pos, int count, uint32_t& out) {
  out = 0;
  for (int i = 0; i < count; ++i) {
    int d = HexDigit(s[pos + i]);
    if (d < 0) return false;
    out = out * 16 + static_cast<uint32_t>(d);
  }
  return true;
}
}  // namespace rtl_detail

// Parses the text form (braces required, hex digits of either case); nullopt
// when the text is not exactly a GUID.
constexpr std::optional<TGUID> TryStringToGUID(std::string_view s) {
  if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' ||
      s[19] != '-' || s[24] != '-') {
    return std::nullopt;
  }
  TGUID g;
  uint32_t v = 0;
  if (!rtl_detail::ReadHex(s, 1, 8, v)) return std::nullopt;
  g.D1 = v;
  if (!rtl_detail::ReadHex(s, 10, 4, v)) return std::nullopt;
  g.D2 = static_cast<uint16_t>(v);
  if (!rtl_detail::ReadHex(s, 15, 4, v)) return std::nullopt;
  g.D3 = static_cast<uint16_t>(v);
  constexpr size_t kBytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!rtl_detail::ReadHex(s, kBytePos[i], 2, v)) return std::nullopt;
    g.D4[i] = static_cast<uint8_t>(v);
  }
  return g;
}

// Parses the text form; raises EConvertError when it is not a GUID.
TGUID StringToGUID(std::string_view s);

// The text form in upper-case hex.
std::string GUIDToString(const TGUID& g);

// A GUID constant from its text form, checked at compile time.
consteval TGUID MakeGUID(std::string_view s) {
  auto g = TryStringToGUID(s);
  if (!g) throw "MakeGUID: not a GUID";  // ends the constant evaluation: a compile error
  return *g;
}

// The 16 stored bytes (layout above).
void EncodeGUID(char* dst, const TGUID& g);
TGUID DecodeGUID(const char* src);

// The base of every interface. Reference counts are the object's own
// (intrusive); an object that is not reference-counted answers -1.
class IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{00000000-0000-0000-C000-000000000046}");

  // On success stores a pointer of the interface type named by `iid`, with
  // one reference taken for the caller, and returns S_OK; otherwise stores
  // nullptr and returns E_NOINTERFACE.
  virtual HRESULT QueryInterface(const TGUID& iid, void** out) = 0;
  // Return the new count (or -1 when the object does not count references).
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;

 protected:
  // Objects are released through their reference count or FreeObject, never
  // through an interface pointer.
  ~IInterface() = default;
};

// Answers QueryInterface for IInterface and each interface of `Is` that
// `self` implements; use it as the body of a QueryInterface override. A class
// that extends a parent's list names the parent's interfaces again.
template <class... Is, class Self>
HRESULT QueryInterfaceOf(Self* self, const TGUID& iid, void** out) {
  void* found = nullptr;
  if (iid == IInterface::IID) {
    found = static_cast<IInterface*>(self);
  } else {
    (void)((iid == Is::IID ? (found = static_cast<Is*>(self), true) : false) || ...);
  }
  *out = found;
  if (found == nullptr) return E_NOINTERFACE;
  static_cast<IInterface*>(self)->AddRef();
  return S_OK;
}

// A TObject with an intrusive, thread-safe reference count that starts at 0.
// The object frees itself (through FreeObject) when Release brings the count
// to 0; an object whose count never rose is released with FreeObject by its
// creator. Nothing protects the object while it is being constructed.
class TInterfacedObject : public TObject, public virtual IInterface {
  KALO_CLASS(TInterfacedObject, TObject)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<>(this, iid, out);
  }
  int32_t AddRef() override;
  int32_t Release() override;
  int32_t RefCount() const { return refCount_.load(); }

 private:
  std::atomic<int32_t> refCount_{0};
};

// Holds one reference to an interface.
template <class I>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference to `p`.
  explicit ComPtr(I* p) : p_(p) {
    if (p_ != nullptr) p_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  // From a ComPtr of a derived interface.
  template <class J>
  requires std::is_convertible_v<J*, I*> ComPtr(const ComPtr<J>& other)
      : ComPtr(static_cast<I*>(other.get())) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  // Adopts a pointer whose reference the caller already holds (as
  // QueryInterface hands them out).
  static ComPtr Attach(I* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }
  void Reset() {
    if (I* p = std::exchange(p_, nullptr)) p->Release();
  }

  I* get() const { return p_; }
  I* operator->() const { return p_; }
  I& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }

 private:
  I* p_ = nullptr;
};

namespace rtl_detail {
bool SupportsInterface(IInterface* obj, const TGUID& iid, void** out);
bool SupportsObject(TObject* obj, const TGUID& iid, void** out);
}  // namespace rtl_detail

// Asks `obj` (an object or an interface pointer) for the interface `iid`. On
// success `*out` holds a pointer of that interface's type with one reference
// for the caller (release it, or adopt it with ComPtr::Attach). A nil object,
// an object without interfaces and an object without that interface give
// false and nullptr.
// Beware: for a reference-counted object whose count is still 0, dropping the
// returned reference frees the object.
template <class Obj>
bool Supports(Obj* obj, const TGUID& iid, void** out) {
  if constexpr (std::is_base_of_v<TObject, Obj>) {
    return rtl_detail::SupportsObject(obj, iid, out);
  } else {
    return rtl_detail::SupportsInterface(obj, iid, out);
  }
}

// Typed form: `out` receives the interface I asked by `iid` (normally I::IID).
template <class I, class Obj>
bool Supports(Obj* obj, const TGUID& iid, ComPtr<I>& out) {
  void* p = nullptr;
  bool ok = Supports(obj, iid, &p);
  out = ComPtr<I>::Attach(static_cast<I*>(p));
  return ok;
}
