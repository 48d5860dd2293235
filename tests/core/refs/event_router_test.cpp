/*
 * Checks a router that passes an event sent on a source object to the handlers of a target object,
 * under another event id. The fixture installs an older handler, the router and a newer handler in
 * that order. As later handlers are called first, the log shows just where the router takes its
 * turn. Each probe writes its name to the shared log, and a safe reference tells whether the
 * router still exists.
 */
#include "core/refs/event_router.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/refs/safe_ref.h"

namespace {

// The ids differ, so a handler on the target can be reached only if the router sends the event on
// under the second id.
const char* const kSourceId = "SRCEVT01";
const char* const kTargetId = "TGTEVT01";

// Points to the log of the running fixture and is null between tests, so a probe may be called
// only between SetUp and TearDown.
std::vector<std::string>* gLog = nullptr;

// Writes its name into the log; may handle the event or free another object.
class TProbe : public TSBaseClass {
  KALO_CLASS(TProbe, TSBaseClass)
 public:
  explicit TProbe(std::string name = std::string(), bool handles = false)
      : name_(std::move(name)), handles_(handles) {}
  TComEventHandler Handler() { return TComEventHandler::Bind<&TProbe::hnd_Log>(this); }
  void hnd_Log(TComEvent& event) {
    gLog->push_back(name_ + ":" + *static_cast<std::string*>(event.Data));
    if (handles_) event.Handled = true;
    // The pointer is cleared before the object is freed, so a second call of this handler cannot
    // free it again.
    if (toFree_ != nullptr) FreeObject(std::exchange(toFree_, nullptr));
  }
  void FreeWhenCalled(TObject* obj) { toFree_ = obj; }

 private:
  std::string name_;
  bool handles_;
  TObject* toFree_ = nullptr;
};

class EventRouterTest : public ::testing::Test {
 protected:
  // The order of these installs is what the tests rely on: moving the router changes every
  // expected log.
  void SetUp() override {
    gLog = &log_;
    source_ = new TProbe("source-default");
    target_ = new TProbe;
    InstallEventHandler(source_, kSourceId, older_->Handler());
    router_.reset(new TSafeRef(InstallEventRouter(source_, target_, kSourceId, kTargetId)));
    InstallEventHandler(source_, kSourceId, newer_->Handler());
  }
  void TearDown() override {
    FreeObject(source_);
    FreeObject(target_);
    gLog = nullptr;
  }
  // Sends on the source with its default handler.
  void Send() {
    std::string data = "x";
    // The probe's own handler is passed as the default, which runs last and is skipped once a
    // handler has set Handled.
    SendEventEx(source_, kSourceId, &data, source_->Handler());
  }

  std::vector<std::string> log_;
  TProbe* source_ = nullptr;
  TProbe* target_ = nullptr;
  Owned<TProbe> older_{new TProbe("older")};
  Owned<TProbe> newer_{new TProbe("newer")};
  Owned<TSafeRef> router_;
};

TEST_F(EventRouterTest, WithoutTargetHandlerTheRouterIsTransparent) {
  Send();
  EXPECT_EQ(log_, (std::vector<std::string>{"newer:x", "older:x", "source-default:x"}));
}

TEST_F(EventRouterTest, TargetHandlersSeeTheEventFirstAndMayStopIt) {
  Owned<TProbe> passes(new TProbe("target"));
  InstallEventHandler(target_, kTargetId, passes->Handler());
  Send();
  EXPECT_EQ(log_, (std::vector<std::string>{"newer:x", "target:x", "older:x", "source-default:x"}));

  log_.clear();
  Owned<TProbe> stops(new TProbe("stopper", /*handles=*/true));
  // Installed after "target", so it is called first. By setting Handled it stops the other target
  // handler and also the source's remaining handlers and default.
  InstallEventHandler(target_, kTargetId, stops->Handler());
  Send();
  EXPECT_EQ(log_, (std::vector<std::string>{"newer:x", "stopper:x"}));

  // Once the target's handlers are gone the router is transparent again.
  log_.clear();
  // Freeing a probe takes its handlers off the target, so no explicit removal is needed.
  stops.reset();
  passes.reset();
  Send();
  EXPECT_EQ(log_, (std::vector<std::string>{"newer:x", "older:x", "source-default:x"}));
}

TEST_F(EventRouterTest, TargetFreedDuringARoutedSend) {
  Owned<TProbe> killer(new TProbe("target"));
  InstallEventHandler(target_, kTargetId, killer->Handler());
  // The handler belongs to a separate probe, so it outlives the target it frees. The exchange
  // leaves target_ null, which keeps TearDown from freeing the object a second time.
  killer->FreeWhenCalled(std::exchange(target_, nullptr));
  ASSERT_TRUE(router_->Assigned());
  Send();
  // The send finished through the source's own handlers, then the router went.
  EXPECT_EQ(log_, (std::vector<std::string>{"newer:x", "target:x", "older:x", "source-default:x"}));
  EXPECT_FALSE(router_->Assigned());
  log_.clear();
  Send();
  EXPECT_EQ(log_, (std::vector<std::string>{"newer:x", "older:x", "source-default:x"}));
}

TEST_F(EventRouterTest, SourceFreedOrRemoveEndsTheRouter) {
  RemoveEventRouter(source_, target_, kSourceId, kTargetId);
  EXPECT_FALSE(router_->Assigned());

  router_->set_Instance(InstallEventRouter(source_, target_, kSourceId, kTargetId));
  EXPECT_TRUE(router_->Assigned());
  // The replacement is stored before the old source is freed, so TearDown still has a live object
  // to free.
  FreeObject(std::exchange(source_, new TProbe("source-default")));
  EXPECT_FALSE(router_->Assigned());
  EXPECT_EQ(InstallEventRouter(nullptr, target_, kSourceId, kTargetId), nullptr);
}

}  // namespace
