// The release operation, the per-thread before-free hook and the class
// registry.
#include "platform/rtl/object.h"

#include <mutex>
#include <unordered_map>

#include "platform/rtl/exception.h"

namespace {

thread_local TObjectBeforeFree tBeforeFree = nullptr;

// The releases under way on this thread, innermost first: one frame per
// FreeObject call, kept on that call's stack. Plain data, so that it stays
// usable while thread_local objects with destructors are being destroyed.
struct ReleaseFrame {
  TObject* obj;
  ReleaseFrame* outer;
};
thread_local ReleaseFrame* tReleasing = nullptr;

bool BeingReleased(const TObject* obj) {
  for (const ReleaseFrame* f = tReleasing; f != nullptr; f = f->outer) {
    if (f->obj == obj) return true;
  }
  return false;
}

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

bool RegisterClass(TClass cls) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto [it, inserted] = Registry().emplace(RegistryKey(cls->name), cls);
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
