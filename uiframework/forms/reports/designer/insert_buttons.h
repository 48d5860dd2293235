// The buttons beside the field editor's edits that insert text into them:
// the name of a report field as a formula parameter, a formula function
// from the help list, and the button that opens a sub-report in a designer
// of its own. Each handler takes the button's click over and dies with the
// button. Inserting replaces the edit's selection at the cursor.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TButton;
class TCustomConnection;
class TCustomEdit;
class TDataSet;
class tFSCol;

inline constexpr char _SNoNamedReportField[] = "Нет ни одного поля отчета с именем";
inline constexpr char _SNoFieldNameChosen[] = "Не выбрано имя поля";
inline constexpr char _SNoHelpInfo[] = "Не найдена информация о функциях";
inline constexpr char _SNoFunctionChosen[] = "Не выбрана функция";
inline constexpr char _SNoSpecSymbolChosen[] = "Не выбран спецсимвол";

// Text in place of Edit's selection; the cursor after it.
void InsertIntoEdit(TCustomEdit* Edit, const std::string& Text);

// "param('<name>')" of a field name chosen among the report's fields (each
// name once, without regard to case, sorted).
class tVariableButtonHandler : public TSBaseClass {
  KALO_CLASS(tVariableButtonHandler, TSBaseClass)
 public:
  // Report stays the caller's and must outlive the button.
  tVariableButtonHandler(TButton* Button, TCustomEdit* Target, tFSCol* Report);
  // The choice and the insertion; EError when no field has a name.
  void Click();

 private:
  void on_Click(TObject* Sender);
  TCustomEdit* target_;
  tFSCol* report_;
};

// The template of a function chosen from the help list.
class tFunctionButtonHandler : public TSBaseClass {
  KALO_CLASS(tFunctionButtonHandler, TSBaseClass)
 public:
  tFunctionButtonHandler(TButton* Button, TCustomEdit* Target);
  void Click();

 private:
  void on_Click(TObject* Sender);
  TCustomEdit* target_;
};

// "#<symbols>#" of a printer command chosen among the special symbols of
// the print-commands table "PCMDS" (the window "Справочник команд печати"
// over Connection, with the columns КодКоманды, Название, СимвКоманд and
// Спецсимвол).
class tSpecSymbButtonHandler : public TSBaseClass {
  KALO_CLASS(tSpecSymbButtonHandler, TSBaseClass)
 public:
  tSpecSymbButtonHandler(TButton* Button, TCustomEdit* Target, TCustomConnection* Connection);
  void Click();

 private:
  void on_Click(TObject* Sender);
  TCustomEdit* target_;
  TCustomConnection* connection_;
};

// Opens the report named in FileNameEdit, looked up in the folder of the
// designer's report file (the current folder when it has none), in a new
// modal designer; a missing file opens nothing.
class tOpenReportButtonHandler : public TSBaseClass {
  KALO_CLASS(tOpenReportButtonHandler, TSBaseClass)
 public:
  tOpenReportButtonHandler(TButton* Button, TCustomEdit* FileNameEdit,
                           std::string ReportFileName, TCustomConnection* Connection);
  // The file that a click opens.
  std::string SubReportPath() const;
  // The edit's file dialog: an open dialog for ".rwf" starting in the
  // folder of the designer's report file; the edit keeps only the chosen
  // file's name. False when cancelled (the edit unchanged).
  bool BrowseFile();
  void Click();

 private:
  void on_Click(TObject* Sender);
  TCustomEdit* fileNameEdit_;
  std::string reportFileName_;
  TCustomConnection* connection_;
};
