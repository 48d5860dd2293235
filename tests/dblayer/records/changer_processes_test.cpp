// Registration cards posted through record changers by real stations, each
// in its own process, over the demo database.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/bus/bus.h"
#include "core/text/strings.h"
#include "dblayer/records/changer.h"
#include "dblayer/records/int_record.h"
#include "dblayer/startup/ks_init.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/dblayer/startup/engine_station.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_root.h"
#include "tests/support/temp_dir.h"

namespace {

using Fields = std::vector<std::pair<const char*, const char*>>;

// Station `name` of the demo database in `root`: the engine started, the
// station registered, the database open, its tables made by the first
// station and shared between stations.
class DemoStation {
 public:
  DemoStation(const std::string& root, const std::string& name) : station_(root, name) {
    ksInstall(station_.Kst());
    db_ = DataBaseOpen(station_.Kst(), true);
    for (int i = 0; i < db_->Schema()->get_SubSchemaCount(); ++i) {
      TSubSchema* table = db_->Schema()->get_SubSchema(i);
      table->PutModeOpen(7);
      if (!ExistTable(true, table)) CreateTable(true, table);
    }
  }
  ~DemoStation() {
    FreeObject(db_);
    ksUnInstall();
  }
  DemoStation(const DemoStation&) = delete;
  DemoStation& operator=(const DemoStation&) = delete;

  // A table object over all guests (its handler owns it).
  tTabSelect* Guests() { return dynamic_cast<tTabSelect*>(db_->GetSubNotVirtTable("GUESTS")); }

