// The release operation, the per-thread release guard and before-free
// hook, and the class registry.
#include "platform/rtl/object.h"

#include <mutex>
#include <unordered_map>

#include "platform/rtl/class_alias.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/release_guard.h"

namespace {

thread_local TObjectBeforeFree tBeforeFree = nullptr;
thread_local TObjectReleaseGuard tReleaseGuard = nullptr;

// The releases under way on this thread, innermost first: one frame per
// FreeObject call, kept on that call's stack. Plain data, so that it stays
// usable while thread_local objects with destructors are being destroyed.
struct ReleaseFrame {
  TObject* obj;
  ReleaseFrame* outer;
};
thread_local ReleaseFrame* tReleasing = nullptr;

std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}

// Keyed by the upper-cased ASCII name: class names are Latin identifiers.
std::unordered_map<std::string, TClass>& Registry() {
  static std::unordered_map<std::string, TClass> classes;
  return classes;
}

std::string RegistryKey(const std::string& name) {
  std::string key = name;
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

}  // namespace

bool BeingReleased(const TObject* obj) {
  for (const ReleaseFrame* f = tReleasing; f != nullptr; f = f->outer) {
    if (f->obj == obj) return true;
  }
  return false;
}

TClass TObject::StaticClass() {
  static const TClassInfo info{"TObject", nullptr, &rtl_detail::Factory<TObject>};
  return &info;
}

bool TClassInfo::InheritsFrom(const TClassInfo* other) const {
  for (const TClassInfo* c = this; c != nullptr; c = c->parent) {
    if (c == other) return true;
  }
  return false;
}

TObject* TClassInfo::CreateInstance() const {
  if (create == nullptr) {
    throw Exception(std::string("Cannot create an instance of abstract class ") + name);
  }
  return create();
}

void FreeObject(TObject* obj) {
  if (obj == nullptr) return;
  // Objects tied to die together (each frees the other when it goes) meet
  // their own release again from inside it; the release under way finishes
  // the job, a second one would destroy the object twice.
  if (BeingReleased(obj)) return;
  if (tReleaseGuard != nullptr && !tReleaseGuard(obj)) return;
  ReleaseFrame frame{obj, tReleasing};
  tReleasing = &frame;
  struct Pop {
    ReleaseFrame* outer;
    ~Pop() { tReleasing = outer; }
  } pop{frame.outer};
  if (tBeforeFree != nullptr && !tBeforeFree(obj)) return;
  delete obj;
}

TObjectBeforeFree SetObjectBeforeFree(TObjectBeforeFree hook) {
  TObjectBeforeFree previous = tBeforeFree;
  tBeforeFree = hook;
  return previous;
}

TObjectBeforeFree GetObjectBeforeFree() { return tBeforeFree; }

TObjectReleaseGuard SetObjectReleaseGuard(TObjectReleaseGuard guard) {
  TObjectReleaseGuard previous = tReleaseGuard;
  tReleaseGuard = guard;
  return previous;
}

bool RegisterClass(TClass cls) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto [it, inserted] = Registry().emplace(RegistryKey(cls->name), cls);
  return inserted || it->second == cls;
}

bool RegisterClassAlias(TClass cls, const std::string& Alias) {
  if (!RegisterClass(cls)) return false;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto [it, inserted] = Registry().emplace(RegistryKey(Alias), cls);
  return inserted || it->second == cls;
}

void UnRegisterClass(TClass cls) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto it = Registry().find(RegistryKey(cls->name));
  if (it != Registry().end() && it->second == cls) Registry().erase(it);
}

TClass GetClass(const std::string& name) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto it = Registry().find(RegistryKey(name));
  return it == Registry().end() ? nullptr : it->second;
}

// ---- The registry of live objects

namespace {

struct LiveRegistry {
  std::mutex lock;
  std::unordered_map<const void*, TLiveBlock> blocks;
};

[[maybe_unused]] LiveRegistry& Live() {
  static LiveRegistry* registry = new LiveRegistry;  // used until the very end
  return *registry;
}

}  // namespace

#ifdef KALO_OBJECT_REGISTRY

namespace {

void* Remember(void* block, size_t size) {
  LiveRegistry& r = Live();
  std::lock_guard<std::mutex> guard(r.lock);
  r.blocks[block] = TLiveBlock{block, size, nullptr};
  return block;
}

void Forget(void* block) {
  LiveRegistry& r = Live();
  std::lock_guard<std::mutex> guard(r.lock);
  r.blocks.erase(block);
}

}  // namespace

TObject::TObject() {
  // The object starts its block unless it is a base inside another object.
  LiveRegistry& r = Live();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.blocks.find(this);
  if (it != r.blocks.end()) it->second.object = this;
}

void* TObject::operator new(size_t size) { return Remember(::operator new(size), size); }

void* TObject::operator new(size_t size, std::align_val_t align) {
  return Remember(::operator new(size, align), size);
}

void TObject::operator delete(void* block) noexcept {
  Forget(block);
  ::operator delete(block);
}

void TObject::operator delete(void* block, std::align_val_t align) noexcept {
  Forget(block);
  ::operator delete(block, align);
}

bool LiveObjectRegistryKept() { return true; }

#else

bool LiveObjectRegistryKept() { return false; }

#endif

std::vector<TLiveBlock> LiveObjects() {
  LiveRegistry& r = Live();
  std::lock_guard<std::mutex> guard(r.lock);
  std::vector<TLiveBlock> out;
  out.reserve(r.blocks.size());
  for (const auto& entry : r.blocks) out.push_back(entry.second);
  return out;
}
