#include "lib/lib_unit.h"

#include "lib/components/links.h"
#include "lib/log/log_print.h"

void StartLib(bool createLog) {
  StartObjectLinker();
  StartLogPrint(createLog);
}

void StopLib() {
  StopLogPrint();
  StopObjectLinker();
}
