#include "app/python/kalo_python_utils.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/batch_tech_fields.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/requests/requests.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/python/script_db.h"
#include "dbui/python/script_db_parts.h"
#include "descriptions/python/py_engine.h"
#include "guestdomain/common/program_settings.h"
#include "guestdomain/scans/scans_downloader.h"
#include "guestdomain/scans/scans_packer.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_params.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/shell/script_modules.h"

namespace {

// A wrong argument list breaks the function's contract; it is raised with
// the function's prefix like every other failure, its text kept.
template <class... Out>
void ParseArguments(PyObject* args, const char* format, Out*... out) {
  if (PyArg_ParseTuple(args, format, out...)) return;
  PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
  PyErr_Fetch(&type, &value, &trace);
  std::string text = "неверные аргументы";
  if (PyObject* str = value != nullptr ? PyObject_Str(value) : nullptr) {
    if (const char* utf8 = PyUnicode_AsUTF8(str)) text = ScriptText(utf8);
    Py_DECREF(str);
  }
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(trace);
  PyErr_Clear();
  Contract(false, text);
}

TCustomConnection* Connection() {
  TCustomConnection* connection = GetDataBaseConnection();
  if (connection == nullptr) throw EError("Нет соединения с базой данных.");
  return connection;
}

// The selection of the stored request over Table with the period set, as a
// script table that owns its own copy.
PyObject* SelectForExport(const std::string& Table, const std::string& RequestId, int DateFrom,
                          int TimeFrom, int DateTo, int TimeTo) {
  TCustomConnection* connection = Connection();
  Owned<tRootReq> request(LoadRequestFromRes(connection, Table, RequestId));
  SetReqParam(request.get(), "ДатаС", DateFrom);
  SetReqParam(request.get(), "ДатаПо", DateTo);
  SetReqParam(request.get(), "ВремяС", TimeFrom);
  SetReqParam(request.get(), "ВремяПо", TimeTo);
  Owned<TDataSet> rows(SelectByRequest(connection, Table, request.get()));
  auto* table = dynamic_cast<TMeridDB_Table*>(rows.get());
  if (table == nullptr || table->Selection() == nullptr)
    throw EError(Format("Таблица %s не открыта.", Table.c_str()));
  return CreatePyTable(TableCopy(table->Selection()), true);
}

PyObject* SelectFromRegistryForExportPy(PyObject*, PyObject* args) {
  return Guarded("SelectFromRegistryForExport:", [&] {
    int type = 0, dateFrom = 0, timeFrom = 0, dateTo = 0, timeTo = 0;
    ParseArguments(args, "iiiii:SelectFromRegistryForExport", &type, &dateFrom, &timeFrom, &dateTo,
                   &timeTo);
    return SelectForExport("REGISTRY", RegistryExportRequestId(Connection(), type), dateFrom,
                           timeFrom, dateTo, timeTo);
  });
}

PyObject* SelectFromRegRFForExportPy(PyObject*, PyObject* args) {
  return Guarded("SelectFromRegRFForExport:", [&] {
    int dateFrom = 0, timeFrom = 0, dateTo = 0, timeTo = 0;
    ParseArguments(args, "iiii:SelectFromRegRFForExport", &dateFrom, &timeFrom, &dateTo, &timeTo);
    return SelectForExport("REG_RF", kExportRussianRegistrationsRequest, dateFrom, timeFrom, dateTo,
                           timeTo);
  });
}

PyObject* SetRegistryNotificationNumberPy(PyObject*, PyObject* args) {
  return Guarded("SetRegistryNotificationNumber:", [&]() -> PyObject* {
    int code = 0;
    const char* number = nullptr;
    ParseArguments(args, "is:SetRegistryNotificationNumber", &code, &number);
    const std::string text = ScriptText(number);
    Owned<TDataSet> rows(
        SelectByReqStr(Connection(), "REGISTRY", GetSelectStr("КодРегистр", slEqual, code)));
    auto* table = dynamic_cast<TMeridDB_Table*>(rows.get());
    if (table == nullptr || table->Selection() == nullptr)
      throw EError("Таблица REGISTRY не открыта.");
    tBatchModifyPtr batch = CreateBatchModify(table->Selection());
    // The number is the state system's, not a change by the user: the change
    // date and time and the responsible user stay as they were.
    thBatch_TechFields* tech = thBatch_TechFields::GetSelf(batch.get());
    tech->SetFieldsToSet(tech->FieldsToSet() & ~(kTechChange | kTechResponsible));
    new TBMHSetRegistryNotificationNumber(batch.get(), text);
    batch->ModifyRecords(nullptr);
    Py_RETURN_NONE;
  });
}

// A new Python text from 1251 text.
PyObject* PyText(const std::string& text) {
  const std::string utf8 = os::Cp1251ToUtf8(text);
  PyObject* object = PyUnicode_FromStringAndSize(utf8.data(), static_cast<Py_ssize_t>(utf8.size()));
  if (object == nullptr) pyRaiseError();
  return object;
}

PyObject* GetRegistryScansFromDataBasePy(PyObject*, PyObject* args) {
  return Guarded("GetRegistryScansFromDataBase:", [&]() -> PyObject* {
    PyObject* progress = nullptr;
    const char* prefix = nullptr;
    int code = 0, docType = 0;
    const char* folder = nullptr;
    ParseArguments(args, "Osiis:GetRegistryScansFromDataBase", &progress, &prefix, &code, &docType,
                   &folder);
    const TRegistryScans scans =
        GetRegistryScans(Connection(), GetProgressInstance(progress), ScriptText(prefix), code,
                         docType, ScriptText(folder));
    PyObject* list = PyList_New(0);
    if (list == nullptr) pyRaiseError();
    PyObject* result = nullptr;
    try {
      for (const auto& [name, mime] : scans.Files) {
        PyObject* pair = Py_BuildValue("(NN)", PyText(name), PyText(mime));
        if (pair == nullptr || PyList_Append(list, pair) != 0) {
          Py_XDECREF(pair);
          pyRaiseError();
        }
        Py_DECREF(pair);
      }
      result = Py_BuildValue("(ON)", list, PyText(scans.Error));
      if (result == nullptr) pyRaiseError();
    } catch (...) {
      Py_DECREF(list);
      throw;
    }
    Py_DECREF(list);
    return result;
  });
}

PyMethodDef kFunctions[] = {
    {"SelectFromRegistryForExport", SelectFromRegistryForExportPy, METH_VARARGS,
     "SelectFromRegistryForExport(AExportType, ADateFrom, ATimeFrom, ADateTo, ATimeTo) --> Table"},
    {"SetRegistryNotificationNumber", SetRegistryNotificationNumberPy, METH_VARARGS,
     "SetRegistryNotificationNumber(ARegistryCode, ANotificationNumber) --> None"},
    {"SelectFromRegRFForExport", SelectFromRegRFForExportPy, METH_VARARGS,
     "SelectFromRegRFForExport(ADateFrom, ATimeFrom, ADateTo, ATimeTo) --> Table"},
    {"GetRegistryScansFromDataBase", GetRegistryScansFromDataBasePy, METH_VARARGS,
     "GetRegistryScansFromDataBase(AProgress, AProgressTextPrefix, ARegistryCode, ADocTypeCode, "
     "ATempDirectory) --> tuple"},
    {nullptr, nullptr, 0, nullptr}};

void BuildKaloPythonUtils(PyObject* Module) {
  if (PyModule_AddFunctions(Module, kFunctions) != 0) pyRaiseError();
}

}  // namespace

