// Whether a row command (insert, copy, change, delete, view) may run on a
// dataset. The answer comes from a chain of checker objects collected anew
// for every question: CheckRowCommandAccess sends kEvCollectRowCommandCheckers
// on the application list, every handler appends its checkers (the standard
// ones of row_command_checkers.h, then the program's own: record locks and
// the like), and the chain asks them in list order. The first refusal ends
// the question. With no handler every command is allowed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "core/exceptions/exceptions.h"
#include "uiframework/input/row_command.h"

class TDataSet;

// A row command, or work done for one, that the user's rights refuse.
class EAccessDenied : public ESException {
  KALO_EXCEPTION(EAccessDenied, ESException)
 public:
  using ESException::ESException;
};

// The refusal text of a checker that says nothing itself.
inline constexpr char _SAccessDenied[] = "Доступ запрещен.";

// One link of the chain. Silent asks the checker not to talk to the user:
// one that would have to ask (a password) answers false instead.
class TRowCommandAccessChecker : public TSBaseClass {
  KALO_CLASS(TRowCommandAccessChecker, TSBaseClass)
 public:
  // True: allowed.
  virtual bool CheckAccess(TDataSet* DataSet, TRowCommand Command, bool Silent) = 0;
  // The refusal text for the command; empty means the default one.
  virtual std::string GetMessage(TRowCommand Command) = 0;
};

using TRowCommandAccessCheckers = std::vector<Owned<TRowCommandAccessChecker>>;

// Collect the checkers of a question (application; data:
// TEvent_CollectRowCommandCheckers). Handlers append and leave Handled
// unset, so that every installed handler contributes (newest first).
inline constexpr std::string_view kEvCollectRowCommandCheckers = "JB3TTUVCQ";
struct TEvent_CollectRowCommandCheckers {
  TDataSet* DataSet = nullptr;
  TRowCommandAccessCheckers Checkers;  // owns its items
};

// Asks the collected checkers in order and stops at the first refusal; that
// checker is handed to the caller, who owns it, and the rest are freed. Nil:
// allowed.
Owned<TRowCommandAccessChecker> CheckRowCommandAccess(TDataSet* DataSet, TRowCommand Command,
                                                      bool Silent);
// True when allowed (Message empty); otherwise false and the refusing
// checker's message for the command (empty when it gives none).
bool CheckRowCommandAccess(TDataSet* DataSet, TRowCommand Command, std::string& Message,
                           bool Silent);
// Not silent; a refusal raises EAccessDenied (RaiseAccessDenied). The
// dataset's state is left as it was.
void CheckRowCommandAccess(TDataSet* DataSet, TRowCommand Command);

// Raises EAccessDenied with Message, or with _SAccessDenied when it is
// empty (a checker that refuses without saying why).
[[noreturn]] void RaiseAccessDenied(const std::string& Message);
