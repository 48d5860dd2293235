// The entry dialog of the project configuration record: a stored layout
// (pages and frames bound to "EXTERNAL.DataSource_Main", the record's data
// source) placed into a simple dialog, instead of the arranged frames of a
// plain record entry.
#pragma once

#include <string>

#include "uiframework/forms/input/enter_record.h"

// On the dialog form: this is the project configuration dialog (record
// choices made in it are told apart by it).
inline constexpr char kConfigDialogContext[] = "F391MWCGF";
// The name under which the layout finds the record's data source.
inline constexpr char kConfigDataSourceName[] = "DataSource_Main";

class TEnterConfigRecord : public TEnterRecordHandler {
  KALO_CLASS(TEnterConfigRecord, TEnterRecordHandler)
 protected:
  // Record is not owned. The last descendant's constructor ends with
  // Build(Caption), so that its prepare_Form runs.
  TEnterConfigRecord(TCustomConnection* Connection, std::string Layout, tIARecord* Record);
  // Loads Layout (a missing or damaged one raises the loader's error) into
  // a simple dialog with Caption, carrying kConfigDialogContext.
  void CreateForm(const std::string& Caption) override;

 private:
  std::string layout_;
};