TSPyKaloPytonUtilsRegistration::TSPyKaloPytonUtilsRegistration()
    : TSPyBuiltModule("KaloPythonUtils", &BuildKaloPythonUtils) {}

void RegisterKaloPythonUtils() {
  static const bool registered = [] {
    AddRegisteredPyModule(new TSPyKaloPytonUtilsRegistration());
    return true;
  }();
  (void)registered;
}

namespace {
[[maybe_unused]] const bool kRegisteredAtLoad = (RegisterKaloPythonUtils(), true);
}  // namespace

std::string RegistryExportRequestId(TCustomConnection* Connection, int32_t ExportType) {
  switch (ExportType) {
    case 2:
      return kExportRegistrationsRequest;
    case 3:
      return GetProgramSettings(Connection).DefaultImportMode == 2 ? kExportDeparturesMode2Request
                                                                   : kExportDeparturesRequest;
    case 5:
      return kExportCorrectionsRequest;
    default:
      throw EError(Format("DoSelectFromRegistryForExport(%d).GetReqId: неизвестный тип выгрузки.",
                          ExportType));
  }
}

// Records hold their texts in the engine's OEM code page.
TRegistryScans GetRegistryScans(TCustomConnection* Connection, tProgress* Progress,
                                const std::string& ProgressTextPrefix, int32_t RegistryCode,
                                int32_t DocTypeCode, const std::string& Folder) {
  // The pages the state system accepts merged, their file's budget, and the
  // budget of each further scan.
  constexpr int32_t kMaxPages = 10;
  constexpr int64_t kMaxMergedSize = 700000;
  constexpr int64_t kMaxFurtherScanSize = 128000;
  const std::string prefix = Format("scan_%d_%d_", RegistryCode, DocTypeCode);
  TRegistryScans result;
  Owned<TScannedImagesDownloader> downloader = MakeOwned<TScannedImagesDownloader>(
      Progress, ProgressTextPrefix, Folder, prefix + "dl_", Connection);
  const bool found =
      downloader->DownloadAll("REG_FILE", GetSelectStr("КодРегистр", slEqual, RegistryCode) +
                                              GetSelectStr("КодВидДок", slEqual, DocTypeCode));
  if (!downloader->Errors.empty()) {
    result.Error = downloader->Errors;
    return result;
  }
  if (!found || downloader->Files.empty()) return result;
  Owned<TScannedImagesPacker> packer =
      MakeOwned<TScannedImagesPacker>(Progress, ProgressTextPrefix, Folder, prefix + "pk_",
                                      kMaxMergedSize, kMaxFurtherScanSize, kMaxPages);
  for (const Owned<TScannedImageTempFile>& file : downloader->Files) packer->AddScan(*file);
  packer->Execute();
  if (!packer->Errors.empty()) {
    result.Error = packer->Errors;
    return result;
  }
  for (const Owned<TScannedImageTempFile>& file : packer->Files)
    result.Files.emplace_back(file->FileName, GetMIMETypeByFileFormat(file->Format));
  return result;
}

