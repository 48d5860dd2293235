// A card's button that runs a report of the database's report folder
// ("WRW") into a template, over the card's record.
#pragma once

#include <string>
#include <string_view>

#include "uiframework/forms/cards/card_handler.h"

class TControl;

// Before the run (application; data: TEvent_ReportByTemplate; default:
// the card's record is posted when the card may change it).
inline constexpr std::string_view kEvBeforeReportByTemplate = "5I2KZIKEN";
// After the run (application; same data; default: the card closes).
inline constexpr std::string_view kEvAfterReportByTemplate = "8OX4J54UN";
class TFHExecuteReportByTemplate;
struct TEvent_ReportByTemplate {
  TFHExecuteReportByTemplate* Handler = nullptr;
};

inline constexpr char _SReportFilesMissing[] =
    "Невозможно выполнить отчёт, не найдены файлы: %s.\r\nОбратитесь к администратору!";

class TFHExecuteReportByTemplate : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHExecuteReportByTemplate, TCommonViewEditFormHandler)
 public:
  // A click on Button runs Execute. The file names are looked up in the
  // report folder when the report runs.
  TFHExecuteReportByTemplate(tCommonViewEditForm* Form, std::string TemplateName,
                             std::string ReportName, TControl* Button);
  // Missing files raise EError _SReportFilesMissing (the missing names
  // joined by ", "); then kEvBeforeReportByTemplate, the report over a
  // dataset opened on the card's record, kEvAfterReportByTemplate.
  virtual void Execute();

  TControl* Button() const { return button_; }

 private:
  void hnd_Click(TComEvent& Event);
  std::string templateName_;
  std::string reportName_;
  TControl* button_;
};
