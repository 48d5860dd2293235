// The human-readable protocol of the CSV import, appended to
// "IMP_FROM_ORG.TXT" beside the protocol of the XML import: a header per
// run, then per file its accepted and refused lines (each list sorted) and
// the notes on the file, such as where it was moved.
#pragma once

#include <set>
#include <string>

#include "core/bus/sbase_class.h"
#include "platform/rtl/object.h"

class TLogWriter;

inline constexpr char _SPredRegCSVTitle[] = "Импорт регистраций в формате CSV";

class TPredRegCSVLogger : public TSBaseClass {
  KALO_CLASS(TPredRegCSVLogger, TSBaseClass)
 public:
  // Opens FileName for appending (creating it) and writes the run's header:
  // a blank line, the centred time stamp of now and the centred title.
  // Raises EOSError when the log cannot be written.
  explicit TPredRegCSVLogger(const std::string& FileName);
  ~TPredRegCSVLogger() override;

  // Starts the report of FileName (its full name): both lists and the
  // notes are cleared.
  void Start(const std::string& FileName);
  void AddSuccess(const std::string& Entry) { successes_.insert(Entry); }
  void AddError(const std::string& Entry) { errors_.insert(Entry); }
  void AddNote(const std::string& Note);
  // Appends the report of the current file. Raises EOSError on a write
  // error.
  void Write();

 private:
  Owned<TLogWriter> log_;
  std::multiset<std::string> successes_;
  std::multiset<std::string> errors_;
  std::string notes_;
  std::string fileName_;
};
