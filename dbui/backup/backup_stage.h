// The progress of one stage of a backup or restore: a fixed status line
// (the stage's title) in front of every text, and the stage's ratio. At the
// end of the stage the status line goes, the text is cleared and the ratio
// display ends. Everything is skipped without a progress object; a cancel
// confirmed by the user raises EAbort from the progress.
#pragma once

#include <cstdint>
#include <string>

class tProgress;

class tBackupStage {
 public:
  tBackupStage(tProgress* Progress, std::string Title);
  ~tBackupStage();
  tBackupStage(const tBackupStage&) = delete;
  tBackupStage& operator=(const tBackupStage&) = delete;

  // The title and `Text` at once.
  void Text(const std::string& Text);
  // The title and `Text`, at most a few times a second.
  void CachedText(const std::string& Text);
  // Done / Total of the stage (nothing for Total 0).
  void Ratio(int64_t Done, int64_t Total);
  // Lets the display run; raises EAbort on a cancel.
  void Update();

 private:
  tProgress* progress_;
  std::string title_;
};
