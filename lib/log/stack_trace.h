// Stack traces of the calling thread and the lookup of code addresses in the
// debug information of the program and its libraries (DWARF, read by the
// compiler's libbacktrace). A build without debug information gives module
// and symbol names where the symbol tables have them, and line 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TCodeLocation {
  std::string UnitName;       // the module (program or library file name)
  std::string ProcedureName;  // demangled
  std::string SourceName;     // as the compiler recorded it
  int LineNumber = 0;
};

// The code addresses of the calling thread's callers, innermost first, each
// pointing into its call instruction. Frames inside the capture, and those
// up to the one that returns to `from`, are left out (all frames are kept
// when `from` is nullptr or not on the stack).
std::vector<uintptr_t> CaptureStackTrace(const void* from);

// What the debug information knows of the code at `address` (empty names and
// line 0 where it knows nothing).
TCodeLocation LookupCodeLocation(uintptr_t address);
