/*
 * Brings the library's units up in a fixed order and takes them down in reverse, so exception
 * reports stop while the log is still open.
 */
#include "lib/lib_unit.h"

#include "lib/components/links.h"
#include "lib/log/exception_report.h"
#include "lib/log/log_print.h"
#include "lib/log/unfreed_report.h"
#include "lib/progress/lib_utils.h"

void StartLib(bool createLog) {
  StartObjectLinker();
  StartLogPrint(createLog);
  StartUnfreedReport();
  StartLibUtils();
  StartExceptionReports();
}

void StopLib() {
  StopExceptionReports();
  StopLibUtils();
  StopUnfreedReport();
  StopLogPrint();
  StopObjectLinker();
}
