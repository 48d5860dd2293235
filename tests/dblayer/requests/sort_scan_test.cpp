#include "dblayer/requests/sort_scan.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/requests/join_acc.h"
#include "dblayer/requests/result_holder.h"
#include "tests/dblayer/requests/join_fixture.h"

namespace dbtest {
namespace {

uint16_t Day(int d, int m, int y) { return static_cast<uint16_t>(DMYtoDate(d, m, y)); }

class SortScanTest : public HotelJoinFixture {
 protected:
  // Guests and a list: equal triples, trailing blanks, another year, the
  // same year on another day, and people of one list only.
  void Fill() {
    guests_ = {{1, "ИВАНОВ", "ИВАН", Day(1, 2, 1980)},   {1, "ПЕТРОВ", "ПЁТР", Day(3, 4, 1975)},
               {1, "СИДОРОВ", "ОЛЕГ", Day(5, 6, 1990)},  {1, "ИВАНОВ", "ИВАН", Day(1, 2, 1981)},
               {1, "КУЗНЕЦОВ", "ЮРИЙ", Day(7, 8, 2000)}, {1, "ИВАНОВ", "ИВАН", Day(1, 2, 1980)}};
    listed_ = {{0, "ИВАНОВ  ", "ИВАН", Day(1, 2, 1980)}, {0, "ПЕТРОВ", "ПЁТР", Day(9, 9, 1975)},
               {0, "ОРЛОВ", "ИЛЬЯ", Day(1, 1, 1999)},    {0, "КУЗНЕЦОВ", "ЮРИЙ", Day(7, 8, 2000)}};
    for (const Guest& g : guests_) AddGuest(g);
    for (const Guest& l : listed_) AddListed(l);
  }
  // The guests with a partner in the list: equal texts without trailing
  // blanks, the birth date whole or (yearOnly) by its year.
  std::set<int32_t> Expected(bool yearOnly) const {
    auto trim = [](std::string s) { return s.erase(s.find_last_not_of(' ') + 1); };
    auto year = [](uint16_t d) {
      int dd, mm, yy;
      DateToDMY(static_cast<SDate>(d), dd, mm, yy);
      return yy;
    };
    std::set<int32_t> out;
    for (size_t i = 0; i < guests_.size(); ++i) {
      for (const Guest& l : listed_) {
        const Guest& g = guests_[i];
        if (trim(g.Surname) == trim(l.Surname) && trim(g.Name) == trim(l.Name) &&
            (yearOnly ? year(g.Born) == year(l.Born) : g.Born == l.Born)) {
          out.insert(static_cast<int32_t>(i + 1));
        }
      }
    }
    return out;
  }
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
  std::vector<Guest> guests_, listed_;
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
