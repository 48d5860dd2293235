/*
 * Runs a report from a name or stream, from the checks before it to the display of its result.
 * Execute opens the report into an executor, lets listeners veto it, asks for parameters and sends
 * the run as an event that carries hnd_Run as its handler. hnd_Run writes the text into a file in
 * the OUT folder and leaves ResultFile, Produced, Cancelled and RecordCount in the object.
 * FillRWFResultParams copies the outcome for the listeners of the executed event, and
 * ExecuteRWFReport reads the same fields to decide on display.
 */
#include "uiframework/reports/rwf_executor.h"

#include <algorithm>
#include <memory>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "core/sys/trusted_code.h"
#include "dblayer/requests/mdbapi.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/process.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/reports/report_open.h"
#include "uiframework/reports/rwf_events.h"
#include "uiframework/reports/rwf_exec.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/enter_user_param.h"
#include "uiframework/shell/shell_utils.h"

// While this is null, ShowReportResult opens the file itself; once set, the procedure takes over
// every result, ".RPT" files included.
TShowReportResultProc ShowReportResultProc = nullptr;

namespace {

// The name without folder and extension, with ".RPT".
std::string ResultNameOf(const std::string& Name) {
  std::string base = ExtractFileName(Name);
  // Only the last extension goes: "sales.2.rwf" gives "sales.2.RPT", and a name without a dot just
  // gains ".RPT".
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.resize(dot);
  return base + ".RPT";
}

// Follows the run's items of one node and keeps how many records they read.
class TRecordCounter : public TSBaseClass {
  KALO_CLASS(TRecordCounter, TSBaseClass)
 public:
  TRecordCounter(tRWFExec* Exec, const tFDItem* Node) : node_(Node) {
    // Items are made during the run, so the counter has to exist before ExecuteOnce; it then hooks
    // the scan event of each item made for its node.
    InstallEventHandler(Exec, kEvItemMade,
                        TComEventHandler::Bind<&TRecordCounter::hnd_ItemMade>(this));
  }
  int64_t Count = 0;

 private:
  void hnd_ItemMade(TComEvent& event) {
    tFDItemDS* item = static_cast<tEvent_ItemMade*>(event.Data)->Item;
    if (item->Node == node_)
      InstallEventHandler(item, kEvItemScan,
                          TComEventHandler::Bind<&TRecordCounter::hnd_Scan>(this));
  }
  // Counts once the provider has answered.
  void hnd_Scan(TComEvent& event) {
    // NoRecord holds the answer only after the event has been passed on. With RunNumber 4, a
    // record read gives 5 and an ended set gives 4. The maximum is kept because numbering restarts
    // whenever the set is built again.
    PassEvent(event);
    auto* data = static_cast<tEvent_ItemScan*>(event.Data);
    Count = std::max(Count, data->Item->RunNumber + (data->NoRecord == 0 ? 1 : 0));
  }
  const tFDItem* node_;
};

// Counters for the nodes just below the root that take the caller's
// dataset (nfExtUse, a path of one step, its table).
std::vector<Owned<TRecordCounter>> CountersFor(tRWFExec* Exec, TObject* Dataset) {
  std::vector<Owned<TRecordCounter>> counters;
  std::string table;
  if (Dataset == nullptr || !TryGetTableName(Dataset, table) || table.empty()) return counters;
  tFDCollection* nodes = Exec->Report()->Nodes();
  for (int i = 1; i < nodes->Count(); ++i) {
    tFDItem* node = nodes->Item(i);
    if (node->Chief == nodes->Item(0) && (node->Flags & nfExtUse) != 0 &&
        node->TransInfo != nullptr && node->TransInfo->Count() == 1 && node->Table() != nullptr &&
        SameText(mdbapi::GetName(node->Table()), table)) {
      // The handlers are bound to the counter's address, so each counter is a heap object that
      // stays put when the vector grows.
      counters.push_back(MakeOwned<TRecordCounter>(Exec, node));
    }
  }
  return counters;
}

}  // namespace

void TRWFExecutor::Validate() const {
  Contract(Connection != nullptr, "Не задано соединение с базой данных");
  Contract(!ReportName.empty() || ReportStream != nullptr, "Не задан отчет");
}

bool TRWFExecutor::EnterUserParams(tIARecord* Params) {
  TEvent_EnterUserParams data{Params, false};
  // Result starts as false, so a handler that answers without setting it makes Execute stop as
  // cancelled.
  SendEventEx(this, kEvEnterUserParams, &data,
              ProcToEventHandler(this, [](void* self, TComEvent& event) {
                auto* d = static_cast<TEvent_EnterUserParams*>(event.Data);
                d->Result = EnterUserParam(static_cast<TRWFExecutor*>(self)->Connection, d->Params);
              }));
  return data.Result;
}

