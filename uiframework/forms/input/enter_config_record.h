// The entry dialog of the project configuration record: a stored layout
// (pages and frames bound to "EXTERNAL.DataSource_Main", the record's data
// source) placed into a simple dialog, instead of the arranged frames of a
// plain record entry.
#pragma once

#include <string>

#include "uiframework/forms/input/enter_record.h"

class TComboBox;
class TField;

// On the dialog form: this is the project configuration dialog (record
// choices made in it are told apart by it).
inline constexpr char kConfigDialogContext[] = "F391MWCGF";
// The name under which the layout finds the record's data source.
inline constexpr char kConfigDataSourceName[] = "DataSource_Main";

// The font size stored as "РазмШрифта" for a dialog font of FontSize:
// brought to 96 pixels per inch, then, on a screen narrower than 1280
// pixels, scaled by 1280 over its width.
int32_t ConfigFontSize(int32_t FontSize, int32_t PixelsPerInch, int32_t ScreenWidth);

class TEnterConfigRecord : public TEnterRecordHandler {
  KALO_CLASS(TEnterConfigRecord, TEnterRecordHandler)
 protected:
  // Record is not owned. The last descendant's constructor ends with
  // Build(Caption), so that its prepare_Form runs.
  TEnterConfigRecord(TCustomConnection* Connection, std::string Layout, tIARecord* Record);
  // Loads Layout (a missing or damaged one raises the loader's error) into
  // a simple dialog with Caption, carrying kConfigDialogContext, whose OK
  // button reads "Сохранить". A "FontButton" of the layout stores the
  // dialog's font size into "РазмШрифта"; once the record posts, the
  // configuration is written into the project's network configuration file.
  void CreateForm(const std::string& Caption) override;
  // A "ScannerName" combo box anywhere on the form (the layout's, or a frame
  // a descendant's CreateForm added) lists the attached scanners, shows the
  // record's "ИмяСканера" and writes its text into that field (when the
  // record has it) as it changes. Descendants call it first.
  void prepare_Form() override;

 private:
  void hnd_FontButtonClick(TComEvent& Event);
  void hnd_ScannerChange(TComEvent& Event);
  void hnd_AfterPost(TComEvent& Event);

  std::string layout_;
  TComboBox* scannerBox_ = nullptr;  // the layout's, or nil
  TField* scannerField_ = nullptr;   // the record's, or nil
};
