// Running a report file for the rest of the system: `ExecuteRWFReport`
// opens the report, lets the user enter its parameters, runs it into a
// ".RPT" file in the user's "OUT" folder and shows that file.
// `TRWFExecutor` does the work; each step is an event others may answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"

class TCustomConnection;
class TStream;
class tIARecord;
class tRWFExec;

// On the executor: the user enters the report's parameters. Unanswered: the
// registered user-parameter entry (uiframework/shell/enter_user_param.h).
inline constexpr std::string_view kEvEnterUserParams = "2KNVSVBH";
struct TEvent_EnterUserParams {
  tIARecord* Params = nullptr;
  bool Result = false;
};
class TRWFExecutor;
// Application event: may the opened report run (Result preset to true)?
inline constexpr std::string_view kEvCheckOpenedRwf = "F0FS4LARW";
// Application event: restrict the nodes marked nfExtUse to the dataset.
inline constexpr std::string_view kEvUseExtRwfParam = "IZ3Q22B1L";
struct TEvent_RwfDataset {
  TObject* Dataset = nullptr;
  TRWFExecutor* Executor = nullptr;
  bool Result = true;
};
// On the executor: the run itself (data: the run's executor); the default
// writes the result file and runs the report once.
inline constexpr std::string_view kEvRwfRun = "25ZOES4CT";
// Application event: a report was run (data: TRWFExecutorResultParams).
inline constexpr std::string_view kEvRwfExecuted = "D8N3ELRIM";

class TRWFExecutorResultParams : public TSBaseClass {
  KALO_CLASS(TRWFExecutorResultParams, TSBaseClass)
 public:
  TRWFExecutor* Executor = nullptr;
  double StartTime = 0, EndTime = 0;
  TCustomConnection* Connection = nullptr;
  bool GraphicPreview = false;
  std::string ResultFile;
  tIARecord* UserParams = nullptr;
  bool Cancelled = false;
  bool NeedShowResult = false;
  bool HasDataset = false;
  std::string DatasetTable;
  int64_t RecordCount = 0;
};

class TRWFExecutor : public TSBaseClass {
  KALO_CLASS(TRWFExecutor, TSBaseClass)
 public:
  TCustomConnection* Connection = nullptr;
  TObject* Dataset = nullptr;
  std::string ReportName;
  TStream* ReportStream = nullptr;

  // Validate, then open, ask, run (the cancel of the progress window ends
  // the run quietly) and send kEvRwfExecuted. Errors of the run reach the
  // caller.
  void Execute();
  // Contracts: a connection and a name or a stream.
  virtual void Validate() const;
  // True unless cancelled with nothing produced.
  virtual bool GetNeedShowResult() const { return !Cancelled || Produced; }
  bool EnterUserParams(tIARecord* Params);

  bool GraphicPreview = false;
  std::string ResultFile;
  // The parameters the user entered (the run's record; valid during the
  // executed event).
  tIARecord* UserParams = nullptr;
  bool Cancelled = false;
  bool Produced = false;
  int64_t RecordCount = 0;
  double StartTime = 0, EndTime = 0;

 protected:
  virtual TRWFExecutorResultParams* CreateRWFResultParams() { return new TRWFExecutorResultParams; }
  virtual void FillRWFResultParams(TRWFExecutorResultParams* Params);
  void SendReportExecuted();

 private:
  void hnd_Run(TComEvent& event);
};

// Runs the report Name (read from Stream when given, Name then only naming
// the result) and shows its result; true when there was a result to show.
// Object is accepted for the callers' sake and not used.
bool ExecuteRWFReport(TCustomConnection* Connection, TObject* Object, TObject* Dataset,
                      const std::string& Name, TStream* Stream);

// Shows a result file by its extension; the widgets library sets the hook.
// Without it a ".RPT" is not shown and other files open in their
// associated application.
using TShowReportResultProc = void (*)(const std::string& FileName, bool GraphicPreview,
                                       TObject* Owner);
extern TShowReportResultProc ShowReportResultProc;
void ShowReportResult(const std::string& FileName, bool GraphicPreview, TObject* Owner);
inline constexpr char _SCannotShowResult[] =
    "Не удалось открыть на просмотр результат выполнения данной формы. Проверьте "
    "работоспособность приложения, которое необходимо для просмотра файлов *.%s.";
