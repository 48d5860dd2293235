// Checkers of the export folders: files that an interrupted export or
// packaging left behind (".tmp" files, unsigned notifications) are moved into
// an error folder EXP_ERROR/<start time "yyyymmddhhnnss">/ of the exchange
// folder, keeping their path below the exchange folder (the station's own
// temporary folder: below the start directory), so that the next
// run starts clean and nothing is lost. Every move is written to the program
// log; the checker's own protocol (when a log file is given) gets one item
// that says what was found. An error folder that stays empty is removed when
// the checker is freed.
#pragma once

#include <memory>
#include <string>

#include "core/bus/sbase_class.h"
#include "guestdomain/common/log_writer.h"
#include "platform/rtl/date_time.h"

class TBaseDirectoriesChecker : public TSBaseClass {
  KALO_CLASS(TBaseDirectoriesChecker, TSBaseClass)
 public:
  // LogFileName may be empty (no protocol).
  TBaseDirectoriesChecker(const std::string& LogFileName, TDateTime StartTime);
  // Removes the error folder's empty folders (errors are logged, never
  // raised).
  ~TBaseDirectoriesChecker() override;

  // Moves what the checker looks for and writes the result to the protocol.
  void CheckDirectories();
  // FileName with RootDir, or else the start directory, replaced by ErrorDir
  // (letters folded).
  std::string PrepareDestFileName(const std::string& FileName) const;
  // Moves the file below ErrorDir; a failure is logged and clears
  // MoveSucceeded.
  void TryMoveFileToExpError(const std::string& FileName);
  // Every file of Folder (with its delimiter) whose name matches Mask, in
  // every sub-folder as well.
  void DoCheckDirectory(const std::string& Folder, const std::string& Mask);
  void RemoveUnusedErrorDirectories();
  void WriteResultToLog();

  const std::string& RootDir() const { return rootDir_; }
  const std::string& ErrorDir() const { return errorDir_; }
  bool FilesFound() const { return filesFound_; }
  bool MoveSucceeded() const { return moveSucceeded_; }
  TDateTime StartTime() const { return startTime_; }

 protected:
  virtual void DoCheckDirectories() = 0;

 private:
  // Removes Folder when it holds no file and each sub-folder could be
  // removed; true when it is gone.
  bool RemoveWhenEmpty(const std::string& Folder);

  std::string rootDir_;
  std::string errorDir_;
  bool filesFound_ = false;
  bool moveSucceeded_ = true;
  Owned<TLogWriter> log_;
  TDateTime startTime_;
};

// ".tmp" files of EXPORT, EXP_SAVE and EXP_OUT and every file of TEMP/EXP_TEMP.
class TTempDirectoriesChecker : public TBaseDirectoriesChecker {
  KALO_CLASS(TTempDirectoriesChecker, TBaseDirectoriesChecker)
 public:
  using TBaseDirectoriesChecker::TBaseDirectoriesChecker;

 protected:
  void DoCheckDirectories() override;
};

// Notifications (".xml") still in EXPORT.
class TExportDirectoriesChecker : public TBaseDirectoriesChecker {
  KALO_CLASS(TExportDirectoriesChecker, TBaseDirectoriesChecker)
 public:
  using TBaseDirectoriesChecker::TBaseDirectoriesChecker;

 protected:
  void DoCheckDirectories() override;
};
