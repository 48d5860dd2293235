// Opening a report by name or from a stream into its run-time model, and
// the checks of group totals that an opened report gets.
#pragma once

#include <string>

#include "uiframework/reports/report_model.h"

class TCustomConnection;
class TStream;

inline constexpr char _SReportNotMatchDB[] =
    "Отчет не соответствует структуре БД!\rОбратитесь к администратору.\r";

// The report file's stream by name: the application event "HW6NJ21MK";
// the default opens the file for reading with writing by others denied. A
// failure frees the stream and passes on. The caller owns the stream.
Owned<TStream> GetReadStreamByName(TCustomConnection* Connection, const std::string& Name);

// Reads a report from Stream, or without one from GetReadStreamByName(Name);
// FileName becomes Name. Nodes that no longer fit the database (nfInvalid,
// or a request marked invalid) are dropped and make the report
// mismatching; a first node bound to a table gets a new empty root above
// it; the page fields are made sure of; group totals are checked (notices
// to the report). Mismatch tells whether anything did not fit; a stream
// whose root is no report gives nil. Errors of reading and BuildReport pass
// on (the half-built report freed). The caller owns the result.
tFSCol* OpenRForm(TCustomConnection* Connection, const std::string& Name, TStream* Stream,
                  bool& Mismatch);
// OpenRForm, raising a logged EError _SReportNotMatchDB on a mismatch.
tFSCol* OpenRWF(TCustomConnection* Connection, const std::string& Name, TStream* Stream);

// A relative Name is taken from the folder of Report's file; any other
// name, or no report, stays as it is.
std::string SubRWFFileName(const tFSCol* Report, const std::string& Name);

// Group totals: 0 good, 1 the source node is not below the group node,
// 2 a request on the way names a field of a node of the way, 3 a node on
// the way is linked to its chief by a kind that totals cannot follow.
struct tGroupTotalCheck {
  int Code = 0;
  tFDItem* Node = nullptr;
  tFDItem* Upper = nullptr;
};
// Raises a logged EError when either node is missing.
tGroupTotalCheck GetGroupTotalNodesInfo(tFDItem* Group, tFDItem* Source);
// The name of a link kind as the request editors show it (1251).
std::string LinkKindDisplayName(RequestType Link);
// The text of a check (1251); empty for code 0.
std::string BadGroupTotalNodesMsg(const tGroupTotalCheck& Check);
