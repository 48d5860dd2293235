// The tool bar's counts against a direct count: a fixture of registrations
// in every state the counts tell apart (blocked, departed, dated today,
// accepted by the state system, corrected) with sends of each export type,
// processed or not, answered with each result or not, is written through
// the engine; each of the 19 requests must select exactly the records that
// reading the rows one by one finds. The counts kept between refreshes
// follow every write to a table they read, this station's or another's,
// and are read again only then. And the waiting files of a folder.
#include "app/workspace/tool_bar_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "app/common/send_state_limits.h"
#include "core/dates/sdate.h"
#include "core/sys/identity.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "platform/rtl/format.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_connection.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"

using testsupport::AddRow;

namespace {

struct Send {
  int type;        // PROTOCOL "ТипВыгруз"
  bool processed;  // "ДатаОбраб" set
  int answer;      // 0: none; else the answer's "КодЗагруз"
  bool last;       // "ПослВыгр"
};

struct Registration {
  bool blocked, departed, departsToday, today, departureId, registrationId, reason;
  std::vector<Send> sends;
};

bool Sent(const Registration& r, int type) {
  for (const Send& s : r.sends)
    if (s.type == type) return true;
  return false;
}
bool AnyLink(const Registration& r, const std::function<bool(const Send&)>& test) {
  for (const Send& s : r.sends)
    if (test(s)) return true;
  return false;
}

// What each record count takes in, judged on one registration at a time:
// the direct count the tool bar's number must equal.
using Rule = std::function<bool(const Registration&)>;

const std::map<std::string, Rule>& ForeignRules() {
  static const std::map<std::string, Rule> rules = {
      {"Label_Registry_ShowAll", [](const Registration&) { return true; }},
      {"Label_Unreg_ShowAll", [](const Registration& r) { return !r.blocked && !r.departed; }},
      {"Label_Registry_ShowToday", [](const Registration& r) { return r.today; }},
      {"Label_Unreg_ShowToday",
       [](const Registration& r) { return r.departsToday && !r.departed && !r.blocked; }},
      {"Label_Export_ShowData_Registry",
       [](const Registration& r) {
         return !r.blocked && !r.departureId && ((!Sent(r, 5) && r.reason) || !Sent(r, 2));
       }},
      {"Label_Export_ShowData_Unreg",
       [](const Registration& r) {
         return !r.blocked && r.departed && !r.departureId && !Sent(r, 3);
       }},
      {"Label_AnswerError_Registry",
       [](const Registration& r) {
         return !r.blocked && !r.registrationId && !r.departureId && AnyLink(r, [](const Send& s) {
           return (s.type == 2 && s.answer != 0 && s.answer != 1) ||
                  (s.type == 5 && s.processed && s.answer != 1);
         });
       }},
      {"Label_AnswerError_Unreg",
       [](const Registration& r) {
         return !r.blocked && !r.departureId &&
                AnyLink(r, [](const Send& s) { return s.type == 3 && s.answer != 0; });
       }},
      {"Label_NoAnswer_Registry",
       [](const Registration& r) {
         return !r.blocked && !r.registrationId && AnyLink(r, [](const Send& s) {
           return (s.type == 2 || s.type == 5) && !s.processed;
         });
       }},
      {"Label_NoAnswer_Unreg",
       [](const Registration& r) {
         return !r.blocked && !r.departureId && AnyLink(r, [](const Send& s) {
           return s.type == 3 && !s.processed && s.answer == 0;
         });
       }},
  };
  return rules;
}

const std::map<std::string, Rule>& RussianRules() {
  static const std::map<std::string, Rule> rules = {
      {"Label_RegRF_ShowAll", [](const Registration&) { return true; }},
      {"Label_RegRF_ShowToday", [](const Registration& r) { return r.today; }},
      {"Label_Export_ShowData_RegRF",
       [](const Registration& r) { return !r.blocked && !r.registrationId && !Sent(r, 6); }},
      {"Label_AnswerError_RegRF",
       [](const Registration& r) {
         return !r.blocked && !r.registrationId &&
                AnyLink(r, [](const Send& s) { return s.last && s.type == 6 && s.answer == 2; });
       }},
      {"Label_NoAnswer_RegRF",
       [](const Registration& r) {
         return !r.blocked && !r.registrationId && AnyLink(r, [](const Send& s) {
           return s.type == 6 && !s.processed && s.answer == 0;
         });
       }},
  };
  return rules;
}

std::vector<Registration> MakeRegistrations(std::mt19937& random, int Count,
                                            std::vector<int> Types) {
  std::vector<Registration> out;
  auto coin = [&] { return random() % 2 == 0; };
  for (int i = 0; i < Count; ++i) {
    Registration r{coin(), coin(), coin(), coin(), random() % 4 == 0, random() % 4 == 0,
                   coin(), {}};
    const int sends = static_cast<int>(random() % 3);
    for (int s = 0; s < sends; ++s) {
      r.sends.push_back(
          {Types[random() % Types.size()], coin(), static_cast<int>(random() % 3), coin()});
    }
    out.push_back(r);
  }
  return out;
}

void DescribeCounted(TSchemaDef* d) {
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
  ksttest::AddExportDemoTables(d);
  ksttest::AddWorkspaceDemoTables(d);
}

// Every field of every row of Table set by Change.
void ChangeAll(TMeridDB_Connection* Connection, const char* Table,
               const std::function<void(TMeridDB_Table&)>& Change) {
  Owned<TMeridDB_Table> t(Connection->OpenDataSet(Table, true));
  for (t->First(); !t->Eof(); t->Next()) {
    t->Edit();
    Change(*t);
    t->Post();
  }
}

// The labels' texts read afresh, and through the cache; the counts of the
// files are left out (no folder).
std::map<std::string, std::string> FreshTexts(TCustomConnection* Connection, SDate Day) {
  std::map<std::string, std::string> texts;
  for (const TToolBarCount& count : KaloToolBarCounts(Day))
    if (!count.Table.empty()) texts[count.Label] = CountText(Connection, count);
  return texts;
}
std::map<std::string, std::string> KeptTexts(TToolBarCountCache& Cache,
                                             TCustomConnection* Connection, SDate Day) {
  std::map<std::string, std::string> texts;
  for (const TToolBarCount& count : KaloToolBarCounts(Day))
    if (!count.Table.empty()) texts[count.Label] = Cache.Text(Connection, count);
  return texts;
}
// The labels' texts as a refresh plans them, after as many idle turns as
// the waiting counts take (Turns, when given, stops earlier).
std::map<std::string, std::string> SlicedTexts(TToolBarCountCache& Cache,
                                               TCustomConnection* Connection, SDate Day,
                                               int Turns = -1) {
  std::map<std::string, std::string> texts;
  for (const TToolBarCount& count : KaloToolBarCounts(Day))
    if (!count.Table.empty()) texts[count.Label] = Cache.Plan(Connection, count);
  for (int turn = 0; Cache.Waiting() && turn != Turns; ++turn) {
    if (turn > 100000) ADD_FAILURE() << "the waiting counts never end";
    if (turn > 100000) break;
    if (const auto done = Cache.CountNext(Connection)) texts[done->first] = done->second;
  }
  return texts;
}
// The record counts that read Table.
int CountsReading(const std::string& Table) {
  int n = 0;
  for (const TToolBarCount& count : KaloToolBarCounts(Today())) {
    const std::vector<std::string> tables = CountedTables(count);
    n += std::find(tables.begin(), tables.end(), Table) != tables.end() ? 1 : 0;
  }
  return n;
}

class ToolBarCounts : public ::testing::Test {
 protected:
  ToolBarCounts() : db_(DescribeCounted) {}

