#include "dblayer/requests/sort_scan.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/requests/join_acc.h"
#include "dblayer/requests/result_holder.h"
#include "core/sys/message_box.h"
#include "lib/progress/progress_events.h"
#include "tests/dblayer/requests/join_fixture.h"
#include "tests/lib/progress/progress_display.h"

namespace dbtest {
namespace {

class SortScanTest : public GuestListsFixture {
 protected:
  // A scan of GUESTS against LIST on surname, name and birth date.
  Owned<tSortAndScan> MakeScan(uint8_t mode, bool yearFlag) {
    Owned<tSortAndScan> scan(new tSortAndScan(Table("GUESTS"), Table("LIST"), false));
    scan->AddCompareFields({2, 3, 4}, {2, 3, 4});
    scan->SetMabAndFizNum(db_.Handler("GUESTS"), 0);
    scan->Mode = mode;
    scan->YearFlag = yearFlag;
    return scan;
  }
  std::set<int32_t> Collected(tSortAndScan& scan) {
    tKsResult r = scan.Target();
    std::set<int32_t> out;
    const tColNum col = 0;
    EXPECT_EQ(ksOpenResults(r, &col, 0), 0);
    int32_t v;
    while (ksReadResults(r, &v, 4) == 4) out.insert(v);
    ksCloseResults(r);
    return out;
  }
};

// Match and non-match mode both end with the guests that have a partner;
// trailing blanks do not count, the year flag compares years alone.
TEST_F(SortScanTest, ScansAgreeWithTheBruteForce) {
  Fill();
  for (uint8_t mode : {tSortAndScan::kMatch, tSortAndScan::kNonMatch}) {
    for (bool year : {false, true}) {
      SCOPED_TRACE(std::to_string(mode) + (year ? " year" : ""));
      Owned<tSortAndScan> scan = MakeScan(mode, year);
      scan->Scan();
      EXPECT_EQ(Collected(*scan), Expected(year));
    }
  }
  EXPECT_EQ(Expected(false), (std::set<int32_t>{1, 5, 6}));
  EXPECT_EQ(Expected(true), (std::set<int32_t>{1, 2, 5, 6}));
}

// Fields longer than 256 bytes compare over their whole length.
TEST_F(SortScanTest, LongFieldsCompareWhole) {
  std::string a(299, 'x'), b = a;
  b[290] = 'y';
  Add("GUESTS", {{"GID", 1}}, {{"NOTE", a.c_str()}});
  Add("GUESTS", {{"GID", 2}}, {{"NOTE", b.c_str()}});
  tTabSelect* one = Table("GUESTS");
  const int32_t gid = 1;
  one->KeySelect(opAnd, ftEqual, "GID", &gid);
  tSortAndScan scan(Table("GUESTS"), one, false);
  scan.AddCompareFields({6}, {6});
  scan.SetMabAndFizNum(db_.Handler("GUESTS"), 0);
  scan.Mode = tSortAndScan::kMatch;
  scan.Scan();
  EXPECT_EQ(Collected(scan), (std::set<int32_t>{1}));
}

int gReactions = 0;
void CountReaction(void*, TComEvent& event) {
  ++gReactions;
  PassEvent(event);
}

TEST_F(SortScanTest, AnEmptySecondSide) {
  for (const Guest& g : {Guest{1, "А", "Б", 1}, Guest{1, "В", "Г", 2}}) AddGuest(g);
  for (uint8_t mode : {tSortAndScan::kMatch, tSortAndScan::kNonMatch}) {
    Owned<tSortAndScan> scan = MakeScan(mode, false);
    gReactions = 0;
    InstallEventHandler(scan.get(), kEvScanReaction, ProcToEventHandler(&CountReaction));
    scan->Scan();
    // Match mode reports nothing; non-match mode every row, and the
    // complement then leaves no records.
    EXPECT_EQ(gReactions, mode == tSortAndScan::kMatch ? 0 : 2);
    EXPECT_TRUE(Collected(*scan).empty());
  }
}

void Stop(void*, TComEvent& event) {
  static_cast<tEvent_ScanProgress*>(event.Data)->GoOn = false;
  event.Handled = true;
}

TEST_F(SortScanTest, AStopEndsWithTheSilentAbort) {
  Fill();
  Owned<tSortAndScan> scan = MakeScan(tSortAndScan::kMatch, false);
  scan->ShowProgress = true;
  InstallEventHandler(scan.get(), kEvScanVisualize, ProcToEventHandler(&Stop));
  EXPECT_THROW(scan->Scan(), EAbort);
  EXPECT_THROW(tSortAndScan(nullptr, Table("LIST"), false), EError);
  EXPECT_THROW(scan->AddCompareFields({2}, {2, 3}), EError);
}

progress_test::TDisplay* gDisplay = nullptr;
int gUpdates = 0;
// The user cancels from the second update on (the first comes while the
// window is set up); each update lets the throttle interval pass.
void CancelLater(void*, TComEvent& event) {
  progress_test::gClock.Advance(400);
  static_cast<tEvent_ProgressUpdate*>(event.Data)->Cancelled = ++gUpdates > 1;
  event.Handled = true;
}
void MakeWindow(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_CreateProgress*>(event.Data);
  data->Result = new tProgress();
  gDisplay->Attach(data->Result);
  gDisplay->AllowCancel();
  gUpdates = 0;
  InstallEventHandler(data->Result, kEvProgressUpdate, ProcToEventHandler(&CancelLater));
  event.Handled = true;
}
int gAnswer = 0;
std::string gAsked;
int Answer(const std::string& text, int, int) {
  gAsked = text;
  return gAnswer;
}

// A progress window whose user cancels: the scan asks whether to stop; Yes
// ends it with the silent abort, No lets it run to its end.
TEST_F(SortScanTest, TheStopQuestion) {
  Fill();
  os::ScopedClock clock{&progress_test::gClock};
  Owned<progress_test::TDisplay> display(new progress_test::TDisplay);
  gDisplay = display.get();
  InstallAppEventHandler(kEvCreateProgress, ProcToEventHandler(&MakeWindow));
  TMessageBoxWindowProc saved = MessageBoxWindowProc;
  MessageBoxWindowProc = &Answer;
  for (int answer : {kMbResultNo, kMbResultYes}) {
    gAnswer = answer;
    gAsked.clear();
    Owned<tSortAndScan> scan = MakeScan(tSortAndScan::kMatch, false);
    scan->ShowProgress = true;
    if (answer == kMbResultYes) {
      EXPECT_THROW(scan->Scan(), EAbort);
    } else {
      scan->Scan();
      EXPECT_EQ(Collected(*scan), Expected(false));
    }
    EXPECT_FALSE(gAsked.empty());
  }
  MessageBoxWindowProc = saved;
  RemoveAppEventHandler(kEvCreateProgress, ProcToEventHandler(&MakeWindow));
}

// Numbers flushed in rounds accumulate; only the low 3 bytes are kept.
TEST_F(SortScanTest, BlockInclusionInRounds) {
  for (int i = 0; i < 5; ++i) AddGuest({1, "А", "Б", 1});
  tKsResult target = nullptr;
  GetEmptyBCB(db_.Handler("GUESTS")->GetHandle(), target);
  tResultHolder hold(target);
  {
    tMabIncluder includer(&hold.Ref());
    includer.Flush();  // nothing collected
    includer.Include(2);
    includer.Include(4 + (1 << 24));
    includer.Flush();
    includer.Include(5);
    includer.Flush();
  }
  std::set<int32_t> got;
  const tColNum col = 0;
  ASSERT_EQ(ksOpenResults(hold.Get(), &col, 0), 0);
  int32_t v;
  while (ksReadResults(hold.Get(), &v, 4) == 4) got.insert(v);
  ksCloseResults(hold.Get());
  EXPECT_EQ(got, (std::set<int32_t>{2, 4, 5}));
  EXPECT_THROW(tMabIncluder(nullptr), EError);
}

}  // namespace
}  // namespace dbtest
