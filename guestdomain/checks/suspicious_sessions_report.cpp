/*
 * Runs a stored report over a chosen set of sessions. The schema decides which report resource is
 * used, the resource is copied into a memory stream, and the report executor receives that stream
 * together with a dataset limited to the given keys.
 */
#include "guestdomain/checks/suspicious_sessions_report.h"

#include <string>

#include "core/exceptions/exceptions.h"
#include "core/sys/resources.h"
#include "platform/classes/dataset.h"
#include "platform/classes/memory_stream.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/reports/rwf_executor.h"

namespace {

bool SchemaHasStations(TCustomConnection* Connection) {
  ComPtr<ITableSpec> table;
  return GetIConnection(Connection)->GetDBSchemaSpec()->TryGetTableSpecByName("STATIONS", table);
}

// The sessions of Keys, selected by a condition built from the numbers.
TDataSet* SelectSessions(TCustomConnection* Connection, const std::set<int32_t>& Keys) {
  // An empty set gives no condition to select by, so an emptied table stands in for the result. It
  // is a raw pointer until returned, hence the release on failure; the caller owns the result.
  if (Keys.empty()) {
    TDataSet* none = CreateTable(Connection, "SEANS");
    try {
      MakeEmpty(none);
    } catch (...) {
      FreeObject(none);
      throw;
    }
    return none;
  }
  std::string keys;
  // One equality per key, joined by "or" below: keys 3 and 7 select the rows whose "КодСеанса" is
  // 3 or 7.
  for (int32_t key : Keys) keys += GetSelectStr("КодСеанса", slEqual, key);
  return SelectByReqStr(Connection, "SEANS", GetListSelects(opOr, false, keys));
}

}  // namespace

void ShowSuspiciousSessions(TCustomConnection* Connection, const std::set<int32_t>& Keys) {
  const char* name =
      SchemaHasStations(Connection) ? kSessionsReportWithStations : kSessionsReportWithoutStations;
  std::string report;
  if (!FindAnyModuleResource(RT_RCDATA, name, &report)) {
    throw EError(std::string("Не найден отчёт о сеансах ") + name + ".");
  }
  TMemoryStream stream;
  stream.Write(report.data(), static_cast<int32_t>(report.size()));
  // Writing leaves the position at the end, so the stream is rewound for the executor to read the
  // report from its start.
  stream.Seek(0, soBeginning);
  Owned<TDataSet> sessions(SelectSessions(Connection, Keys));
  ExecuteRWFReport(Connection, nullptr, sessions.get(), kSuspiciousSessionsReportName, &stream);
}
