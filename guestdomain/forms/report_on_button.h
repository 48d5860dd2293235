// A record card's button that runs a report file of the database's report
// folder ("WRW") over the card's current record: a report of the report
// engine (the card closes afterwards) or a report filled into a template
// (the card stays open). A click checks that the files exist, saves the
// record, runs the report on a one-record dataset of the current record
// and lets the card close.
#pragma once

#include <string>
#include <string_view>

#include "uiframework/forms/cards/card_handler.h"

class TControl;
class TDataSet;

// Before the run (application; data: TEvent_ReportByTemplate; default: the
// card's record is posted when the card may change it).
inline constexpr std::string_view kEvBeforeReportByTemplate = "5I2KZIKEN";
// After the run (application; same data; default: the card closes unless
// the handler keeps it open).
inline constexpr std::string_view kEvAfterReportByTemplate = "8OX4J54UN";
class TFHExecuteReport;
struct TEvent_ReportByTemplate {
  TFHExecuteReport* Handler = nullptr;
};

inline constexpr char kButtonsPanel[] = "Panel_Buttons";
inline constexpr char _SReportFilesMissing[] =
    "Невозможно выполнить отчёт, не найдены файлы: %s.\r\nОбратитесь к администратору!";

class TFHExecuteReport : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHExecuteReport, TCommonViewEditFormHandler)
 public:
  // A click on Button (not owned) runs Execute; the button is enabled.
  // Descendants prepare themselves in their own constructors.
  TFHExecuteReport(tCommonViewEditForm* Form, TControl* Button, std::string ReportFileName);
  // The same with a new button of that caption, as wide as its text plus
  // 20 pixels, put into the card's flow panel "Panel_Buttons" (which must
  // be there: contract).
  TFHExecuteReport(tCommonViewEditForm* Form, const std::string& ButtonCaption,
                   std::string ReportFileName);

  TControl* Button() const { return button_; }
  void EnableButton(bool Enabled);
  // A new dataset (the caller's) on the card's table, positioned on the
  // card's current record by its record identifier.
  TDataSet* GetDataSetWithCurrentRecord();
  // The card's dataset in edit, insert or set-key state takes the values
  // of its controls.
  void UpdateRecordIfNeeded();

  // The run: PrepareFileNames, CheckReportFileExists (a missing file stops
  // it before anything is saved), kEvBeforeReportByTemplate,
  // DoGetRecordAndExecute, kEvAfterReportByTemplate.
  virtual void Execute();

  std::string ReportDir;  // with "/"
  std::string ReportFileName;
  bool KeepFormOpen = false;

 protected:
  // Raises EError _SReportFilesMissing naming the missing report file.
  virtual void CheckReportFileExists();
  virtual void DoGetRecordAndExecute();
  virtual void DoExecute(TDataSet* DataSet);
  virtual void PrepareFileNames() {}
  // Raises EError _SReportFilesMissing when any of Names is missing in
  // ReportDir, naming those missing joined by ", ".
  void CheckFilesExist(std::initializer_list<const std::string*> Names) const;

 private:
  void Setup();
  void hnd_Click(TComEvent& Event);
  TControl* button_ = nullptr;
};

class TFHExecuteReportByTemplate : public TFHExecuteReport {
  KALO_CLASS(TFHExecuteReportByTemplate, TFHExecuteReport)
 public:
  TFHExecuteReportByTemplate(tCommonViewEditForm* Form, TControl* Button,
                             std::string ReportFileName, std::string TemplateFileName);
  TFHExecuteReportByTemplate(tCommonViewEditForm* Form, const std::string& ButtonCaption,
                             std::string ReportFileName, std::string TemplateFileName);

  std::string TemplateFileName;

 protected:
  // Names the missing report file and then the missing template.
  void CheckReportFileExists() override;
  void DoExecute(TDataSet* DataSet) override;
};
