// The chain of row-command checkers: collected per question, so that a
// checker may keep state for one question only (a password typed once per
// command) and the program may add or remove its checkers at any time.
#include "uiframework/shell/row_command_access.h"

#include "core/bus/bus.h"

Owned<TRowCommandAccessChecker> CheckRowCommandAccess(TDataSet* DataSet, TRowCommand Command,
                                                      bool Silent) {
  TEvent_CollectRowCommandCheckers data;
  data.DataSet = DataSet;
  SendEvent(GetAppEventList(), kEvCollectRowCommandCheckers, &data);
  for (auto& checker : data.Checkers)
    if (!checker->CheckAccess(DataSet, Command, Silent)) return std::move(checker);
  return nullptr;
}

bool CheckRowCommandAccess(TDataSet* DataSet, TRowCommand Command, std::string& Message,
                           bool Silent) {
  Message.clear();
  Owned<TRowCommandAccessChecker> refusing = CheckRowCommandAccess(DataSet, Command, Silent);
  if (refusing == nullptr) return true;
  Message = refusing->GetMessage(Command);
  return false;
}

void CheckRowCommandAccess(TDataSet* DataSet, TRowCommand Command) {
  std::string message;
  if (!CheckRowCommandAccess(DataSet, Command, message, false)) RaiseAccessDenied(message);
}

void RaiseAccessDenied(const std::string& Message) {
  throw EAccessDenied(Message.empty() ? std::string(_SAccessDenied) : Message);
}
