#include "uiframework/reports/report_by_template.h"

#include <memory>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "core/sys/trusted_code.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "uiframework/reports/pdf_template.h"
#include "uiframework/reports/rtf_template.h"
#include "uiframework/reports/workbook_documents.h"
#include "uiframework/reports/xls_template.h"
#include "uiframework/shell/temp_file_deleter.h"

namespace {

// The extension of the file name (dot included), as written.
std::string ExtensionOf(const std::string& Path) {
  const std::string name = ExtractFileName(Path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string WithoutExtension(const std::string& Name) {
  const size_t dot = Name.rfind('.');
  return dot == std::string::npos ? Name : Name.substr(0, dot);
}

std::string CreateTempResultFileName(const std::string& PrintStream, const std::string& Ext) {
  return AddBackSlash(GetLocalDir("TEMP")) + WithoutExtension(ExtractFileName(PrintStream)) +
         FormatDateTime("_yyyymmddhhnnss", Now()) + Ext;
}

}  // namespace

TRWFByTemplateExecutor::TRWFByTemplateExecutor() {
  InstallEventHandler(this, kEvRwfRun,
                      TComEventHandler::Bind<&TRWFByTemplateExecutor::hnd_BuildReportResult>(this));
}

void TRWFByTemplateExecutor::Validate() const {
  TRWFExecutor::Validate();
  if (TemplatePath.empty()) throw ELog(EError(_SNoTemplateFile), 1);
  CheckFileExists(TemplatePath);
}

void TRWFByTemplateExecutor::FillRWFResultParams(TRWFExecutorResultParams* Params) {
  TRWFExecutor::FillRWFResultParams(Params);
  static_cast<TRWFByTemplateExecutorResultParams*>(Params)->TemplateExt = ExtensionOf(TemplatePath);
}

void TRWFByTemplateExecutor::hnd_BuildReportResult(TComEvent& event) {
  PassEvent(event);
  if (!Cancelled) ResultPath = DoCreateReportByTemplate(ResultFile, TemplatePath);
}

std::string DoCreateReportByTemplate(const std::string& PrintStream, const std::string& Template) {
  std::string ext = os::UpperCase1251(ExtensionOf(Template));
  if (ext != ".PDF" && ext != ".XLS") ext = ".RTF";
  std::string result = CreateTempResultFileName(PrintStream, ext);
  try {
    if (ext == ".PDF") {
      CreatePDFByTemplate(PrintStream, Template, result, true);
    } else if (ext == ".XLS") {
      CreateXLSByTemplate(PrintStream, Template, result, true);
      // Any "PDF" in the path asks for a PDF, a folder named so included.
      if (os::UpperCase1251(Template).find("PDF") != std::string::npos) {
        const std::string pdf = WithoutExtension(result) + ".PDF";
        ConvertXSLToPDF(result, pdf, false, true);
        AddTempFileToDeleteOnExit(result);
        result = pdf;
      }
    } else {
      CreateRTFByTemplate(PrintStream, Template, result);
    }
  } catch (...) {
    AddTempFileToDeleteOnExit(result);
    throw;
  }
  AddTempFileToDeleteOnExit(result);
  if (!SFileExistsE(result)) throw ELog(EError(Format(_SNoReportResult, result.c_str())), 1);
  return result;
}

bool ExecuteRWFReportByTemplate(TCustomConnection* Connection, TObject* Object, TObject* Dataset,
                                const std::string& Report, const std::string& TemplateName) {
  CheckFileExists(Report);
  CheckTrustedCodeFile(Report);
  // A template can carry code of its own (macros) for the office helper.
  if (const std::string tpl = AddBackSlash(ExtractFilePath(Report)) + TemplateName;
      SFileExistsE(tpl))
    CheckTrustedCodeFile(tpl);
  TFileStream stream(Report, fmOpenRead | fmShareDenyWrite);
  return ExecuteRWFReportByTemplate(Connection, Object, Dataset, Report, ExtractFilePath(Report),
                                    TemplateName, &stream);
}

bool ExecuteRWFReportByTemplate(TCustomConnection* Connection, TObject*, TObject* Dataset,
                                const std::string& Name, const std::string& TemplateFolder,
                                const std::string& TemplateName, TStream* Stream) {
  Owned<TRWFByTemplateExecutor> executor = MakeOwned<TRWFByTemplateExecutor>();
  executor->Connection = Connection;
  executor->Dataset = Dataset;
  executor->ReportName = Name;
  executor->ReportStream = Stream;
  executor->TemplatePath = AddBackSlash(TemplateFolder) + TemplateName;
  executor->Execute();
  const bool show = executor->GetNeedShowResult();
  if (show) ShowReportResult(executor->ResultPath, executor->GraphicPreview, nullptr);
  return show;
}

void ShowReportResultByTemplate(const std::string& PrintStream, const std::string& Template,
                                bool GraphicPreview) {
  ShowReportResult(DoCreateReportByTemplate(PrintStream, Template), GraphicPreview, nullptr);
}
