/*
 * Routes record entry from the procedural language to a framework form through a global function
 * pointer.
 */
#include "dbui/forms/proc_record_entry.h"

#include "dbui/proclang/proc_dialogs.h"
#include "uiframework/forms/input/enter_record.h"

namespace {

bool EnterModuleRecord(TCustomConnection* Connection, const std::string& Caption,
                       tIARecord* Record) {
  Owned<TEnterParamRecordHandler> handler(
      new TEnterParamRecordHandler(Connection, Caption, Record));
  return handler->ShowForm();
}

}  // namespace

void InstallProcRecordEntry(bool Install) {
  if (Install) {
    // Removal compares the pointer first, so an answer installed by someone else in the meantime
    // stays.
    ProcRecordEntryProc = &EnterModuleRecord;
  } else if (ProcRecordEntryProc == &EnterModuleRecord) {
    ProcRecordEntryProc = nullptr;
  }
}