  TMeridDB_Connection* C() const { return db_.Connection(); }

  // The registrations and their sends, through the engine.
  void Write(const char* Table, const char* Key, const char* Links, const char* Record,
             const char* Answers, const char* AnswerKey, const std::vector<Registration>& regs) {
    const double today = SDateToDateTime(Today());
    const double yesterday = today - 1;
    for (size_t i = 0; i < regs.size(); ++i) {
      const Registration& r = regs[i];
      const int key = static_cast<int>(i) + 1;
      const bool foreign = std::string(Table) == "REGISTRY";
      Owned<TMeridDB_Table> t(C()->OpenDataSet(Table, true));
      t->Append();
      t->FieldByName(Key)->SetAsInteger(key);
      t->FieldByName("КодБлок")->SetAsInteger(r.blocked ? 3 : 0);
      t->FieldByName("ДатаРегист")->SetAsDateTime(r.today ? today : yesterday);
      t->FieldByName("КодРегТер")->SetAsString(r.registrationId ? "R-1" : "");
      if (foreign) {
        if (r.departed) t->FieldByName("ДатаУбытия")->SetAsDateTime(today);
        t->FieldByName("ДатаУбытПл")->SetAsDateTime(r.departsToday ? today : yesterday + 3);
        t->FieldByName("КодУбытТер")->SetAsString(r.departureId ? "U-1" : "");
        t->FieldByName("ПричинаИзм")->SetAsString(r.reason ? "Исправление" : "");
      }
      t->Post();
      for (const Send& s : r.sends) {
        AddRow(C(), "PROTOCOL", {{"КодПроток", ++protocol_}, {"ТипВыгруз", s.type}});
        Owned<TMeridDB_Table> link(C()->OpenDataSet(Links, true));
        link->Append();
        link->FieldByName(Record)->SetAsInteger(++link_);
        link->FieldByName(Key)->SetAsInteger(key);
        link->FieldByName("КодПроток")->SetAsInteger(protocol_);
        link->FieldByName("ПослВыгр")->SetAsBoolean(s.last);
        if (s.processed) link->FieldByName("ДатаОбраб")->SetAsDateTime(today);
        link->Post();
        if (s.answer != 0)
          AddRow(C(), Answers, {{AnswerKey, ++answer_}, {Record, link_}, {"КодЗагруз", s.answer}});
      }
    }
  }

