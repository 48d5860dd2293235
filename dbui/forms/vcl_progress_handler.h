// Progress handlers for the windows of database operations: the base one
// binds a form's text, bar and cancel button to whichever progress it is
// given (SetProgress moves it), the compression one also shows the byte
// totals of an archive being written.
#pragma once

#include <cstdint>
#include <string_view>

#include "dbui/backup/db_archiver.h"
#include "uiframework/forms/shell/progress_handler.h"

class TLabel;
class TStaticText;
class TButton;

class TVCLBaseProgressHandler : public tVCLProgressHandler {
  KALO_CLASS(TVCLBaseProgressHandler, tVCLProgressHandler)
 public:
  // Standard progress parameters with the form's caption; no progress yet.
  TVCLBaseProgressHandler(TCustomForm* Form, TControl* StaticText, TProgressBar* ProgressBar,
                          TControl* CancelButton);
  ~TVCLBaseProgressHandler() override;

  // Leaves the old progress and follows Progress (nil: none).
  virtual void SetProgress(tProgress* Progress);
  // Removes every handler InstallEventHandlers put on the progress, and the
  // one that closes the display when it is freed.
  virtual void RemoveEventHandlers();
};

class TVCLCompressionProgressHandler : public TVCLBaseProgressHandler {
  KALO_CLASS(TVCLCompressionProgressHandler, TVCLBaseProgressHandler)
 public:
  TVCLCompressionProgressHandler(TCustomForm* Form, TControl* StaticText, TProgressBar* ProgressBar,
                                 TControl* CancelButton, TControl* ProcessedBytes,
                                 TControl* CompressedBytes, TControl* CompressionRatio);
  // Leaves the progress, which may outlive a closed window.
  ~TVCLCompressionProgressHandler() override;

  void InstallEventHandlers() override;
  void RemoveEventHandlers() override;
  // Shows the totals when either differs from those shown; the ratio only
  // for a processed count above zero.
  void hnd_CompressionTotals(TComEvent& event);

 private:
  TControl* processed_;
  TControl* compressed_;
  TControl* ratio_;
  uint64_t shownOriginal_ = 0;
  uint64_t shownCompressed_ = 0;
};
