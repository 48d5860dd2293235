/*
 * Checks selection by date and time against a brute force over moments, pairs of a date and a time
 * that compare by date first. SetUp writes random records and keeps the same moments in guests,
 * where index g - 1 stands for key g. Latest reduces a guest to one moment, Meets applies a
 * condition to it, and Keys reads what the selection kept. The two sides agree only while the
 * records added for guests, visits, services and pairs are mirrored in guests. A table without
 * time or receipt fields is tried on its own.
 */
#include "dblayer/requests/sel_dt_tm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dblayer/requests/mdbapi_dates.h"
#include "tests/dblayer/requests/dated_db.h"

namespace {

using dbtest::EngineDb;
using Moment = std::pair<int32_t, int32_t>;
// Below every moment: a record none of whose tables has a chosen field.
constexpr Moment kNone{-1, -1};

// Walks the selection by position, from 1 to tItemNum(). ItemGet has to come before the field is
// read, since it brings the record in.
std::set<int32_t> Keys(tTable* t, const char* field) {
  std::set<int32_t> out;
  for (int32_t i = 1; i <= t->tItemNum(); ++i) {
    t->ItemGet(i);
    out.insert(EngineDb::Long(t, field));
  }
  return out;
}

// With p1 = p2 = (102, 0) slBetween keeps nothing, slNotBetween everything and slInRange just that
// moment. slNotInRange is the default branch, so a condition added to the test without its own
// case would silently be judged as that.
bool Meets(RequestType c, Moment x, Moment p1, Moment p2) {
  switch (c) {
    case slGreat:
      return x > p1;
    case slLessEqual:
      return x <= p1;
    case slGreatEqual:
      return x >= p1;
    case slLess:
      return x < p1;
    case slEqual:
      return x == p1;
    case slNotEqual:
      return x != p1;
    case slBetween:
      return p1 < x && x < p2;
    case slNotBetween:
      return !(p1 < x && x < p2);
    case slInRange:
      return p1 <= x && x <= p2;
    default:
      return !(p1 <= x && x <= p2);  // slNotInRange
  }
}

// Guests with moments of change and entry; their visits and the visits'
// services with moments of change; pairs, each a part of both its guests.
// Notes and hidden records, which are no parts of a guest, change late.
class DateTimeSelection : public ::testing::Test {
 protected:
  struct Guest {
    Moment change, entry;
    std::vector<Moment> parts;  // visits and their services
  };

  void SetUp() override {
    std::mt19937 rnd(7);
    // Dates 100 to 103 and times 0, 100 or 200 give only 12 moments, so guests can hit the bounds
    // of the conditions exactly. The seed is fixed, so each run sees the same data.
    const auto moment = [&] {
      return Moment{100 + static_cast<int32_t>(rnd() % 4), 100 * static_cast<int32_t>(rnd() % 3)};
    };
    int32_t visit = 0, service = 0;
    for (int32_t g = 1; g <= 24; ++g) {
      Guest guest{moment(), moment(), {}};
      Add("GUESTS", "ГОСТЬ", g, guest.change,
          {{"ДатаПриема", guest.entry.first}, {"ВремяПрием", guest.entry.second}});
      for (int v = static_cast<int>(rnd() % 3); v > 0; --v) {
        const Moment m = moment();
        guest.parts.push_back(m);
        Add("VISITS", "ВИЗИТ", ++visit, m, {{"ГОСТЬ", g}});
        for (int s = static_cast<int>(rnd() % 3); s > 0; --s) {
          const Moment sm = moment();
          guest.parts.push_back(sm);
          Add("SERVICES", "УСЛ", ++service, sm, {{"ВИЗИТ", visit}});
        }
      }
      // The moment (110, 0) is later than all random ones, so counting a note or a hidden record
      // would make it the latest moment of every guest and upset the results.
      Add("NOTES", "НОМ", g, {110, 0}, {{"ГОСТЬ", g}});
      Add("HIDDEN", "СКР", g, {110, 0}, {{"ГОСТЬ", g}});
      guests.push_back(guest);
    }
    const auto anyGuest = [&] { return static_cast<int32_t>(rnd() % guests.size()) + 1; };
    for (int32_t pair = 1; pair <= 16; ++pair) {
      // Both may be the same guest; the moment is then stored twice, which a maximum does not
      // notice.
      const int32_t a = anyGuest(), b = anyGuest();
      const Moment m = moment();
      Add("PAIRS", "ПАРА", pair, m, {{"ГОСТЬ", a}, {"ГОСТЬ2", b}});
      guests[static_cast<size_t>(a - 1)].parts.push_back(m);
      guests[static_cast<size_t>(b - 1)].parts.push_back(m);
    }
  }

  void Add(const char* table, const char* key, int32_t value, Moment change,
           std::initializer_list<std::pair<const char*, int32_t>> more) {
    dbtest::AddDated(e, table, key, value, change, more);
  }

  // The guest's latest moment of the kinds; with parts also theirs.
  Moment Latest(const Guest& g, tisfSet kinds, bool parts) const {
    Moment x = kNone;
    if (kinds & tisfOf(tisfChange)) x = std::max(x, g.change);
    if (kinds & tisfOf(tisfEntry)) x = std::max(x, g.entry);
    // Parts carry only moments of change, so they do not count when entry alone is asked for.
    if (parts && (kinds & tisfOf(tisfChange))) {
      for (const Moment& m : g.parts) x = std::max(x, m);
    }
    return x;
  }