  // Foreign guests' and Russian citizens' registrations in random states,
  // with random sends of their export types (and of another one).
  void WriteRandomRegistrations(uint32_t Seed) {
    std::mt19937 random(Seed);
    foreign_ = MakeRegistrations(random, 120, {2, 3, 5});
    russian_ = MakeRegistrations(random, 60, {6, 2});
    Write("REGISTRY", "КодРегистр", "REG_PROT", "КодЗаписи", "TER_ANSW", "КодОтвИГ", foreign_);
    link_ = answer_ = 0;
    Write("REG_RF", "КодРегРФ", "REGPR_RF", "КодЗаписРФ", "ANSW_RF", "КодОтвРФ", russian_);
  }

  // Registrations' sends become departures' and the other way round; the
  // answers' results turn between accepted and refused.
  void SwapExportTypes() {
    ChangeAll(C(), "PROTOCOL", [](TMeridDB_Table& t) {
      const int type = t.FieldByName("ТипВыгруз")->AsInteger();
      t.FieldByName("ТипВыгруз")->SetAsInteger(type == 2 ? 3 : type == 3 ? 2 : type);
    });
  }
  void SwapAnswerResults() {
    ChangeAll(C(), "TER_ANSW", [](TMeridDB_Table& t) {
      t.FieldByName("КодЗагруз")
          ->SetAsInteger(t.FieldByName("КодЗагруз")->AsInteger() == 1 ? 2 : 1);
    });
  }

