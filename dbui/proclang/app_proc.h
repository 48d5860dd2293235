// `TAppProc`, the machine as the application runs it: it loads a module or
// library file (module_format.h), keeps its entry points and exported
// routines, and runs an entry with the module's error routine. A failure
// rolls back the transaction the run opened and becomes one logged,
// readable error. Console output of a module is discarded.
#pragma once

#include <string>
#include <vector>

#include "dbui/proclang/module_context.h"
#include "dbui/proclang/module_format.h"
#include "dbui/proclang/proc_lang.h"

class TAppProc : public TProcLang {
  KALO_CLASS(TAppProc, TProcLang)
 public:
  // The application's machine: data 1024 bytes, stack 10240.
  TAppProc() : TAppProc(1024, 10240) {}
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

  // Runs the routine exported under `key` (the main entry for 0, for a key
  // not exported and for a module without exports). A failure runs the
  // module's error routine first; a stop with 0 then ends quietly, any
  // other error raises the logged EError of ErrorReport. Exceptions that
  // are not the run's own pass unchanged.
  void Execute(uint16_t key);
  // The error routine (entry 0 names none), with later errors ignored;
  // nothing for errors 3 and 10 and while flag 0x0008 is set. The error
  // stays the one that brought it here, unless that was a stop with 0.
  void HandleError() override;
  // A run that found no transaction active rolls back the one open when it
  // fails.
  [[noreturn]] void SetError(uint16_t code, const std::string& text) override;
  // Releases the data and the code segment.
  void Unload();
  // The report of the pending error (empty for none and for a stop with
  // 0): the module's name, the error and its text, and the file and line
  // of the failing instruction when known. `builtInText` is the message of
  // a failed built-in function (error 27).
  std::string ErrorReport(const std::string& builtInText) const;
  bool OwnsTransaction() const { return ownsTransaction_; }

  // What the host gives a run through the hook and reads back after it
  // (module_context.h).
  tModuleContext HostContext;

 private:
  // A zero-filled code segment of `size` bytes (none for 0), bound to the
  // function table; main and error entry become 0.
  bool AllocCode(uint16_t size);

  bool ownsTransaction_ = false;
  std::string moduleName_;
  uint16_t codeCapacity_ = 0;
  uint16_t mainEntry_ = 0;
  uint16_t errorEntry_ = 0;
  std::vector<TLibEntry> entries_;
};
