// Facts about the running process that its log records: the program file,
// the command line, the process and thread ids. Texts are as the system
// gives them (UTF-8 on Linux), for files that people read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace os {

// Full path of the running program ("" when the system does not tell).
std::string ProgramPath();
// The program's arguments, the program name first.
std::vector<std::string> CommandLineArgs();
uint32_t ProcessId();
// The kernel's id of the calling thread.
uint32_t ThreadId();

// The current working folder in code page 1251, like every name in memory.
// 0, or an errno (EILSEQ when the path holds a character that 1251 cannot
// hold).
int CurrentDirectory(std::string* path);

}  // namespace os