  EngineConnection db_;
  int protocol_ = 0, link_ = 0, answer_ = 0;
  std::vector<Registration> foreign_, russian_;
};

TEST_F(ToolBarCounts, EachCountSelectsWhatReadingTheRowsFinds) {
  WriteRandomRegistrations(20241231);
  const std::vector<Registration>& foreign = foreign_;
  const std::vector<Registration>& russian = russian_;
  for (int i = 1; i <= 7; ++i)
    AddRow(C(), "PREDREG", {{"КодПредРег", i}, {"КодГос-ва", i % 3 == 0 ? 172 : 40 + i}});

  TempDir start;
  const std::string saved = StartDirectory;
  StartDirectory = start.path();
  int checked = 0;
  for (const TToolBarCount& count : KaloToolBarCounts(Today())) {
    SCOPED_TRACE(count.Label);
    std::string expected;
    if (count.Table.empty()) {
      expected = "Доступно (0)";  // no folder yet
    } else if (count.Table == "PREDREG") {
      expected = count.Label == "Label_PredReg_ShowRF" ? "Гр. РФ (2)" : "ИГ (5)";
    } else {
      const bool isForeign = count.Table == "REGISTRY";
      const Rule& rule = (isForeign ? ForeignRules() : RussianRules()).at(count.Label);
      int n = 0;
      for (const Registration& r : isForeign ? foreign : russian) n += rule(r) ? 1 : 0;
      expected = Format(count.Format.c_str(), n);
    }
    EXPECT_EQ(CountText(C(), count), expected);
    ++checked;
  }
  StartDirectory = saved;
  EXPECT_EQ(checked, 19);
}

// The desktop of waiting registrations lists what the tool bar's "to
// export" and "no answer" counts of the table take in together.
TEST_F(ToolBarCounts, TheWaitingRegistrationsAreThoseNotSentOrNotAnswered) {
  WriteRandomRegistrations(20261220);
  struct Case {
    const char* table;
    std::string limits;
    const std::map<std::string, Rule>& rules;
    std::vector<const char*> labels;
    const std::vector<Registration>& registrations;
  };
  const Case cases[] = {
      {"REGISTRY",
       sendlimits::WaitingRegistry(),
       ForeignRules(),
       {"Label_Export_ShowData_Registry", "Label_Export_ShowData_Unreg", "Label_NoAnswer_Registry",
        "Label_NoAnswer_Unreg"},
       foreign_},
      {"REG_RF",
       sendlimits::WaitingRegRF(),
       RussianRules(),
       {"Label_Export_ShowData_RegRF", "Label_NoAnswer_RegRF"},
       russian_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    int waiting = 0;
    for (const Registration& r : c.registrations) {
      bool any = false;
      for (const char* label : c.labels) any = any || c.rules.at(label)(r);
      waiting += any ? 1 : 0;
    }
    EXPECT_GT(waiting, 0);
    EXPECT_LT(waiting, static_cast<int>(c.registrations.size()));
    EXPECT_EQ(CountRecords(C(), c.table, c.limits), waiting);
  }
}

// Each write changes what some counts show; the kept counts must show the
// same as a fresh count, and only the counts reading the written table are
// read again.
TEST_F(ToolBarCounts, KeptCountsFollowEveryWriteToATableTheyRead) {
  WriteRandomRegistrations(20261230);
  AddRow(C(), "PREDREG", {{"КодПредРег", 1}, {"КодГос-ва", 172}});
  const SDate today = Today();
  TToolBarCountCache cache;
  ASSERT_EQ(KeptTexts(cache, C(), today), FreshTexts(C(), today));
  const int all = cache.Counted();
  EXPECT_EQ(all, 17);
  KeptTexts(cache, C(), today);
  EXPECT_EQ(cache.Counted(), all) << "nothing changed, nothing is counted again";

  struct Write {
    const char* table;
    std::function<void()> run;
  };
  const Write writes[] = {
      {"REGISTRY",
       [&] {
         ChangeAll(C(), "REGISTRY", [](TMeridDB_Table& t) {
           t.FieldByName("КодБлок")->SetAsInteger(t.FieldByName("КодБлок")->AsInteger() == 0 ? 3
                                                                                             : 0);
         });
       }},
      {"REG_PROT",
       [&] {
         ChangeAll(C(), "REG_PROT",
                   [](TMeridDB_Table& t) { t.FieldByName("ДатаОбраб")->SetAsDateTime(0); });
       }},
      {"PROTOCOL", [&] { SwapExportTypes(); }},
      {"TER_ANSW", [&] { SwapAnswerResults(); }},
      {"REG_RF",
       [&] {
         ChangeAll(C(), "REG_RF",
                   [](TMeridDB_Table& t) { t.FieldByName("КодРегТер")->SetAsString(""); });
       }},
      {"REGPR_RF",
       [&] {
         ChangeAll(C(), "REGPR_RF", [](TMeridDB_Table& t) {
           t.FieldByName("ПослВыгр")->SetAsBoolean(!t.FieldByName("ПослВыгр")->AsBoolean());
         });
       }},
      {"ANSW_RF",
       [&] {
         ChangeAll(C(), "ANSW_RF",
                   [](TMeridDB_Table& t) { t.FieldByName("КодЗагруз")->SetAsInteger(2); });
       }},
      {"PREDREG",
       [&] {
         AddRow(C(), "PREDREG", {{"КодПредРег", 2}, {"КодГос-ва", 40}});
       }},
  };
  for (const Write& write : writes) {
    SCOPED_TRACE(write.table);
    const std::map<std::string, std::string> before = FreshTexts(C(), today);
    write.run();
    const std::map<std::string, std::string> after = FreshTexts(C(), today);
    ASSERT_NE(before, after) << "the write changes no count";
    const int counted = cache.Counted();
    EXPECT_EQ(KeptTexts(cache, C(), today), after);
    EXPECT_EQ(cache.Counted() - counted, CountsReading(write.table));
  }

  // A new day changes the requests of the counts of the day.
  const int counted = cache.Counted();
  EXPECT_EQ(KeptTexts(cache, C(), today + 1), FreshTexts(C(), today + 1));
  EXPECT_EQ(cache.Counted() - counted, 3);
}

// Counted a slice of keys a turn, each count sums to what the whole request
// selects, whatever the slices' width (dividing the keys evenly, not, more than all).
TEST_F(ToolBarCounts, TheSlicesOfACountAddUpToTheWholeCount) {
  WriteRandomRegistrations(20261231);
  for (int i = 1; i <= 3; ++i) AddRow(C(), "PREDREG", {{"КодПредРег", i}, {"КодГос-ва", 172}});
  const SDate today = Today();
  const std::map<std::string, std::string> fresh = FreshTexts(C(), today);
  for (const int keys : {4, 7, 1000}) {
    SCOPED_TRACE(keys);
    TToolBarCountCache cache;
    cache.SetDeferredFrom(0);
    cache.SetSliceRecords(keys);
    std::map<std::string, std::string> planned;
    for (const TToolBarCount& count : KaloToolBarCounts(today))
      if (!count.Table.empty()) planned[count.Label] = cache.Plan(C(), count);
    EXPECT_EQ(planned.at("Label_Registry_ShowAll"), "Все") << "no number before the count";
    EXPECT_EQ(planned.at("Label_PredReg_ShowRF"), "Гр. РФ") << "no key: one turn, whole";
    EXPECT_EQ(SlicedTexts(cache, C(), today), fresh);
    EXPECT_EQ(cache.Counted(), 17);
    // 15 counts of a registration table, 120 and 60 keys; the two PREDREG
    // counts are read whole.
    const int slices = 10 * ((120 + keys - 1) / keys) + 5 * ((60 + keys - 1) / keys);
    EXPECT_EQ(cache.Slices(), slices);
    EXPECT_EQ(SlicedTexts(cache, C(), today), fresh);
    EXPECT_EQ(cache.Slices(), slices) << "kept: nothing is counted again";
  }
}

// A write between two slices of a count (to the registrations or to a
// table of their sends) starts it again, so its number is that of one
// state; a registration added above the largest key is in the last slice.
TEST_F(ToolBarCounts, AWriteBetweenSlicesStartsTheCountAgain) {
  WriteRandomRegistrations(20260101);
  const SDate today = Today();
  struct Write {
    const char* what;
    std::function<void()> run;
  };
  const Write writes[] = {
      {"a registration above the largest key",
       [&] {
         AddRow(C(), "REGISTRY", {{"КодРегистр", 9000}, {"КодБлок", 0}});
       }},
      {"the sends' export types", [&] { SwapExportTypes(); }},
      {"the answers", [&] { SwapAnswerResults(); }},
  };
  for (const Write& write : writes) {
    SCOPED_TRACE(write.what);
    const std::map<std::string, std::string> before = FreshTexts(C(), today);
    TToolBarCountCache cache;
    cache.SetDeferredFrom(0);
    cache.SetSliceRecords(10);
    // Halfway through the foreign guests' "to export" count, which reads
    // every table written here (6 + 5 * 12 slices before it).
    SlicedTexts(cache, C(), today, 70);
    ASSERT_TRUE(cache.Waiting());
    write.run();
    const std::map<std::string, std::string> after = FreshTexts(C(), today);
    ASSERT_NE(before, after) << "the write changes no count";
    EXPECT_EQ(SlicedTexts(cache, C(), today), after);
    EXPECT_GE(cache.Restarts(), 1);
  }
}

// At midnight the refresh's requests of the day change: a count of the day
// waiting with yesterday's request is replaced, the others keep their
// slices.
TEST_F(ToolBarCounts, ANewDayReplacesTheWaitingCountsOfTheDay) {
  WriteRandomRegistrations(20260102);
  const SDate today = Today();
  TToolBarCountCache cache;
  cache.SetDeferredFrom(0);
  cache.SetSliceRecords(10);
  // Three slices into the Russian citizens' count of the day (after 6 and
  // twice 12 slices).
  SlicedTexts(cache, C(), today, 33);
  ASSERT_TRUE(cache.Waiting());
  EXPECT_EQ(SlicedTexts(cache, C(), today + 1), FreshTexts(C(), today + 1));
  EXPECT_EQ(cache.Restarts(), 0);
  EXPECT_EQ(cache.Slices(), 10 * 12 + 5 * 6 + 3) << "only the three slices of the day again";
}

// Inside a transaction the counts are read but not kept: a rollback would
// take away rows they counted.
TEST_F(ToolBarCounts, ACountMadeInsideATransactionIsNotKept) {
  const TToolBarCount all = KaloToolBarCounts(Today())[1];
  ASSERT_EQ(all.Label, "Label_Registry_ShowAll");
  TToolBarCountCache cache;
  const int16_t id = C()->Transaction({"REGISTRY"});
  AddRow(C(), "REGISTRY", {{"КодРегистр", 1}});
  EXPECT_EQ(cache.Text(C(), all), "Все (1)");
  C()->RollBack(id);
  EXPECT_EQ(cache.Text(C(), all), "Все (0)");
}

// A slice is not read while a table of its count is in a transaction of
// this station (a rollback would take rows it saw): the count waits.
TEST_F(ToolBarCounts, ASlicedCountWaitsOutATransactionOfThisStation) {
  for (int key = 1; key <= 3; ++key) AddRow(C(), "REGISTRY", {{"КодРегистр", key}, {"КодБлок", 0}});
  TToolBarCountCache cache;
  cache.SetDeferredFrom(0);
  cache.SetSliceRecords(1);
  const SDate today = Today();
  SlicedTexts(cache, C(), today, 0);
  ASSERT_TRUE(cache.Waiting());
  const int16_t id = C()->Transaction({"REGISTRY"});
  AddRow(C(), "REGISTRY", {{"КодРегистр", 4}, {"КодБлок", 0}});
  EXPECT_FALSE(cache.CountNext(C()).has_value());
  EXPECT_TRUE(cache.Blocked());
  EXPECT_EQ(cache.Slices(), 0);
  C()->RollBack(id);
  const std::map<std::string, std::string> texts = SlicedTexts(cache, C(), today);
  EXPECT_FALSE(cache.Blocked());
  EXPECT_EQ(texts.at("Label_Registry_ShowAll"), "Все (3)");
  EXPECT_EQ(texts, FreshTexts(C(), today));
}

// Another station's committed write is seen at the next refresh.
TEST(ToolBarCountsOfStations, AnotherStationsWriteIsCountedAtTheNextRefresh) {
  TempDir dir;
  const std::string root = dir.path();
  // Forked before this process opens anything; released once it has counted.
  ChildProcess second([&](ChildProcess& self) {
    self.AwaitRelease();
    EngineConnection db(root, DescribeCounted, "ST2");
    for (int key = 3; key <= 5; ++key) AddRow(db.Connection(), "REGISTRY", {{"КодРегистр", key}});
    return 0;
  });
  EngineConnection db(root, DescribeCounted, "ST1");
  for (int key = 1; key <= 2; ++key) AddRow(db.Connection(), "REGISTRY", {{"КодРегистр", key}});
  const SDate today = Today();
  TToolBarCountCache cache;
  const std::map<std::string, std::string> first = KeptTexts(cache, db.Connection(), today);
  EXPECT_EQ(first.at("Label_Registry_ShowAll"), "Все (2)");
  second.Release();
  ASSERT_EQ(second.Join(120000), 0);
  const std::map<std::string, std::string> kept = KeptTexts(cache, db.Connection(), today);
  EXPECT_EQ(kept.at("Label_Registry_ShowAll"), "Все (5)");
  EXPECT_EQ(kept, FreshTexts(db.Connection(), today));
}

// Another station's committed write between two slices is in the count:
// its first slices are read again.
TEST(ToolBarCountsOfStations, AnotherStationsWriteBetweenSlicesIsCounted) {
  TempDir dir;
  const std::string root = dir.path();
  ChildProcess second([&](ChildProcess& self) {
    self.AwaitRelease();
    EngineConnection db(root, DescribeCounted, "ST2");
    for (int key = 31; key <= 35; ++key)
      AddRow(db.Connection(), "REGISTRY", {{"КодРегистр", key}, {"КодБлок", 0}});
    return 0;
  });
  EngineConnection db(root, DescribeCounted, "ST1");
  for (int key = 1; key <= 30; ++key)
    AddRow(db.Connection(), "REGISTRY", {{"КодРегистр", key}, {"КодБлок", 0}});
  const SDate today = Today();
  TToolBarCountCache cache;
  cache.SetDeferredFrom(0);
  cache.SetSliceRecords(5);
  // Six slices of "all", two of the next count.
  const std::map<std::string, std::string> early = SlicedTexts(cache, db.Connection(), today, 8);
  EXPECT_EQ(early.at("Label_Registry_ShowAll"), "Все (30)");
  EXPECT_EQ(early.at("Label_Unreg_ShowAll"), "Все");
  ASSERT_TRUE(cache.Waiting());
  second.Release();
  ASSERT_EQ(second.Join(120000), 0);
  const std::map<std::string, std::string> texts = SlicedTexts(cache, db.Connection(), today);
  EXPECT_EQ(texts.at("Label_Unreg_ShowAll"), "Все (35)");
  EXPECT_EQ(texts, FreshTexts(db.Connection(), today));
  EXPECT_GE(cache.Restarts(), 1);
}

TEST(CountFiles, TextFilesAreLeftOutAndMoreThanAHundredShowAsALimit) {
  TempDir folder;
  EXPECT_EQ(CountFiles(folder.path() + "/none", ".txt"), "0");
  std::filesystem::create_directory(folder / "sub");  // folders are not files
  for (int i = 0; i < 3; ++i) std::ofstream(folder / ("log" + std::to_string(i) + ".TXT"));
  for (int i = 0; i < 100; ++i) std::ofstream(folder / ("FrOrg" + std::to_string(i) + ".xml"));
  EXPECT_EQ(CountFiles(folder.path(), ".txt"), "100");
  std::ofstream(folder / "FrOrg100.zip");
  EXPECT_EQ(CountFiles(folder.path(), ".txt"), ">100");
}

}  // namespace
