/*
 * Keeps the registered designer in one file-wide pointer, which SetDesignReportProc swaps and
 * DesignReport calls; null means that no designer is registered.
 */
#include "dbui/reportsupp/design_report.h"

namespace {

TDesignReportProc gDesigner = nullptr;

}  // namespace

TDesignReportProc SetDesignReportProc(TDesignReportProc Proc) {
  TDesignReportProc previous = gDesigner;
  gDesigner = Proc;
  return previous;
}

bool CanDesignReport() { return gDesigner != nullptr; }

bool DesignReport(TfrxReport* Report, TCustomConnection* Connection) {
  if (gDesigner == nullptr) return false;
  gDesigner(Report, Connection);
  return true;
}
