// The process-wide table of module resources.
#include "core/sys/resources.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/os/process_info.h"
#include "platform/rtl/format.h"

namespace {

std::string FoldAscii(const std::string& s) {
  std::string r = s;
  for (char& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return r;
}

using Key = std::tuple<TModuleHandle, std::string, std::string>;

struct Table {
  std::mutex mutex;
  std::map<Key, std::string> resources;
  std::vector<TModuleHandle> modules;  // in order of their first resource
};

Table& TheTable() {
  static Table* table = new Table();  // modules may register from static initializers
  return *table;
}

Key KeyOf(TModuleHandle module, const std::string& type, const std::string& name) {
  return Key(module, FoldAscii(type), FoldAscii(name));
}

}  // namespace

void RegisterModuleResource(TModuleHandle module, const std::string& type, const std::string& name,
                            std::string_view data) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.mutex);
  t.resources[KeyOf(module, type, name)] = std::string(data);
  if (std::find(t.modules.begin(), t.modules.end(), module) == t.modules.end()) {
    t.modules.push_back(module);
  }
}

std::string UpperResourceName(const std::string& name) { return FoldAscii(name); }

std::string ModuleFileName(TModuleHandle module) {
  if (module == kMainModule) return os::ProgramPath();
  return Format("$%llx", static_cast<unsigned long long>(module));
}

std::vector<TModuleHandle> ResourceModules() {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.mutex);
  return t.modules;
}

bool FindResourceString(TModuleHandle module, uint32_t id, std::string* text) {
  return FindModuleResource(module, RT_STRING, "#" + std::to_string(id), text);
}

void RemoveModuleResource(TModuleHandle module, const std::string& type, const std::string& name) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.mutex);
  t.resources.erase(KeyOf(module, type, name));
}

bool FindModuleResource(TModuleHandle module, const std::string& type, const std::string& name,
                        std::string* data) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.mutex);
  auto it = t.resources.find(KeyOf(module, type, name));
  if (it == t.resources.end()) return false;
  if (data != nullptr) *data = it->second;
  return true;
}

bool FindAnyModuleResource(const std::string& type, const std::string& name, std::string* data) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.mutex);
  std::string foldedType = FoldAscii(type);
  std::string foldedName = FoldAscii(name);
  for (const auto& [key, value] : t.resources) {
    if (std::get<1>(key) == foldedType && std::get<2>(key) == foldedName) {
      if (data != nullptr) *data = value;
      return true;
    }
  }
  return false;
}

bool IsResourceFound(const std::string& name, const std::string& resType, TModuleHandle module) {
  return FindModuleResource(module, resType, name, nullptr);
}