 private:
  dbtest::EngineStation station_;
  TSubd* db_ = nullptr;
};

// Starts `operation` on the record at `position` (0 for an add), writes the
// fields as a form does (values with the editable bit; a new card's key, not
// 0, as the key generator gives it) and finishes.
void Post(tChangerBase* changer, uint16_t operation, int32_t position, const Fields& fields = {},
          int64_t key = 0) {
  changer->SetParams(position);
  changer->Start_Change_Rec(operation);
  tIARecord* image = changer->Image()->Record();
  if (key != 0) image->SetField(image->FieldFromName("ИД"), &key);
  for (const auto& [name, value] : fields) {
    image->SetAsString(name, value);
    const int16_t n = image->FieldFromName(name);
    image->SetSpecific(n, image->FieldSpecific(n) | kSpecEdit);
  }
  changer->Finish_Change_Rec(operation);
}

std::string Text(tTable* table, const char* field) {
  return TrimRightSp(table->OwnPIRec()->GetAsString(field));
}

// "surname first name" of every guest in the selection, sorted.
std::vector<std::string> Guests(tTable* table) {
  std::vector<std::string> out;
  for (int32_t i = 1; i <= table->tItemNum(); ++i) {
    table->ItemGet(i);
    out.push_back(Text(table, "ФАМИЛИЯ") + " " + Text(table, "ИМЯ"));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The row of `surname` in the selection; 0 when none.
int32_t Find(tTable* table, const std::string& surname) {
  for (int32_t i = 1; i <= table->tItemNum(); ++i) {
    table->ItemGet(i);
    if (Text(table, "ФАМИЛИЯ") == surname) return i;
  }
  return 0;
}

template <class Body>
void InTransaction(tTable* table, Body body) {
  AddTransTab(table);
  int16_t level = 0;
  StartTransaction(level);
  try {
    body();
  } catch (...) {
    RollBack();
    throw;
  }
  Commit(level, false);
}

TEST(ChangerProcesses, AddEditCopyAndDeleteSurviveTheStation) {
  TempDir dir;
  const std::string root = dir.path();
  PlaceDemo(root);
  ChildProcess writer([&]() {
    DemoStation station(root, "ST1");
    tTabSelect* guests = station.Guests();
    Owned<tChangerBase> changer(CreateChanger(guests));
    changer->Rights = 7;
    InTransaction(guests, [&] {
      Post(changer.get(), kOpAdd, 0, {{"ФАМИЛИЯ", "Иванов"}, {"ИМЯ", "Иван"}}, 1);
      Post(changer.get(), kOpAdd, 0, {{"ФАМИЛИЯ", "Петров"}}, 2);
      Post(changer.get(), kOpAdd, 0, {{"ФАМИЛИЯ", "Сидоров"}}, 3);
    });
    InTransaction(guests, [&] {
      Post(changer.get(), kOpEdit, Find(guests, "Петров"), {{"ИМЯ", "Пётр"}});
      Post(changer.get(), kOpCopy, Find(guests, "Иванов"), {}, 4);
      Post(changer.get(), kOpDelete, Find(guests, "Сидоров"));
    });
    // A roll-back leaves nothing of its add.
    AddTransTab(guests);
    int16_t level = 0;
    StartTransaction(level);
    Post(changer.get(), kOpAdd, 0, {{"ФАМИЛИЯ", "Лишний"}}, 5);
    RollBack();
    if (changer->RecordNumber() != 0 || (changer->GetState() & soaPhysical)) return 2;
    return 0;
  });
  ASSERT_EQ(writer.Join(), 0);

  DemoStation reader(root, "ST2");
  tTabSelect* guests = reader.Guests();
  EXPECT_EQ(Guests(guests),
            (std::vector<std::string>{"Иванов Иван", "Иванов Иван", "Петров Пётр"}));
  // The copy is a record of its own, with its key.
  std::vector<int64_t> keys;
  for (int32_t i = 1; i <= guests->tItemNum(); ++i) {
    guests->ItemGet(i);
    int64_t key = 0;
    guests->OwnPIRec()->GetField(guests->OwnPIRec()->FieldFromName("ИД"), &key);
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int64_t>{1, 2, 4}));
}

// The body of a second station's process: once released, it edits the
// guest named Surname with Values in a transaction of its own, says so, and
// waits to be released again.
void EditAsAnotherStation(ChildProcess& Self, const std::string& Root, const char* Surname,
                          const Fields& Values) {
  Self.AwaitRelease();
  DemoStation station(Root, "ST2");
  tTabSelect* guests = station.Guests();
  Owned<tChangerBase> changer(CreateChanger(guests));
  changer->Rights = 7;
  InTransaction(guests, [&] { Post(changer.get(), kOpEdit, Find(guests, Surname), Values); });
  Self.Ready();
  Self.AwaitRelease();
}

// A second station edits the record the first one shows; the first sees
// the change once its changer touches the table.
TEST(ChangerProcesses, AnotherStationsEditIsSeenAfterTouch) {
  TempDir dir;
  const std::string root = dir.path();
  PlaceDemo(root);
  ChildProcess other([&](ChildProcess& self) {
    EditAsAnotherStation(self, root, "Иванов", {{"ИМЯ", "Иван"}});
  });
  DemoStation station(root, "ST1");
  tTabSelect* guests = station.Guests();
  Owned<tChangerBase> changer(CreateChanger(guests));
  changer->Rights = 7;
  InTransaction(guests, [&] { Post(changer.get(), kOpAdd, 0, {{"ФАМИЛИЯ", "Иванов"}}, 1); });
  const int32_t recNo = changer->RecordNumber();
  ASSERT_GT(recNo, 0);
  tTabSelect* shown = station.Guests();
  ASSERT_EQ(Guests(shown), std::vector<std::string>{"Иванов "});

  other.Release();
  ASSERT_TRUE(other.WaitReady());
  EXPECT_EQ(Guests(shown), std::vector<std::string>{"Иванов "}) << "the selection as it was read";
  Owned<tChangerBase> viewer(CreateChanger(shown));
  viewer->SetPhNumber(recNo);
  viewer->Touch();
  EXPECT_EQ(Guests(shown), std::vector<std::string>{"Иванов Иван"});
  EXPECT_EQ(viewer->FreshTable(), 1);
  other.Release();
  EXPECT_EQ(other.Join(), 0);
}

// Another station commits its edit of a record after this station's edit of
// it was written but before the writer took the stored values back (while a
// second changer of the record hears of the edit): the writer's image and
// the table's row then hold what the other station stored.
void LetTheOtherStationCommit(void* process, TComEvent&) {
  auto* other = static_cast<ChildProcess*>(process);
  other->Release();
  other->WaitReady();
}

TEST(ChangerProcesses, AnotherStationsCommitRightAfterAnEditIsReadBack) {
  TempDir dir;
  const std::string root = dir.path();
  PlaceDemo(root);
  ChildProcess other([&](ChildProcess& self) {
    EditAsAnotherStation(self, root, "Петров", {{"ФАМИЛИЯ", "Сидоров"}, {"ИМЯ", "Сидор"}});
  });
  DemoStation station(root, "ST1");
  tTabSelect* guests = station.Guests();
  Owned<tChangerBase> writer(CreateChanger(guests));
  writer->Rights = 7;
  InTransaction(guests, [&] { Post(writer.get(), kOpAdd, 0, {{"ФАМИЛИЯ", "Иванов"}}, 1); });
  const int32_t recNo = writer->RecordNumber();
  ASSERT_GT(recNo, 0);
  Owned<tChangerBase> second(CreateChanger(guests));
  second->Rights = 7;
  second->SetPhNumber(recNo);
  second->Start_Change_Rec(kOpEdit);
  InstallEventHandler(second.get(), kEvChangerRefreshed,
                      ProcToEventHandler(&other, &LetTheOtherStationCommit));

  Post(writer.get(), kOpEdit, Find(guests, "Иванов"), {{"ФАМИЛИЯ", "Петров"}});
  tIARecord* image = writer->Image()->Record();
  EXPECT_EQ(TrimRightSp(image->GetAsString("ФАМИЛИЯ")), "Сидоров");
  EXPECT_EQ(Text(guests, "ФАМИЛИЯ"), "Сидоров");
  EXPECT_EQ(Text(guests, "ИМЯ"), "Сидор");
  EXPECT_EQ(Guests(guests), std::vector<std::string>{"Сидоров Сидор"});
  other.Release();
  EXPECT_EQ(other.Join(), 0);
}

// Many cards posted inside one transaction, as a batch of pre-registrations
// is: the selection shows every add, edit and delete at once; a transaction
// of adds and edits rolled back leaves the selection as it was; another
// station sees what was committed.
TEST(ChangerProcesses, ManyWritesInOneTransactionAreSeenAtOnceAndAfterCommit) {
  TempDir dir;
  const std::string root = dir.path();
  PlaceDemo(root);
  auto name = [](int i) { return "Гость" + std::to_string(i); };
  std::vector<std::string> expected;
  for (int i = 1; i <= 150; ++i) {
    if (i % 7 != 0) expected.push_back(name(i) + (i % 5 == 0 ? " Правка" : " "));
  }
  std::sort(expected.begin(), expected.end());
  ChildProcess reader([&](ChildProcess& self) {
    self.AwaitRelease();
    DemoStation station(root, "ST2");
    return Guests(station.Guests()) == expected ? 0 : 1;
  });

  DemoStation station(root, "ST1");
  tTabSelect* guests = station.Guests();
  Owned<tChangerBase> changer(CreateChanger(guests));
  changer->Rights = 7;
  InTransaction(guests, [&] {
    for (int i = 1; i <= 150; ++i) {
      Post(changer.get(), kOpAdd, 0, {{"ФАМИЛИЯ", name(i).c_str()}}, i);
      ASSERT_EQ(guests->tItemNum(), i);
      guests->ItemGet(changer->LogicalPosition());
      ASSERT_EQ(Text(guests, "ФАМИЛИЯ"), name(i));
    }
    for (int i = 5; i <= 150; i += 5) {
      const int32_t row = Find(guests, name(i));
      Post(changer.get(), kOpEdit, row, {{"ИМЯ", "Правка"}});
      guests->ItemGet(row);
      ASSERT_EQ(Text(guests, "ИМЯ"), "Правка") << i;
    }
    for (int i = 7; i <= 150; i += 7) {
      Post(changer.get(), kOpDelete, Find(guests, name(i)));
      ASSERT_EQ(Find(guests, name(i)), 0) << i;
    }
  });
  ASSERT_EQ(Guests(guests), expected);

  AddTransTab(guests);
  int16_t level = 0;
  StartTransaction(level);
  for (int i = 151; i <= 170; ++i)
    Post(changer.get(), kOpAdd, 0, {{"ФАМИЛИЯ", name(i).c_str()}}, i);
  Post(changer.get(), kOpEdit, Find(guests, name(10)), {{"ИМЯ", "Откат"}});
  EXPECT_EQ(guests->tItemNum(), static_cast<int32_t>(expected.size()) + 20);
  RollBack();
  EXPECT_EQ(Guests(guests), expected) << "as before the rolled-back transaction";

  reader.Release();
  EXPECT_EQ(reader.Join(), 0);
}

// A selection sorted by surname, empty at first, keeps its order while
// cards are added out of order inside one transaction.
TEST(ChangerProcesses, ASortedSelectionStaysSortedThroughATransactionOfAdds) {
  TempDir dir;
  const std::string root = dir.path();
  PlaceDemo(root);
  DemoStation station(root, "ST1");
  tTabSelect* guests = station.Guests();
  Owned<tChangerBase> changer(CreateChanger(guests));
  changer->Rights = 7;
  guests->SetSortField("ФАМИЛИЯ", stAscend);
  guests->Sort();
  const std::vector<std::string> surnames = {"Я", "Б", "Э", "А", "М"};
  InTransaction(guests, [&] {
    for (size_t i = 0; i < surnames.size(); ++i) {
      Post(changer.get(), kOpAdd, 0, {{"ФАМИЛИЯ", surnames[i].c_str()}},
           static_cast<int64_t>(i) + 1);
    }
    std::vector<std::string> shown;
    for (int32_t i = 1; i <= guests->tItemNum(); ++i) {
      guests->ItemGet(i);
      shown.push_back(Text(guests, "ФАМИЛИЯ"));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"А", "Б", "М", "Э", "Я"}));
  });
}

