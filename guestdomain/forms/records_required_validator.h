// A record whose card lists linked records in a table browser (the
// addresses of a registration, say) is complete only when that list holds
// at least one record.
#pragma once

#include <string>

#include "uiframework/input/field_validator.h"

class TTableBrowser;

// Checks the browser's list when the record is validated (not while a new
// record is pre-posted: the linked records are added after it exists) and
// when the user leaves the browser's grid, where a failure is shown as a
// hint at the browser instead of stopping the user.
class TFVTableBrowserRecordsRequired : public TFieldValidator {
  KALO_CLASS(TFVTableBrowserRecordsRequired, TFieldValidator)
 public:
  // Browser must outlive the validator's use (both live as long as the
  // card).
  TFVTableBrowserRecordsRequired(TDataSetRecordController* Controller, TTableBrowser* Browser,
                                 std::string Message);
  // Raises EAbortValidation with the message when the check fails, first
  // focusing the grid when Focus is set.
  void DoValidateBrowser(bool Focus);

 protected:
  bool IsValidationNeededDuringPrepost() override { return false; }
  void DoValidateRecord(TDataSet* DataSet) override;
  // Whether the browser's table holds no record of the browser's current
  // request ("DesignerRequest"); Message gets the text to show then.
  virtual bool IsValidationFailed(std::string& Message);

  TTableBrowser* Browser() const { return FBrowser; }

 private:
  void hnd_GridExit(TComEvent& event);

  TTableBrowser* FBrowser;
  std::string FMessage;
};
