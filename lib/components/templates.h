// Components kept as component streams in module resources of type 86,
// named by the upper-cased name: templates, and components that load their
// own contents from such a resource. Every lookup goes through the module
// resource table (core/sys/resources.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/sys/resources.h"
#include "lib/components/component.h"

// The components stored one after another in the module's resource; the
// caller owns them. A missing resource is EResNotFound.
std::vector<tSComponent*> GetTemplateList(TModuleHandle module, const std::string& name);
// The first of them (the caller owns it; the rest are freed).
tSComponent* GetTemplate(TModuleHandle module, const std::string& name);
// The same from the first module that holds the resource; none when no
// module does.
std::optional<std::vector<tSComponent*>> GlobalGetTemplateList(const std::string& name);
tSComponent* GlobalGetTemplate(const std::string& name);
// The first component of the second entry of a resource file.
tSComponent* GetTemplateFromFile(const std::string& fileName);

// Reads the stored contents of `root` from the module's resource.
void LoadComponentResource(tSComponent* root, const std::string& name, TModuleHandle module);
// The same from the first module that holds it; none is EResNotFound
// "Ресурс <name> не найден".
void LoadComponentResource(tSComponent* root, const std::string& name);

// A new T loaded from the resource `name`.
template <class T, class... Module>
Owned<T> CreateComponentFromResource(const std::string& name, Module... module) {
  Owned<T> c = MakeOwned<T>();
  LoadComponentResource(c.get(), name, module...);
  return c;
}
