// Templates and components loaded from module resources (templates.h).
#include "lib/components/templates.h"

#include "lib/components/filer.h"
#include "lib/streams/file_stream.h"
#include "lib/streams/resource_stream.h"
#include "lib/streams/stream_errors.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

// Loads components from module resources or from a file and hands their ownership to the caller.
// The lookups without a module first pick one through the registered modules, then run the same
// code as those given a module. Lists are read one component after another until the stream is
// used up. A single template from a resource is cut from such a list, so the components left over
// are freed here.
void FreeAll(std::vector<tSComponent*>& list) {
  for (tSComponent* c : list) LogFailureOf("Шаблон не освобождён", [&] { FreeObject(c); });
  list.clear();
}

// Owns every component in the list it is given: the first goes to the caller and the others are
// freed. Of three components it returns one and frees two; an empty list gives null.
tSComponent* FirstOf(std::vector<tSComponent*> list) {
  if (list.empty()) return nullptr;
  tSComponent* first = list.front();
  list.erase(list.begin());
  FreeAll(list);
  return first;
}

// The first module, in the order modules registered, with the resource.
std::optional<TModuleHandle> ModuleWith(const std::string& name) {
  for (TModuleHandle m : ResourceModules()) {
    if (FindModuleResource(m, RT_COMPONENT, name, nullptr)) return m;
  }
  return std::nullopt;
}

}  // namespace

std::vector<tSComponent*> GetTemplateList(TModuleHandle module, const std::string& name) {
  tResourceStream stream(module, name, RT_COMPONENT);
  std::vector<tSComponent*> list;
  try {
    while (stream.Position() < stream.Size()) list.push_back(ReadComponent(stream, nullptr));
  } catch (...) {
    // Until the return, only this list holds the components already read. If the third one fails
    // to read, the first two would leak without this.
    FreeAll(list);
    throw;
  }
  return list;
}

tSComponent* GetTemplate(TModuleHandle module, const std::string& name) {
  return FirstOf(GetTemplateList(module, name));
}

std::optional<std::vector<tSComponent*>> GlobalGetTemplateList(const std::string& name) {
  const auto module = ModuleWith(name);
  if (!module) return std::nullopt;
  return GetTemplateList(*module, name);
}

tSComponent* GlobalGetTemplate(const std::string& name) {
  auto list = GlobalGetTemplateList(name);
  return list ? FirstOf(std::move(*list)) : nullptr;
}

tSComponent* GetTemplateFromFile(const std::string& fileName) {
  tFileStream stream(fileName, kStreamRead | kStreamShareDenyWrite);
  return ReadComponentRes(stream, nullptr);
}

void LoadComponentResource(tSComponent* root, const std::string& name, TModuleHandle module) {
  tResourceStream stream(module, name, RT_COMPONENT);
  ReadComponent(stream, root);
}

void LoadComponentResource(tSComponent* root, const std::string& name) {
  const auto module = ModuleWith(name);
  if (!module) throw EResNotFound(Format(_SResNotFound, name.c_str()));
  LoadComponentResource(root, name, *module);
}
