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
#include <vector>

using TModuleHandle = uintptr_t;
constexpr TModuleHandle kMainModule = 0;
// The type of resources of raw data.
inline constexpr const char* RT_RCDATA = "RCDATA";
// Pictures stored as bitmap files.
inline constexpr const char* RT_BITMAP = "#2";
// Strings of the string table, each named "#<id>".
inline constexpr const char* RT_STRING = "STRING";
// Object records of the object library and component streams (numeric
// resource types are named "#<number>").
inline constexpr const char* RT_OBJECT = "#55";
inline constexpr const char* RT_COMPONENT = "#86";

// Registers the resource, replacing one of the same module, type and name.
// The data is copied. Thread-safe, like every routine here.
void RegisterModuleResource(TModuleHandle module, const std::string& type, const std::string& name,
                            std::string_view data);
// Forgets the resource (nothing when there is none).
void RemoveModuleResource(TModuleHandle module, const std::string& type, const std::string& name);
// The data of the resource; false when the module has no such resource.
bool FindModuleResource(TModuleHandle module, const std::string& type, const std::string& name,
                        std::string* data);
// The same over every module that has resources, the program first, then the
// others by handle: the data of the first that has it.
bool FindAnyModuleResource(const std::string& type, const std::string& name, std::string* data);

// A resource name as modules store it: ASCII letters upper-cased.
std::string UpperResourceName(const std::string& name);
// The module's file name for messages: the program's own path for the main
// module, else its handle.
std::string ModuleFileName(TModuleHandle module);
// The modules that carry resources, in the order they first registered one.
std::vector<TModuleHandle> ResourceModules();
// The string-table string `id` of the module; false when there is none.
bool FindResourceString(TModuleHandle module, uint32_t id, std::string* text);

// True when the module has the resource. The probe is a table lookup that
// raises nothing, so no failing probe can reach an exception report.
bool IsResourceFound(const std::string& name, const std::string& resType,
                     TModuleHandle module = kMainModule);
