#include "lib/lib_unit.h"

#include "lib/components/links.h"
#include "lib/log/log_print.h"
#include "lib/progress/lib_utils.h"

void StartLib(bool createLog) {
  StartObjectLinker();
  StartLogPrint(createLog);
  StartLibUtils();
}

void StopLib() {
  StopLibUtils();
  StopLogPrint();
  StopObjectLinker();
}
