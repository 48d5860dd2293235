// The system settings file named on the command line by "/CNF:<file>" (any
// letter case; the first such argument counts): an INI file whose section
// "PARAMETERS" key "MEMORY" gives, in MiB, the physical memory the program
// is to see as the machine's (empty, not a number, 0 or less: no limit).
// The limit goes to os::SystemMemory, which the engine's automatic cache
// sizing asks; it is applied once, when the library starts.
#pragma once

#include <string>
#include <vector>

// The file named by the first "/CNF:" argument of `args` (the program's
// arguments without its name); false and "" when there is none. A named
// file that does not exist raises a logged EError "Не найден файл с
// системными настройками <name>".
bool ParamIniFileName(const std::vector<std::string>& args, std::string& name);

// The value of `key` in `section` of an INI text, trimmed; names compare
// with ASCII letters folded, lines beginning with ';' are comments. Empty
// when absent.
std::string IniValue(const std::string& text, const std::string& section, const std::string& key);

enum class CnfMemory {
  NoSettings,      // no "/CNF:" argument
  NoLimit,         // MEMORY empty, not a number, 0 or less
  AboveInstalled,  // more than the machine has: warned, not applied
  Applied,
};

// Applies the settings file named in `args` (see ParamIniFileName, whose
// error passes on). Warnings and the applied limit are logged.
CnfMemory EvalCnfParams(const std::vector<std::string>& args);
// The same for the program's own arguments.
CnfMemory EvalCnfParams();
