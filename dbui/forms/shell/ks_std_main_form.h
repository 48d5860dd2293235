// The standard main form of a program that works on an engine database. Its
// connection is a TMeridDB_Connection with the record-identifier keys and
// the application triggers among its database features; the database named
// by the program's first command-line parameter is opened just before the
// event loop starts (none without a parameter), and the login is refused
// while no database with an authorization is open. The caption is the
// project name, a blank, the file version and the version suffix; it is
// built again after every login, so a derived form may show the logged-in
// context there.
//
// A derived form gives the project name that the connection opens its
// project under and what to do once the database is open.
#pragma once

#include <string>
#include <vector>

#include "uiframework/forms/shell/std_main_form.h"

class TMeridDB_Connection;

inline constexpr char _SLoginWithoutDatabase[] =
    "Вход в систему невозможен: не установлено соединение с базой данных.";

class TKSStdMainForm : public TStdMainForm {
  KALO_CLASS(TKSStdMainForm, TStdMainForm)
 public:
  explicit TKSStdMainForm(TComponent* AOwner = nullptr);
  ~TKSStdMainForm() override;

  // The form's connection; EInvalidCast for one of another class.
  TMeridDB_Connection* get_KS_DBC() const;
  // Closes the connection, names FileName as its main database and opens
  // it, then DoAfterOpenDatabase. An error the user can remedy closes the
  // connection again and is shown; the form goes on without a database.
  // Other errors pass on.
  void OpenDatabase(const std::string& FileName);
  // "%s %s%s": project name, file version, version suffix.
  virtual std::string GetCaptionText();

 protected:
  // The connection (not open), its project name from GetProjectName, and
  // the caption: here, not in the constructor, the derived class is
  // complete.
  TCustomConnection* CreateDBC() override;
  // Opens the database of the first command-line parameter, if any.
  virtual void DoBeforeApplicationRun();
  virtual std::string GetProjectName() = 0;
  virtual void DoAfterOpenDatabase() = 0;

 private:
  void hnd_BeforeApplicationRun(TComEvent& event);
  void hnd_CheckUserPassword(TComEvent& event);
};

// The program's command line as the form reads it (the program name
// first): the process's own unless the program named others, as a program
// started inside another process's run does.
std::vector<std::string> MainFormCommandLine();
void SetMainFormCommandLine(const std::vector<std::string>& Args);