void TRWFExecutor::Execute() {
  Validate();
  // The report's formulas and common code are the users' code.
  TUserCodeRun userCode;
  GraphicPreview = false;
  ResultFile.clear();
  UserParams = nullptr;
  Cancelled = Produced = false;
  RecordCount = 0;
  std::unique_ptr<tRWFExec, void (*)(tRWFExec*)> exec(CreateDataBaseRwfExec(Connection),
                                                      [](tRWFExec* e) { FreeObject(e); });
  if (exec == nullptr) exec.reset(new tRWFExec());
  exec->Connection = Connection;
  // A report read from its file runs its code: only from a trusted place.
  if (ReportStream == nullptr) CheckTrustedCodeFile(ReportName);
  // The executor owns the report from here on, so everything taken from the report below is valid
  // only as long as exec lives.
  exec->SetReport(OpenRWF(Connection, ReportName, ReportStream), true);
  // Sent even when Dataset is null, so listeners must allow for that. Result starts as true:
  // without an objection the run goes on.
  TEvent_RwfDataset check{Dataset, this, true};
  SendEvent(GetAppEventList(), kEvCheckOpenedRwf, &check);
  if (!check.Result) {
    // Leaving here or after the parameter entry keeps ResultFile empty and sends no executed
    // event.
    Cancelled = true;
    return;
  }
  GraphicPreview = (exec->Report()->Flags & efGraphicPreview) != 0;
  tIARecord* params = exec->Report()->Nodes()->ParamRec();
  if (!EnterUserParams(params)) {
    Cancelled = true;
    return;
  }
  UserParams = params;
  if (Dataset != nullptr) {
    TEvent_RwfDataset use{Dataset, this, true};
    SendEvent(GetAppEventList(), kEvUseExtRwfParam, &use);
  }
  StartTime = Now();
  SendEventEx(this, kEvRwfRun, exec.get(), TComEventHandler::Bind<&TRWFExecutor::hnd_Run>(this));
  EndTime = Now();
  SendReportExecuted();
  // Cleared only after the executed event, whose listeners still read the parameters; the record
  // goes away with exec on return.
  UserParams = nullptr;
}

void TRWFExecutor::hnd_Run(TComEvent& event) {
  auto* exec = static_cast<tRWFExec*>(event.Data);
  ResultFile = AddBackSlash(GetLocalDir("OUT")) + ResultNameOf(ReportName);
  // Without FileOverridge an existing result is kept and the new text is appended to it.
  const bool create = FileOverridge || !SFileExistsE(ResultFile);
  TFileStream out(ResultFile, create ? fmCreate : fmOpenWrite | fmShareDenyWrite);
  // The old size tells new output from old: appending nothing to a 1000-byte file leaves 1000 >
  // 1000, so Produced is false.
  const int64_t before = create ? 0 : out.GetSize();
  out.Seek(0, soEnd);
  exec->Output = &out;
  std::vector<Owned<TRecordCounter>> counters = CountersFor(exec, Dataset);
  try {
    exec->ExecuteOnce();
  } catch (const EAbort&) {
    Cancelled = true;
  }
  // The stream is local to this method, so the executor, which outlives it, must not keep the
  // pointer.
  exec->Output = nullptr;
  Produced = out.GetSize() > before;
  out.Close();
  // Several nodes may take the dataset; the first in node order that read a record gives the
  // count, and the counts are not summed.
  for (const Owned<TRecordCounter>& counter : counters) {
    if (counter->Count != 0) {
      RecordCount = counter->Count;
      break;
    }
  }
}

void TRWFExecutor::FillRWFResultParams(TRWFExecutorResultParams* Params) {
  Params->Executor = this;
  Params->StartTime = StartTime;
  Params->EndTime = EndTime;
  Params->Connection = Connection;
  Params->GraphicPreview = GraphicPreview;
  Params->ResultFile = ResultFile;
  Params->UserParams = UserParams;
  Params->Cancelled = Cancelled;
  Params->NeedShowResult = GetNeedShowResult();
  Params->HasDataset = Dataset != nullptr;
  // Without a dataset DatasetTable is left as it was in Params.
  if (Dataset != nullptr) TryGetTableName(Dataset, Params->DatasetTable);
  Params->RecordCount = RecordCount;
}

void TRWFExecutor::SendReportExecuted() {
  std::unique_ptr<TRWFExecutorResultParams, void (*)(TRWFExecutorResultParams*)> params(
      CreateRWFResultParams(), [](TRWFExecutorResultParams* p) { FreeObject(p); });
  FillRWFResultParams(params.get());
  SendEvent(GetAppEventList(), kEvRwfExecuted, params.get());
}

bool ExecuteRWFReport(TCustomConnection* Connection, TObject* /*Object*/, TObject* Dataset,
                      const std::string& Name, TStream* Stream) {
  std::unique_ptr<TRWFExecutor, void (*)(TRWFExecutor*)> executor(
      new TRWFExecutor, [](TRWFExecutor* e) { FreeObject(e); });
  executor->Connection = Connection;
  executor->Dataset = Dataset;
  executor->ReportName = Name;
  executor->ReportStream = Stream;
  executor->Execute();
  // ResultFile is empty when Execute stopped before the run, so nothing is shown then.
  const bool show = executor->GetNeedShowResult() && !executor->ResultFile.empty();
  if (show) ShowReportResult(executor->ResultFile, executor->GraphicPreview, nullptr);
  return show;
}

void ShowReportResult(const std::string& FileName, bool GraphicPreview, TObject* Owner) {
  if (ShowReportResultProc != nullptr) {
    ShowReportResultProc(FileName, GraphicPreview, Owner);
    return;
  }
  std::string ext = FileName.substr(FileName.rfind('.') + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return std::tolower(c); });
  // With no display procedure set, a text result is left unopened without an error; other types go
  // to the system's handler for documents.
  if (ext == "rpt") return;
  if (os::OpenDocument(FileName) != 0) throw EError(Format(_SCannotShowResult, ext.c_str()));
}
