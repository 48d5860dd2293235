// Resources of the program's modules: named blocks of data that a module
// carries with it, such as the marker resources by which a program asks to
// run without its log or without its start-up box.
//
// On Linux no program file has a resource section: each module registers its
// resources (built into it from resources/) when it starts, and the table
// below answers for them. A module is named by a handle; kMainModule is the
// running program. Types and names compare without regard to ASCII case, as
// resource names do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using TModuleHandle = uintptr_t;
constexpr TModuleHandle kMainModule = 0;
// The type of resources of raw data.
inline constexpr const char* RT_RCDATA = "RCDATA";

// Registers the resource, replacing one of the same module, type and name.
// The data is copied. Thread-safe, like every routine here.
void RegisterModuleResource(TModuleHandle module, const std::string& type, const std::string& name,
                            std::string_view data);
// Forgets the resource (nothing when there is none).
void RemoveModuleResource(TModuleHandle module, const std::string& type, const std::string& name);
// The data of the resource; false when the module has no such resource.
bool FindModuleResource(TModuleHandle module, const std::string& type, const std::string& name,
                        std::string* data);

// True when the module has the resource. The probe is a table lookup that
// raises nothing, so no failing probe can reach an exception report.
bool IsResourceFound(const std::string& name, const std::string& resType,
                     TModuleHandle module = kMainModule);
