#include "dblayer/requests/mdbapi_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "core/text/phonetic.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_dates.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/smab.h"
#include "descriptions/snd_name.h"
#include "platform/os/codepage.h"
#include "tests/dblayer/requests/dated_db.h"

namespace {

using dbtest::EngineDb;

// The ГОСТЬ values of a table's selection.
std::set<int32_t> Guests(tTable* t) {
  std::set<int32_t> out;
  for (int32_t i = 1; i <= t->tItemNum(); ++i) {
    t->ItemGet(i);
    out.insert(EngineDb::Long(t, "ГОСТЬ"));
  }
  return out;
}

std::set<int32_t> Guests(tMAB* set) {
  Owned<tTable> t(mdbapi::GetTable(set));
  return Guests(t.get());
}

class TableSets : public ::testing::Test {
 protected:
  // Guests 1..n with the given companions (OEM texts).
  void AddGuests(const std::vector<std::pair<std::string, std::string>>& companions) {
    tTabSelect* t = e.Table("GUESTS");
    int32_t n = 0;
    for (const auto& [osk, sound] : companions) {
      EngineDb::Add(t, {{"ГОСТЬ", ++n}}, {{"ОСК", osk.c_str()}, {"Звучание", sound.c_str()}});
    }
  }
  tMAB* All() { return mdbapi::GetRecRelTable(e.db->Schema()->FindSubSchemaAddr("GUESTS")); }

