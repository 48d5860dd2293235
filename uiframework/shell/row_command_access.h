// Whether a row command may run on a dataset. Packages that restrict rows
// (by access category, by a record's state) install a checker; the first
// checker that denies gives its message.
#pragma once

#include <string>

#include "core/exceptions/exceptions.h"
#include "uiframework/input/row_command.h"

class TDataSet;

// A row command, or work done for one, that the user's rights refuse.
class EAccessDenied : public ESException {
  KALO_EXCEPTION(EAccessDenied, ESException)
 public:
  using ESException::ESException;
};

inline constexpr char _SAccessDenied[] = "Доступ запрещен.";

// Raises EAccessDenied with Message, or with _SAccessDenied when it is
// empty (a checker that refuses without saying why).
[[noreturn]] void RaiseAccessDenied(const std::string& Message);

// True when the command may run; false with Message set to say why.
// Flag is passed on to the checkers as the caller gave it.
using TRowCommandChecker = bool (*)(TDataSet* DataSet, TRowCommand Command, std::string& Message,
                                    bool Flag);

// Installing a checker twice keeps one entry; removing an absent one does
// nothing.
void InstallRowCommandChecker(TRowCommandChecker Checker);
void RemoveRowCommandChecker(TRowCommandChecker Checker);

// Asks the checkers in the order they were installed; with none installed
// every command is allowed. Message is cleared when the command may run.
bool CheckRowCommandAccess(TDataSet* DataSet, TRowCommand Command, std::string& Message, bool Flag);
