#include "uiframework/shell/row_command_access.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<TRowCommandChecker>& Checkers() {
  static std::vector<TRowCommandChecker> checkers;
  return checkers;
}

}  // namespace

void InstallRowCommandChecker(TRowCommandChecker Checker) {
  auto& all = Checkers();
  if (std::find(all.begin(), all.end(), Checker) == all.end()) all.push_back(Checker);
}

void RemoveRowCommandChecker(TRowCommandChecker Checker) { std::erase(Checkers(), Checker); }

bool CheckRowCommandAccess(TDataSet* DataSet, TRowCommand Command, std::string& Message,
                           bool Flag) {
  Message.clear();
  for (TRowCommandChecker checker : Checkers()) {
    if (!checker(DataSet, Command, Message, Flag)) return false;
    Message.clear();
  }
  return true;
}

void RaiseAccessDenied(const std::string& Message) {
  throw EAccessDenied(Message.empty() ? std::string(_SAccessDenied) : Message);
}
