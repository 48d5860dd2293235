#include "guestdomain/common/idle_execute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "core/idle/idle.h"
#include "platform/classes/custom_connection.h"
#include "platform/rtl/exception.h"
#include "uiframework/input/idle_vcl.h"

namespace {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
void First(TCustomConnection*) { Calls().push_back("first"); }
void Second(TCustomConnection*) { Calls().push_back("second"); }
void Raising(TCustomConnection*) {
  Calls().push_back("raising");
  throw Exception("сбой задачи");
}

// Whether the executor has been freed.
struct FreedWatch {
  explicit FreedWatch(TIdleExecute* Executor) {
    InstallEventHandler(Executor, kEvBeforeFree, TComEventHandler::FromFunction<&Note>(this));
  }
  static void Note(void* self, TComEvent&) { static_cast<FreedWatch*>(self)->freed = true; }
  bool freed = false;
};

void Pass() { GetIdleManager(nullptr)->Perform(); }

class IdleExecuteTest : public ::testing::Test {
 protected:
  void SetUp() override { Calls().clear(); }
  Owned<TCustomConnection> connection_ = MakeOwned<TCustomConnection>();
};

TEST_F(IdleExecuteTest, OneProcedurePerPassThenGone) {
  FreedWatch watch(new TIdleExecute(connection_.get(), {&First, &Second}));
  EXPECT_TRUE(Calls().empty()) << "nothing before the first idle pass";
  Pass();
  EXPECT_EQ(Calls(), std::vector<std::string>{"first"});
  EXPECT_FALSE(watch.freed);
  Pass();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(watch.freed);
  Pass();
  EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(IdleExecuteTest, GoesWithTheConnection) {
  FreedWatch watch(new TIdleExecute(connection_.get(), {&First, &Second}));
  Pass();
  connection_.reset();
  EXPECT_TRUE(watch.freed);
  Pass();
  EXPECT_EQ(Calls(), std::vector<std::string>{"first"});
}

TEST_F(IdleExecuteTest, ARaisingProcedureDoesNotStopTheNext) {
  FreedWatch watch(new TIdleExecute(connection_.get(), {&Raising, &Second}));
  EXPECT_THROW(Pass(), Exception);
  Pass();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"raising", "second"}));
  EXPECT_TRUE(watch.freed);
}

}  // namespace