// Rounds of transactions of cards posted by `station`'s changer under
// surnames starting with `own`, while a station posting under `other` does
// the same: inside each transaction the selection shows every own card as
// soon as it is posted, on top of whole transactions of the other station,
// never part of one. 0, or the number of the check that failed.
int PostRounds(DemoStation& station, const std::string& own, const std::string& other) {
  // A start refused while the other station's transaction holds the table
  // is tried again after a short pause (a bounded number of times).
  static int tries = 0;
  const TTraStartWaitProc previous = TraStartWaitProc;
  TraStartWaitProc = [](bool start, const std::string&, int32_t) {
    if (!start) {
      tries = 0;
      return true;
    }
    ::usleep(500);
    return ++tries < 200000;
  };
  constexpr int kRounds = 8;
  constexpr int kPerTransaction = 12;
  tTabSelect* guests = station.Guests();
  Owned<tChangerBase> changer(CreateChanger(guests));
  changer->Rights = 7;
  const int64_t keyBase = own < other ? 0 : 1000;
  int failed = 0;
  for (int round = 0; round < kRounds && failed == 0; ++round) {
    InTransaction(guests, [&] {
      guests->KeyRecovery();
      const int32_t before = guests->tItemNum();
      for (int k = 1; k <= kPerTransaction && failed == 0; ++k) {
        const std::string surname = own + std::to_string(round * kPerTransaction + k);
        Post(changer.get(), kOpAdd, 0, {{"ФАМИЛИЯ", surname.c_str()}},
             keyBase + round * kPerTransaction + k);
        guests->ItemGet(changer->LogicalPosition());
        if (guests->tItemNum() != before + k) failed = 1;
        if (failed == 0 && Text(guests, "ФАМИЛИЯ") != surname) failed = 2;
      }
      int mine = 0;
      int theirs = 0;
      for (const std::string& guest : Guests(guests)) {
        mine += guest.rfind(own, 0) == 0;
        theirs += guest.rfind(other, 0) == 0;
      }
      if (failed == 0 && mine != (round + 1) * kPerTransaction) failed = 3;
      if (failed == 0 && theirs % kPerTransaction != 0) failed = 4;
    });
  }
  TraStartWaitProc = previous;
  return failed;
}

// Two stations post cards into one table in transactions at once: each one's
// selection follows its own writes inside its transaction and shows the
// other's only as whole committed transactions.
TEST(ChangerProcesses, OwnWritesInATransactionBesideAnotherStationsTransactions) {
  TempDir dir;
  const std::string root = dir.path();
  PlaceDemo(root);
  { DemoStation first(root, "ST1"); }  // the tables made before both start
  ChildProcess second([&](ChildProcess& self) {
    DemoStation station(root, "ST2");
    self.Ready();
    self.AwaitRelease();
    return PostRounds(station, "Бета", "Альфа");
  });
  DemoStation station(root, "ST1");
  ASSERT_TRUE(second.WaitReady());
  second.Release();
  EXPECT_EQ(PostRounds(station, "Альфа", "Бета"), 0);
  EXPECT_EQ(second.Join(), 0);
  EXPECT_EQ(station.Guests()->tItemNum(), 2 * 8 * 12);
}

}  // namespace
