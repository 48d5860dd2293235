// A row-command checker made of a plain function, put into every question
// of the access chain for the life of a scope.
#pragma once

#include <string>

#include "core/bus/bus.h"
#include "uiframework/shell/row_command_access.h"

namespace testsupport {

// True allows; false refuses with Message.
using TRowCheckFunction = bool (*)(TDataSet* DataSet, TRowCommand Command, std::string& Message,
                                   bool Silent);

class TFunctionRowChecker : public TRowCommandAccessChecker {
  KALO_CLASS(TFunctionRowChecker, TRowCommandAccessChecker)
 public:
  explicit TFunctionRowChecker(TRowCheckFunction Function) : function_(Function) {}
  bool CheckAccess(TDataSet* DataSet, TRowCommand Command, bool Silent) override {
    return function_(DataSet, Command, message_, Silent);
  }
  std::string GetMessage(TRowCommand) override { return message_; }

 private:
  TRowCheckFunction function_;
  std::string message_;
};

class ScopedRowChecker {
 public:
  explicit ScopedRowChecker(TRowCheckFunction Function) : function_(Function) {
    InstallAppEventHandler(kEvCollectRowCommandCheckers, Handler());
  }
  ~ScopedRowChecker() { RemoveAppEventHandler(kEvCollectRowCommandCheckers, Handler()); }
  ScopedRowChecker(const ScopedRowChecker&) = delete;
  ScopedRowChecker& operator=(const ScopedRowChecker&) = delete;

 private:
  static void Append(void* self, TComEvent& event) {
    auto* checker = static_cast<ScopedRowChecker*>(self);
    static_cast<TEvent_CollectRowCommandCheckers*>(event.Data)
        ->Checkers.push_back(MakeOwned<TFunctionRowChecker>(checker->function_));
  }
  TComEventHandler Handler() { return ProcToEventHandler(this, &Append); }
  TRowCheckFunction function_;
};

}  // namespace testsupport
