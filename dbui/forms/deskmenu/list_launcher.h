// The list launcher: runs a list program (a ".MLM" module of the system's
// procedural language) over the database and, when the program made a
// result file, shows it. The run-time of the language is reached only
// through the hook Call2App, which the run-time replaces when it starts;
// until then every call answers -1 and a list run ends quietly with nothing
// shown.
//
// The calls of kind 1 the launcher makes (status 0 is success):
//   0  create an instance into Instance      Arg: int16_t*, 3
//   1  free the instance                      Arg: nil
//   4  load the module file                   Arg: const std::string*
//   5  run the loaded module                  Arg: int16_t*, 0
//   6  give the module's context record       Arg: tModuleContext**
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "dbui/proclang/module_context.h"  // the context record, the run-time's

class TMeridDB_Connection;
class TTableBrowser;
struct tDeskMenuItemRec;

using TCall2App = int16_t (*)(uint16_t Kind, uint16_t Index, void*& Instance, void* Arg);
// Answers -1 to every call: no run-time present.
int16_t tCall2NoBody(uint16_t Kind, uint16_t Index, void*& Instance, void* Arg);
// tCall2NoBody until the run-time installs itself.
extern TCall2App Call2App;

enum : uint16_t {
  kCall2Kind = 1,
  kCall2Create = 0,
  kCall2Free = 1,
  kCall2Load = 4,
  kCall2Run = 5,
  kCall2Context = 6,
};

inline constexpr char _SNoModuleName[] = "Имя исполняемого файла не указано!";
inline constexpr char _SModuleNotFound[] = "Исполняемый файл \"%s\" не найден!";
inline constexpr char _SNoListResult[] = "Не найден файл результатов отчетной формы!";

class tListLauncher : public TSBaseClass {
  KALO_CLASS(tListLauncher, TSBaseClass)
 public:
  tListLauncher() = default;
  // Frees the run-time instance (Call2App index 1).
  ~tListLauncher() override;

  // Name as a path: "\" become "/", a relative name goes under the
  // database folder.
  std::string DBPathName(const std::string& Name) const;
  void SetBrowser(TTableBrowser* Value) { Browser = Value; }
  // Keeps Text; with a context the module's parameter text points at it.
  void SetParams(const std::string& Text);
  // Remembers the connection, finds the module (EError _SNoModuleName,
  // _SModuleNotFound) and prepares the run: an instance, the module
  // loaded, its context; Status is the first failing call's or 0. With a
  // context, the connection, the configuration and the parameters go in.
  void Setup(TMeridDB_Connection* AConnection, const std::string& AModuleFile);
  // With a browser: remembers it and its engine table's name; with a
  // context too, the table's selection and current record go in.
  void SetFromBrowser(TTableBrowser* ABrowser);
  // Runs the module; true when it answered 0. The status line is enabled
  // again afterwards in every case.
  virtual bool Execute();
  // Execute, then the result file the module reports: shown with
  // EditOemFile, or the error message _SNoListResult when it is missing.
  virtual void MakeList();

  int32_t Status = 0;
  void* Instance = nullptr;
  tModuleContext* Context = nullptr;
  TTableBrowser* Browser = nullptr;
  std::string TableName;  // at most 8 characters
  std::string ModuleFile;
  std::string Params;
  TMeridDB_Connection* Connection = nullptr;
};

// Offer a launcher before the plain one (application; data:
// tEvent_ListLauncher; a handler puts its launcher into Launcher).
inline constexpr std::string_view kEvGetListLauncher = "CYSO9U2MN";
// Make the plain launcher (application; same data; the installed handler
// and the default make a tListLauncher).
inline constexpr std::string_view kEvCreateListLauncher = "DBK2G0KWF";
struct tEvent_ListLauncher {
  std::string Name;
  std::string Params;
  TMeridDB_Connection* Connection = nullptr;
  TTableBrowser* Browser = nullptr;
  tListLauncher* Launcher = nullptr;  // taken over by the sender
};

// Runs the list program Module with Params over Connection (and the
// browser's records when given); the launcher is released at the end. Item
// travels for the handlers' sake and is not consulted.
void ExecuteListEx(const std::string& Module, const std::string& Params,
                   TMeridDB_Connection* Connection, TTableBrowser* Browser,
                   const tDeskMenuItemRec* Item);
void ExecuteList(const std::string& Module, const std::string& Params,
                 TMeridDB_Connection* Connection, TTableBrowser* Browser);
// Installs (true) or removes the handler of kEvCreateListLauncher.
void InstallListLauncher(bool Install);

// Shows a text file in the OEM code page under Caption; by default in the
// memo window. Tests replace the hook.
using TEditOemFileProc = void (*)(const std::string& FileName, const std::string& Caption);
extern TEditOemFileProc EditOemFileProc;
void EditOemFile(const std::string& FileName, const std::string& Caption);
