// Tests of the component framework's subjects and masters.
#include "lib/components/subjects.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the messages it sees; consumes code 7.
class Listener : public tSubject {
 public:
  Listener(uint16_t mask, std::vector<int>* log, int id) : tSubject(mask), log_(log), id_(id) {}
  void Dispatch(tMMessage& m) override {
    // Logged before the code is examined, so the log shows who was offered a message, in order,
    // whether or not it was consumed.
    log_->push_back(id_);
    if (m.Msg == 7) {
      m.Result = id_;
      // A zero code marks the message as handled, which stops the master from passing it on.
      m.Msg = 0;
    }
  }

 private:
  std::vector<int>* log_;
  int id_;
};

TEST(ComponentSubjectsTest, MessagesStopAtTheFirstThatHandlesThem) {
  std::vector<int> log;
  auto master = MakeOwned<tMaster>(1);
  auto* a = new Listener(1, &log, 1);
  auto* b = new Listener(3, &log, 2);
  auto* quiet = new Listener(1, &log, 3);
  // Inserted first, yet its id 3 never appears in the log: this state keeps messages away from it.
  quiet->SetState(tSubject::kStateNoMessages);
  master->Insert(quiet);
  master->Insert(a);
  master->Insert(b);
  EXPECT_EQ(a->GetComponentOwner(), master.get());
  EXPECT_EQ(master->GetComponentCount(), 3);

  EXPECT_EQ(SendMMessage(master.get(), 7, 0, nullptr), 1);
  EXPECT_EQ(log, (std::vector<int>{1}));  // consumed by the first: b never sees it
  log.clear();
  // Nobody consumes 8, so both listeners see it in insertion order and the result stays 0.
  EXPECT_EQ(SendMMessage(master.get(), 8, 0, nullptr), 0);
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  EXPECT_EQ(SendMMessage(nullptr, 7, 0, nullptr), 0);

  // Only b's mask 3 contains bit 2; the others have mask 1.
  EXPECT_EQ(master->SubObjects(2), (std::vector<tSubject*>{b}));
  // Delete detaches b without destroying it, so the test has to free it.
  master->Delete(b);
  EXPECT_EQ(b->Master(), nullptr);
  EXPECT_EQ(master->GetComponentCount(), 2);
  FreeObject(b);
  FreeObject(a);  // leaves its master
  EXPECT_EQ(master->Subjects(), (std::vector<tSubject*>{quiet}));
}

TEST(ComponentSubjectsTest, MaskOwnerAndClearMessage) {
  auto top = MakeOwned<tMaster>(0x0F);
  auto* middle = new tMaster(0x01);
  auto* leaf = new tSubject(0);
  top->Insert(middle);
  middle->Insert(leaf);
  // The nearest owner sharing a bit wins: top's 0x0F has bit 0x01 too, but middle is closer.
  EXPECT_EQ(leaf->GetMaskOwner(0x01), middle);
  EXPECT_EQ(leaf->GetMaskOwner(0x06), top.get());
  EXPECT_EQ(leaf->GetMaskOwner(0x10), nullptr);

  tMMessage m{5, 6, 7, &m, 9};
  leaf->ClearMessage(m);
  EXPECT_EQ(m.Msg, 0u);
  EXPECT_EQ(m.Data, nullptr);
  EXPECT_EQ(m.Result, reinterpret_cast<intptr_t>(leaf));
  // Freeing the top frees the whole tree (the sanitizer reports leaks).
}

}  // namespace
