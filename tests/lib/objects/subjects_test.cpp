// Tests of subjects, masters and message broadcasts.
#include "lib/objects/subjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/lib/objects/mem_stream.h"

using namespace objlib;
using objlib_test::Bytes;
using objlib_test::MemStream;

namespace {

constexpr uint16_t kCmd = 100;

// Records what reaches it; answers kCmd when `answers` is set.
class Probe : public tSubject {
 public:
  Probe(uint16_t mask, std::vector<std::string>* log, std::string name, bool answers = false)
      : tSubject(mask), log_(log), name_(std::move(name)), answers_(answers) {}
  // Writes to the log on destruction, which lets a test check who freed what. The log must
  // therefore outlive the probes, so the tests declare it before the masters.
  ~Probe() override { log_->push_back("free " + name_); }
  void Awaken() override { log_->push_back("awaken " + name_); }

 protected:
  void StandardDispatch(void* message) override {
    auto& m = *static_cast<tSMessage*>(message);
    log_->push_back(name_);
    // ClearSMessage sets the command to 0 and records this probe as the answer, which is what ends
    // the broadcast.
    if (answers_ && m.Command == kCmd) ClearSMessage(this, m);
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
  bool answers_;
};

TEST(SubjectsTest, MessageHelpers) {
  tMaster sender(0);
  tSMessage m;
  m.Mask = 7;
  m.Data.Pointer = &m;
  SetSMessage(&sender, m, 3, 42);
  EXPECT_EQ(m.Command, 42);
  EXPECT_EQ(m.Kind, 3);
  EXPECT_EQ(m.Mask, 0);
  EXPECT_EQ(m.Sender, &sender);
  EXPECT_EQ(m.Answer, nullptr);
  EXPECT_EQ(m.Data.Pointer, nullptr);
  m.Mask = 7;
  ClearSMessage(&sender, m);
  EXPECT_EQ(m.Command, 0);
  EXPECT_EQ(m.Mask, 0);
  EXPECT_EQ(m.Answer, &sender);
  // Sending to a null target is allowed and gives no answer.
  EXPECT_EQ(SendMess(nullptr, &sender, 1, kCmd, 0), nullptr);
}

TEST(SubjectsTest, BroadcastStopsAtFirstAnswer) {
  std::vector<std::string> log;
  tMaster master(0);
  auto* off = new Probe(1, &log, "off", true);
  off->SetState(tSubject::kStateNoBroadcast);
  auto* other = new Probe(2, &log, "other", true);
  auto* quiet = new Probe(1, &log, "quiet");
  auto* answers = new Probe(3, &log, "answers", true);
  auto* late = new Probe(1, &log, "late", true);
  // For mask 1, "off" is skipped because of its state and "other" because 2 shares no bit with 1.
  // "quiet" receives the message without answering, "answers" matches through 3 & 1, and "late" is
  // not reached.
  for (tSubject* s : std::initializer_list<tSubject*>{off, other, quiet, answers, late}) {
    master.Insert(s);
  }
  EXPECT_EQ(SendMess(&master, nullptr, 1, kCmd, 0), answers);
  EXPECT_EQ(log, (std::vector<std::string>{"quiet", "answers"}));

  // Nobody answers: nil, every matching subject asked.
  log.clear();
  EXPECT_EQ(SendMess(&master, nullptr, 1, kCmd + 1, 0), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"quiet", "answers", "late"}));

  log.clear();
  // Awaken isn't a broadcast message: it reaches all five subjects, including the one closed to
  // broadcasts and the one with another mask.
  master.Awaken();
  EXPECT_EQ(log.size(), 5u);
  EXPECT_EQ(log.front(), "awaken off");
}

