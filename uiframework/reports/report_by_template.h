// Reports by template: a report file whose print stream is poured into a
// template beside it (RTF or plain text, an XLS workbook or a PDF form) and
// the result, made in the local TEMP folder, shown. The template's
// extension picks the engine: ".PDF" and ".XLS" (any case) their own,
// anything else the RTF engine. An XLS template whose path holds "PDF"
// anywhere (folders included) is converted to PDF after filling.
#pragma once

#include <string>

#include "uiframework/reports/rwf_executor.h"

class TCustomConnection;
class TStream;

inline constexpr char _SNoTemplateFile[] = "Не указан файл шаблона";
inline constexpr char _SNoReportResult[] = "Не найден результат выполнения отчёта - \"%s\"";

class TRWFByTemplateExecutorResultParams : public TRWFExecutorResultParams {
  KALO_CLASS(TRWFByTemplateExecutorResultParams, TRWFExecutorResultParams)
 public:
  // The template's extension as written (dot included).
  std::string TemplateExt;
};

class TRWFByTemplateExecutor : public TRWFExecutor {
  KALO_CLASS(TRWFByTemplateExecutor, TRWFExecutor)
 public:
  TRWFByTemplateExecutor();
  // The template folder with a trailing delimiter and the template's name.
  std::string TemplatePath;
  // The result of a run that was not cancelled.
  std::string ResultPath;

  bool GetNeedShowResult() const override { return !Cancelled; }
  // The inherited checks; an empty TemplatePath raises EError
  // _SNoTemplateFile (logged), a missing template the file-not-found error.
  void Validate() const override;

 protected:
  TRWFExecutorResultParams* CreateRWFResultParams() override {
    return new TRWFByTemplateExecutorResultParams;
  }
  void FillRWFResultParams(TRWFExecutorResultParams* Params) override;

 private:
  // After the print stream is written: the result by template.
  void hnd_BuildReportResult(TComEvent& event);
};

// Runs the report file Report (which must exist) into the template
// TemplateName of its folder and shows the result; false when the run was
// cancelled. Object has no effect.
bool ExecuteRWFReportByTemplate(TCustomConnection* Connection, TObject* Object, TObject* Dataset,
                                const std::string& Report, const std::string& TemplateName);
// The same for a report read from Stream, Name naming the print stream.
bool ExecuteRWFReportByTemplate(TCustomConnection* Connection, TObject* Object, TObject* Dataset,
                                const std::string& Name, const std::string& TemplateFolder,
                                const std::string& TemplateName, TStream* Stream);
// The result of an existing print stream, shown.
void ShowReportResultByTemplate(const std::string& PrintStream, const std::string& Template,
                                bool GraphicPreview);
// Fills Template from PrintStream into a new result in the local TEMP
// folder ("<print stream name>_yyyymmddhhnnss.<EXT>"), queued for deletion
// at exit; raises EError _SNoReportResult (logged) when none was made.
std::string DoCreateReportByTemplate(const std::string& PrintStream, const std::string& Template);