  EngineDb e{dbtest::MakeDatedSchema};
  std::vector<Guest> guests;
};

TEST_F(DateTimeSelection, EveryConditionAgreesWithTheLatestMoments) {
  const RequestType conditions[] = {slGreat,    slLessEqual, slGreatEqual, slLess,    slEqual,
                                    slNotEqual, slBetween,   slNotBetween, slInRange, slNotInRange};
  const std::pair<Moment, Moment> moments[] = {
      {{101, 100}, {102, 100}}, {{102, 0}, {102, 0}}, {{101, 100}, {103, 200}}};
  const tisfSet kindSets[] = {tisfOf(tisfChange), tisfOf(tisfChange) | tisfOf(tisfEntry),
                              tisfOf(tisfEntry)};
  for (bool parts : {false, true}) {
    for (tisfSet kinds : kindSets) {
      for (const auto& [p1, p2] : moments) {
        for (RequestType c : conditions) {
          tTabSelect* t = e.Table("GUESTS");
          const int32_t from = 3;
          // The selection must narrow what the table already holds: guests 1 and 2 stay out even
          // where they meet the condition.
          t->KeySelect(opAnd, ftGreatEqual, "ГОСТЬ", &from);  // a narrowed start
          ASSERT_TRUE(SelectByDateTime(t, c, kinds, static_cast<uint16_t>(p1.first), p1.second,
                                       static_cast<uint16_t>(p2.first), p2.second, parts));
          std::set<int32_t> want;
          for (int32_t g = from; g <= static_cast<int32_t>(guests.size()); ++g) {
            if (Meets(c, Latest(guests[g - 1], kinds, parts), p1, p2)) want.insert(g);
          }
          EXPECT_EQ(Keys(t, "ГОСТЬ"), want)
              << "condition " << int(c) << " kinds " << int(kinds) << " parts " << parts << " p1 "
              << p1.first << ":" << p1.second << " p2 " << p2.first << ":" << p2.second;
          FreeObject(t);
        }
      }
    }
  }
}

TEST_F(DateTimeSelection, TheRangeOfChangeAndEntryThroughTheApi) {
  const Moment p1{101, 100}, p2{102, 100};
  tTabSelect* t = e.Table("GUESTS");
  // Here both dates come first and then both times, while SelectByDateTime takes each date with
  // its time. The expectation counts both kinds, the parts and both ends of the range.
  ASSERT_TRUE(mdbapi::SelInDateTimeDiap(t, static_cast<uint16_t>(p1.first),
                                        static_cast<uint16_t>(p2.first), p1.second, p2.second,
                                        true));
  std::set<int32_t> want;
  for (int32_t g = 1; g <= static_cast<int32_t>(guests.size()); ++g) {
    const Moment x =
        Latest(guests[static_cast<size_t>(g - 1)], tisfOf(tisfChange) | tisfOf(tisfEntry), true);
    if (p1 <= x && x <= p2) want.insert(g);
  }
  EXPECT_EQ(Keys(t, "ГОСТЬ"), want);
  FreeObject(t);
}

TEST_F(DateTimeSelection, DatesAloneAndTablesWithoutTheFields) {
  tTabSelect* plain = e.Table("PLAIN");
  // Records 1 to 4 get the dates 100 to 103.
  for (int32_t id = 1; id <= 4; ++id) {
    plain->ClearDomain();
    const int32_t date = 99 + id;
    plain->Record()->SetField(plain->Record()->FieldFromName("ИД"), &id);
    plain->Record()->SetField(plain->Record()->FieldFromName("ДатаИзмен."), &date);
    plain->AddDomain();
  }
  const auto run = [&](RequestType c, tisfSet kinds, uint16_t date, int32_t time, bool& answer) {
    tTabSelect* t = e.Table("PLAIN");
    answer = SelectByDateTime(t, c, kinds, date, time, date, time, false);
    std::set<int32_t> got = Keys(t, "ИД");
    FreeObject(t);
    return got;
  };
  bool answer = false;
  // Without a time field a moment's time is left out: 101 at 500 seconds.
  EXPECT_EQ(run(slGreat, tisfOf(tisfChange), 101, 500, answer), (std::set<int32_t>{3, 4}));
  // Record 2 has the date 101. If the 500 seconds were compared with a time of 0, it would fall
  // below the bound and drop out here and in the next check.
  EXPECT_EQ(run(slGreatEqual, tisfOf(tisfChange), 101, 500, answer), (std::set<int32_t>{2, 3, 4}));
  EXPECT_EQ(run(slEqual, tisfOf(tisfChange), 101, 500, answer), (std::set<int32_t>{2}));
  // No receipt fields at all: the empty moment decides.
  EXPECT_EQ(run(slLess, tisfOf(tisfReceipt), 5, 0, answer), (std::set<int32_t>{1, 2, 3, 4}));
  // The empty moment lies below the date 5, so slLess holds for all records and slGreat for none.
  // The answer is false in the first case, where no record is dropped, and true in the second,
  // where the selection is emptied.
  EXPECT_FALSE(answer);
  EXPECT_EQ(run(slGreat, tisfOf(tisfReceipt), 5, 0, answer), (std::set<int32_t>{}));
  EXPECT_TRUE(answer);
  EXPECT_EQ(run(slWildCard, tisfOf(tisfChange), 101, 0, answer), (std::set<int32_t>{1, 2, 3, 4}));
  EXPECT_FALSE(answer) << "no such condition";
  EXPECT_FALSE(SelectByDateTime(nullptr, slGreat, tisfOf(tisfChange), 0, 0, 0, 0, false));
}

}  // namespace