TBMHSetRegistryNotificationNumber::TBMHSetRegistryNotificationNumber(tBatchModify* Batch,
                                                                     std::string NotificationNumber)
    : batch_(Batch), number_(os::AnsiToOem(NotificationNumber)) {
  InstallEventHandler(batch_, kEvBatchRecordChanged,
                      TComEventHandler::Bind<&TBMHSetRegistryNotificationNumber::hnd_Record>(this));
  InstallEventHandler(
      batch_, kEvBeforeFree,
      TComEventHandler::Bind<&TBMHSetRegistryNotificationNumber::hnd_BatchFree>(this));
}

TBMHSetRegistryNotificationNumber::~TBMHSetRegistryNotificationNumber() {
  RemoveEventHandler(batch_, kEvBatchRecordChanged,
                     TComEventHandler::Bind<&TBMHSetRegistryNotificationNumber::hnd_Record>(this));
  RemoveEventHandler(
      batch_, kEvBeforeFree,
      TComEventHandler::Bind<&TBMHSetRegistryNotificationNumber::hnd_BatchFree>(this));
}

void TBMHSetRegistryNotificationNumber::hnd_Record(TComEvent& Event) {
  // Before the rest of the chain, so that the control sum the technical
  // fields' handler computes covers the number.
  auto* data = static_cast<tEvent_BatchRecord*>(Event.Data);
  data->Record->SetAsString("N уведомл", number_);
  data->Status = BatchModify_Modify;
  PassEvent(Event);
}

void TBMHSetRegistryNotificationNumber::hnd_BatchFree(TComEvent&) { FreeObject(this); }
