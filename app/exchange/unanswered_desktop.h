// The check after login for registrations that wait for the state system:
// a saved desktop lists them, each of its table browsers limited by its
// administrator's request; when any of those requests finds records the
// user is warned and the desktop opens.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/bus/sbase_class.h"
#include "core/exceptions/exceptions.h"

class TCustomConnection;
class TStream;

// The desktop of waiting registrations, in the desktop storage folder.
inline constexpr char kUnansweredDesktopFile[] = "EXP_SR_O.wds";
extern const char* const kUnansweredRegistrationsMessage;

class EOpenDesktopByConditionError : public ESException {
  KALO_EXCEPTION(EOpenDesktopByConditionError, ESException)
 public:
  using ESException::ESException;
};

class TOpenDesktopByCondition : public TSBaseClass {
  KALO_CLASS(TOpenDesktopByCondition, TSBaseClass)
 public:
  // Opens FileName (a full path) for reading, denying others to write it;
  // raises EFOpenError when it cannot. The connection must outlive this.
  TOpenDesktopByCondition(TCustomConnection* Connection, const std::vector<std::string>& Tables,
                          const std::string& Message, const std::string& FileName);
  ~TOpenDesktopByCondition() override;

  // Reads the desktop and runs, for each of the tables, the "AdminRequest"
  // of the one table browser over it. When one of them finds records:
  // shows Message as a warning and loads the desktop into a new desktop
  // (which takes the file over). Raises EOpenDesktopByConditionError when
  // a table has no such browser, or more than one; the desktop file's own
  // errors (EDOMParseError, EObjectXML) and those of the requests pass on.
  void OpenIfNeeded();

  // Per table in the order given: 0 not met yet, 1 met and its request is
  // empty, 2 met and its request finds records.
  const std::vector<std::pair<std::string, int>>& States() const { return states_; }

 private:
  TCustomConnection* connection_;
  Owned<TStream> file_;
  std::string message_;
  std::string fileName_;
  std::vector<std::pair<std::string, int>> states_;
};

// The login task: TOpenDesktopByCondition over "REGISTRY" and "REG_RF" with
// kUnansweredDesktopFile and kUnansweredRegistrationsMessage.
void OpenUnansweredRegistrationsDesktop(TCustomConnection* Connection);