TEST(SubjectsTest, OwnershipAndLeaving) {
  std::vector<std::string> log;
  auto* master = new tMaster(0);
  auto* a = new Probe(1, &log, "a");
  auto* b = new Probe(1, &log, "b");
  master->Insert(a);
  master->Insert(b);
  master->Insert(nullptr);
  master->Insert(a);  // already here: not listed twice
  EXPECT_EQ(master->Subjects()->Count(), 2);
  EXPECT_EQ(master->First(), a);

  FreeObject(a);  // leaves its master
  EXPECT_EQ(master->Subjects()->Count(), 1);
  EXPECT_EQ(master->First(), b);

  // Moving to another master takes it out of the first one, so that only
  // the new master frees it.
  tMaster other(0);
  other.Insert(b);
  EXPECT_EQ(b->Master(), &other);
  EXPECT_EQ(master->First(), nullptr);
  master->Delete(b);  // not its master: nothing happens
  EXPECT_EQ(b->Master(), &other);

  auto* c = new Probe(1, &log, "c");
  auto* sub = new tMaster(1);
  sub->Insert(c);
  master->Insert(sub);
  FreeObject(master);  // frees sub, which frees c
  // "b" is absent because it now belongs to the other master, which is still alive here and frees
  // it at the end of the test.
  EXPECT_EQ(log, (std::vector<std::string>{"free a", "free c"}));
}

TEST(SubjectsTest, MaskOwnerAndSubObjects) {
  std::vector<std::string> log;
  tMaster top(0x0003);
  auto* middle = new tMaster(0x0001);
  top.Insert(middle);
  auto* leaf = new Probe(0x0004, &log, "leaf");
  auto* both = new Probe(0x0006, &log, "both");
  middle->Insert(leaf);
  middle->Insert(both);

  // The search begins at the owner, not at the subject itself, so a master without an owner gives
  // null even though its own mask has the bit.
  EXPECT_EQ(top.GetMaskOwner(1), nullptr);
  EXPECT_EQ(leaf->GetMaskOwner(0x0001), middle);
  // An owner must have all the requested bits. The middle master has only bit 1 of the 3, so the
  // search goes on to the top one.
  EXPECT_EQ(leaf->GetMaskOwner(0x0003), &top);
  EXPECT_EQ(leaf->GetMaskOwner(0x0008), nullptr);

  const struct {
    uint16_t mask;
    std::vector<tSubject*> expected;
  } cases[] = {{0, {leaf, both}}, {4, {leaf, both}}, {6, {both}}, {1, {}}};
  // Mask 0 selects every subject. Mask 6 needs both bits, which the leaf with 4 doesn't have.
  // Freeing the found collection must leave the subjects alive, because later passes use them
  // again.
  for (const auto& c : cases) {
    Owned<tTempCollection> found(middle->SubObjects(c.mask));
    std::vector<tSubject*> got;
    for (int i = 0; i < found->Count(); ++i) got.push_back(static_cast<tSubject*>(found->At(i)));
    EXPECT_EQ(got, c.expected) << c.mask;
  }
}

TEST(SubjectsTest, SubjectReferences) {
  std::vector<std::string> log;
  tMaster master(0);
  auto* a = new Probe(1, &log, "a");
  auto* b = new Probe(1, &log, "b");
  master.Insert(a);
  master.Insert(b);
  MemStream s;
  master.PutSubSubjectPtr(s, b);
  master.PutSubSubjectPtr(s, nullptr);
  master.PutPeerSubjectPtr(s, a);
  // A reference is a 16-bit position counted from 1, with 0 for null: "b" is second and gives 2.
  // The peer reference is 0 although "a" is given, since this master has no owner whose list could
  // be searched.
  EXPECT_EQ(s.data, Bytes({2, 0, 0, 0, 0, 0}));

  s.Seek(0);
  tSubject* got = a;
  master.GetSubSubjectPtr(s, got);
  EXPECT_EQ(got, b);
  master.GetSubSubjectPtr(s, got);
  EXPECT_EQ(got, nullptr);
  // Set to a subject first, so that the null afterwards must come from the call.
  got = a;
  master.GetPeerSubjectPtr(s, got);
  EXPECT_EQ(got, nullptr);

  // Position 3 in a list of two is out of range and throws, rather than giving null.
  MemStream bad(Bytes({3, 0}));
  EXPECT_THROW(master.GetSubSubjectPtr(bad, got), ECollectionException);
}

}  // namespace