  EngineDb e{dbtest::MakeDatedSchema};
};

TEST_F(TableSets, SetsAndTableSelectionsCarryOverBothWays) {
  AddGuests(std::vector<std::pair<std::string, std::string>>(6));
  tTabSelect* table = e.Table("GUESTS");
  const int32_t low = 2, high = 4;
  table->KeyRange(opAnd, ftInside, "ГОСТЬ", &low, &high);

  Owned<tMAB> set(mdbapi::DBTableToRel(table));
  EXPECT_EQ(mdbapi::ItemNum(set.get()), 3);
  table->KeyRecovery();
  EXPECT_EQ(Guests(set.get()), (std::set<int32_t>{2, 3, 4})) << "a copy, not the table's own";

  Owned<tMAB> copy(mdbapi::CopyRelTable(set.get()));
  mdbapi::MakeEmpty(set.get());
  EXPECT_EQ(mdbapi::ItemNum(copy.get()), 3);
  Owned<tMAB> whole(All());
  Owned<tMAB> wholeCopy(mdbapi::CopyRelTable(whole.get()));
  EXPECT_EQ(wholeCopy->Result(), nullptr) << "all records stay all records";

  mdbapi::FilterTable(wholeCopy.get(), table);
  EXPECT_EQ(mdbapi::ItemNum(table), 6);
  mdbapi::FilterTable(copy.get(), table);
  EXPECT_EQ(Guests(table), (std::set<int32_t>{2, 3, 4}));
  mdbapi::MakeEmpty(table);
  EXPECT_EQ(mdbapi::ItemNum(table), 0);

  Owned<tTable> fromHandler(mdbapi::GetTable(e.Handler("GUESTS")));
  EXPECT_EQ(fromHandler->tItemNum(), 6);

  EXPECT_THROW(mdbapi::DBTableToRel(nullptr), EDBException);
  EXPECT_THROW(mdbapi::CopyRelTable(nullptr), EDBException);
  EXPECT_THROW(mdbapi::FilterTable(copy.get(), nullptr), EDBException);
  EXPECT_THROW(mdbapi::GetTable(nullptr), EError);
  EXPECT_THROW(mdbapi::GetTable(e.db->Schema()), EError);
  EXPECT_THROW(mdbapi::MakeEmpty(e.db->Schema()), EError);
}

TEST_F(TableSets, PreFiltersOfTheDBBoundServices) {
  AddGuests(std::vector<std::pair<std::string, std::string>>(5));
  TSubSchema* guests = e.db->Schema()->FindSubSchemaAddr("GUESTS");
  TSubSchema* visits = e.db->Schema()->FindSubSchemaAddr("VISITS");
  EngineDb::Add(e.Table("VISITS"), {{"ВИЗИТ", 1}});
  Owned<tMAB> filter(All());
  const int32_t two = 2;
  filter->Select(opAnd, slLessEqual, 1, &two, nullptr);

  mdbapi::hFilterTable = filter.get();
  Owned<tMAB> narrowed(mdbapi::GetPreFilteredRelTable(guests, true));
  Owned<tMAB> other(mdbapi::GetPreFilteredRelTable(visits, true));
  mdbapi::hFilterTable = nullptr;
  EXPECT_EQ(Guests(narrowed.get()), (std::set<int32_t>{1, 2}));
  EXPECT_EQ(other->Result(), nullptr) << "a filter of another table is not applied";
  EXPECT_EQ(mdbapi::ItemNum(other.get()), 1);

  static tMAB* given = nullptr;
  given = filter.get();
  mdbapi::afGetRecRelTable = [](TSubSchema*) { return mdbapi::CopyRelTable(given); };
  Owned<tMAB> hooked(mdbapi::GetPreFilteredRelTable(visits, false));
  mdbapi::afGetRecRelTable = nullptr;
  EXPECT_EQ(mdbapi::ItemNum(hooked.get()), 2) << "the hook answers alone";
}

TEST_F(TableSets, SoundSelectionTakesTheCodesWithinTheTolerance) {
  const auto oem = [](const char* s) { return os::AnsiToOem(s); };
  AddGuests({{"", oem("И095")},
             {"", oem("И096")},
             {"", oem("И126")},
             {"", oem("И156")},
             {"", oem("И157")},
             {"", oem("К126")}});
  const std::string name = oem("Ивгр");
  ASSERT_EQ(Soundex(name), oem("И126"));
  const int16_t nameField = static_cast<int16_t>(mdbapi::FieldNum(e.Handler("GUESTS"), "NAME"));
  struct Case {
    uint8_t tolerance;
    std::set<int32_t> want;
  } cases[] = {{30, {2, 3, 4}}, {0, {3}}, {200, {1, 2, 3, 4, 5}}};
  for (const Case& c : cases) {
    Owned<tMAB> set(All());
    mdbapi::Select(set.get(), opAnd, slSound, nameField, name.c_str(), &c.tolerance);
    EXPECT_EQ(Guests(set.get()), c.want) << int(c.tolerance);
  }
  Owned<tMAB> set(All());
  const uint8_t t = 1;
  EXPECT_THROW(mdbapi::Select(set.get(), opAnd, slSound, 1, name.c_str(), &t), EError);
  EXPECT_THROW(mdbapi::Select(set.get(), opAnd, slOSK, 1, name.c_str(), nullptr), EError);
}

TEST_F(TableSets, OSKSelectionTakesTheKeyAsAPrefix) {
  const std::string longName = os::AnsiToOem("Иванова");
  const std::string longKey = StrToOSK_OEM(longName);
  ASSERT_GT(longKey.size(), 2u);
  std::string shortName, shortKey;
  for (const char* candidate : {"Ли", "Ло", "Ю", "Ая", "Ра"}) {
    shortName = os::AnsiToOem(candidate);
    shortKey = StrToOSK_OEM(shortName);
    if (!shortKey.empty() && shortKey.size() <= 2 && shortKey != shortName) break;
  }
  ASSERT_TRUE(!shortKey.empty() && shortKey.size() <= 2 && shortKey != shortName);
  AddGuests({{longKey, ""},
             {longKey + "X", ""},
             {longKey.substr(0, 2), ""},
             {shortKey, ""},
             {shortKey + "Z", ""},
             {shortName + os::AnsiToOem("Г"), ""}});
  const int16_t nameField = static_cast<int16_t>(mdbapi::FieldNum(e.Handler("GUESTS"), "NAME"));
  Owned<tMAB> byLong(All());
  mdbapi::Select(byLong.get(), opAnd, slOSK, nameField, longName.c_str(), nullptr);
  EXPECT_EQ(Guests(byLong.get()), (std::set<int32_t>{1, 2}));

  // A short key: the key itself, and what begins with the searched text.
  Owned<tMAB> byShort(All());
  const int32_t upTo = 5;
  byShort->Select(opAnd, slLessEqual, 1, &upTo, nullptr);
  mdbapi::Select(byShort.get(), opAnd, slOSK, nameField, shortName.c_str(), nullptr);
  EXPECT_EQ(Guests(byShort.get()), (std::set<int32_t>{4})) << "within the set only";
  Owned<tMAB> all(All());
  Owned<trMAB> fresh(
      mdbapi::Select(all.get(), opNewAnd, slOSK, nameField, shortName.c_str(), nullptr));
  EXPECT_EQ(Guests(static_cast<tMAB*>(fresh.get())), (std::set<int32_t>{4, 6}));
  EXPECT_EQ(all->Result(), nullptr) << "the receiver of a new form is unchanged";
}

TEST_F(TableSets, DateAndTimeRangesAgreeWithTheMoments) {
  struct Row {
    uint16_t date;
    int32_t time;
  };
  std::vector<Row> rows;
  for (uint16_t d = 10; d <= 14; ++d) {
    for (int32_t t : {0, 3600, 7200}) rows.push_back({d, t});
  }
  tTabSelect* t = e.Table("GUESTS");
  for (size_t i = 0; i < rows.size(); ++i) {
    EngineDb::Add(t, {{"ГОСТЬ", static_cast<int32_t>(i + 1)},
                      {"ДатаИзмен.", rows[i].date},
                      {"ВремяИзмен", rows[i].time}});
  }
  struct Case {
    uint16_t d1, d2;
    int32_t t1, t2;
    bool withTime;
  } cases[] = {{11, 13, 3600, 3600, true}, {11, 11, 0, 3600, true},  {12, 12, 7200, 0, true},
               {10, 14, 7200, 0, true},    {11, 13, 7200, 0, false}, {12, 12, 7200, 0, false},
               {12, 12, 0, 7200, false}};
  for (const Case& c : cases) {
    tTabSelect* table = e.Table("GUESTS");
    mdbapi::SelKeysTableBetweenDates(table, c.d1, c.d2, c.t1, c.t2, "ДатаИзмен.",
                                     c.withTime ? "ВремяИзмен" : "");
    std::set<int32_t> want;
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto at = [&](uint16_t d, int32_t tm) { return std::pair(d, c.withTime ? tm : 0); };
      const bool in = c.withTime ? at(c.d1, c.t1) <= at(rows[i].date, rows[i].time) &&
                                       at(rows[i].date, rows[i].time) <= at(c.d2, c.t2)
                                 : !(c.d1 == c.d2 && c.t2 < c.t1) && c.d1 <= rows[i].date &&
                                       rows[i].date <= c.d2;
      if (in) want.insert(static_cast<int32_t>(i + 1));
    }
    EXPECT_EQ(Guests(table), want)
        << c.d1 << " " << c.t1 << " .. " << c.d2 << " " << c.t2 << " " << c.withTime;
    FreeObject(table);
  }
  tTabSelect* table = e.Table("GUESTS");
  mdbapi::SelKeysTableBetweenDates(table, 11, 11, 0, 0, "НЕТ", "");
  EXPECT_EQ(table->tItemNum(), static_cast<int32_t>(rows.size())) << "no date field: unchanged";
}

TEST_F(TableSets, TransferPathsMoveToAnotherTable) {
  TSubSchema* guests = e.db->Schema()->FindSubSchemaAddr("GUESTS");
  TSubSchema* visits = e.db->Schema()->FindSubSchemaAddr("VISITS");
  const auto num = [](TSubSchema* t, const char* f) {
    return static_cast<int16_t>(mdbapi::FieldNum(t, f));
  };
  tTransferInfo path;
  path.Items = {{visits, -1, num(visits, "ГОСТЬ")}, {guests, num(guests, "ГОСТЬ"), -1}};
  mdbapi::TITransferToTable(&path, guests);
  EXPECT_EQ(path.Items[0], (tTransferEntry{guests, -1, num(guests, "ГОСТЬ")}));
  EXPECT_EQ(path.Items[1], (tTransferEntry{guests, num(guests, "ГОСТЬ"), -1}));
  tTransferInfo empty;
  mdbapi::TITransferToTable(&empty, guests);
  mdbapi::TITransferToTable(nullptr, guests);
  EXPECT_TRUE(empty.Items.empty());
}

}  // namespace
