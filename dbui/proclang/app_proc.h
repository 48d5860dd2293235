// `TAppProc`, the machine as the application runs it: it loads a module or
// library file (module_format.h) and keeps its entry points and exported
// routines. Console output of a module is discarded.
#pragma once

#include <string>
#include <vector>

#include "dbui/proclang/module_format.h"
#include "dbui/proclang/proc_lang.h"

class TAppProc : public TProcLang {
  KALO_CLASS(TAppProc, TProcLang)
 public:
  TAppProc(uint16_t dataSize, uint16_t stackSize);

  // Loads `fileName`, replacing what was loaded before. Raises through
  // SetError: 10 "Файл не найден \"%s\"" (the module name) for a missing
  // file, 10 "Неверная версия файла" for a wrong signature, 22 for data size
  // 0, 23 when the code segment cannot be allocated, 24 for a code size
  // beyond the code segment, 26 when the entry table cannot be allocated; a
  // file that ends early raises the file stream's read error first. A
  // failed load keeps what was allocated so far.
  void LoadModule(const std::string& fileName);

  const std::string& ModuleName() const { return moduleName_; }
  uint16_t MainEntry() const { return mainEntry_; }
  uint16_t ErrorEntry() const { return errorEntry_; }
  const std::vector<TLibEntry>& Entries() const { return entries_; }

  void WriteText(const std::string& /*text*/) override {}

 private:
  // A zero-filled code segment of `size` bytes (none for 0), bound to the
  // function table; main and error entry become 0.
  bool AllocCode(uint16_t size);

  std::string moduleName_;
  uint16_t codeCapacity_ = 0;
  uint16_t mainEntry_ = 0;
  uint16_t errorEntry_ = 0;
  std::vector<TLibEntry> entries_;
};
