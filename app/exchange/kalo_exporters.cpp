#include "app/exchange/kalo_exporters.h"

#include <Python.h>

#include "app/exchange/export_file_digest.h"
#include "core/exceptions/exceptions.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/python/py_engine.h"
#include "guestdomain/common/log_writer.h"
#include "guestdomain/common/program_settings.h"
#include "guestdomain/forms/idle_desktop_loader.h"
#include "lib/progress/progress.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/fconfig.h"

const char* const kNoScansMessage =
    "Обнаружены регистрации, для которых отсутствуют сканы участвующих в них документов. Такие "
    "регистрации выгружены не будут. Сохраните сканы соответствующих документов и повторите "
    "выгрузку.\r\n\r\nСписок таких регистраций будет предоставлен после закрытия данного окна "
    "сообщения.\r\n\r\nВнимание! В соответствие с Постановлением Правительства РФ от 15.01.2007 г. "
    "N 9 для постановки иностранного гражданина на учёт по месту пребывания требуется "
    "предоставление копий документов, на основании которых выполнена регистрация. Нарушения "
    "наказываются штрафом до пятисот тысяч рублей.";

namespace {

int32_t IntResult(PyObject* value) { return pyObjectToVariant(value).ToInteger(); }

}  // namespace

// ---------------------------------------------------------------- hotel

THotelExporter::THotelExporter(TMeridDB_Connection* Connection, TDateTime StartDateTime,
                               tProgress* Progress)
    : TProtocoledExporterBase(Connection, StartDateTime, Progress),
      CommandText("ObjCount = Exp.ExportHotel()\r\nExportErrors = Exp.ExportErrors") {}

void THotelExporter::PrepareContext() {
  TProtocoledExporterBase::PrepareContext();
  for (const char* key : {"LoDate", "LoTime", "HiDate", "HiTime"}) SetParameterValue(key, 0);
}

void THotelExporter::DoExecute() {
  RemoveOldData();
  NextSendNumber();
  Context->ExecString(CommandText);
  if (IntResult(Result("ObjCount")) <= 0) return;
  const std::string archive =
      ExportDirName + Format("%s%s.zip", "hotel", GetStartExportDateTimeString().c_str());
  ComPtr<IDBTransaction> transaction = Transaction(Connection, {"PROTOCOL"});
  try {
    const int64_t size = CalcEndFile(archive);
    ProcessCreatedArchive(kHotelExportType, archive);
    AppendProtocol(kHotelExportType, SendNumber, size, TExportDates());
    transaction->Commit();
  } catch (...) {
    LogFailureOf("Откат протокола регистрации гостиницы", [&] { transaction->Rollback(); });
    throw;
  }
}

int32_t THotelExporter::GetImportModeByExportType(int32_t ExportType) {
  Contract(ExportType == kHotelExportType,
           Format("THotelExporter.GetImportModeByExportType(%d)", ExportType));
  return 1;
}

// ---------------------------------------------------------------- notifications

TKaloDataPreparedExporter::TKaloDataPreparedExporter(TMeridDB_Connection* Connection,
                                                     TDateTime StartDateTime, tProgress* Progress)
    : TPreparedExporterBase(Connection, StartDateTime, Progress) {
  CommandFormat =
      "ObjCount = Exp.%s(%s)\r\nExportedTable = Exp.ExportedTable\r\nErrCount = Exp.ErrorCount\r\n"
      "HasInvalidScans = Exp.HasInvalidScans\r\nExportErrors = Exp.ExportErrors";
  if (FConfigure != nullptr) {
    ExportMode = FConfigure->GetAsInteger("РежимВыгр");
    SendMode = FConfigure->GetAsInteger("РежимФормПос");
  }
}

int32_t TKaloDataPreparedExporter::GetImportModeByExportType(int32_t ExportType) {
  switch (ExportType) {
    case 2:
    case 3: {
      const int32_t mode = GetProgramSettings(Connection).DefaultImportMode;
      Contract(mode == 1 || mode == 2,
               Format("Недопустимый режим загрузки по умолчанию: %d.", mode));
      return mode;
    }
    case 5:
    case 6:
      return 1;
    default:
      Contract(false,
               Format("TKaloDataPreparedExporter.GetImportModeByExportType(%d)", ExportType));
      return 0;
  }
}

std::vector<std::string> TKaloDataPreparedExporter::GetUsedTables(
    const TExportTerritoryDBConst& DBConst) {
  return {DBConst.PreparedTable, DBConst.ExportErrorTable, "PRJ_PROT"};
}

int32_t TKaloDataPreparedExporter::ExportOneType(const std::string& Command, int32_t ExportType,
                                                 const TExportTerritoryDBConst& DBConst) {
  if (Progress != nullptr) Progress->SetText("Экспорт в ППО «Территория»");
  NextSendNumber();
  Context->ExecString(Command);
  PyObject* table = Result("ExportedTable");
  PyObject* errors = Result("ExportErrors");
  const int32_t exported = IntResult(Result("ObjCount"));
  const int32_t failed = IntResult(Result("ErrCount"));
  LockExportedRecords(table, errors, ExportType, Params.Dates, DBConst);
  // Only the foreign guests' registrations need scans of their documents.
  if (ExportType == 2) {
    const int truth = PyObject_IsTrue(Result("HasInvalidScans"));
    if (truth < 0) pyRaiseError();
    HasInvalidScans = truth == 1;
  }
  return exported + failed;
}

int32_t TKaloDataPreparedExporter::StartExecute() {
  HasInvalidScans = false;
  const int32_t total = TPreparedExporterBase::StartExecute();
  if (HasInvalidScans) {
    auto* loader = new TIdleDesktopLoader(Connection, kNoScansDesktop, "");
    loader->Message = kNoScansMessage;
  }
  return total;
}

void TKaloDataPreparedExporter::UpdateHash(const std::string& FileName) {
  UpdateExportFileDigest(FileName);
}
