// Changers of one record kept in step, and the addressing of the record.
#include <gtest/gtest.h>

#include <string>

#include "core/bus/bus.h"
#include "core/text/strings.h"
#include "dblayer/records/changer.h"
#include "dblayer/records/int_record.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/tab_select.h"
#include "tests/dblayer/tables/engine_db.h"

namespace {

void Count(void* counter, TComEvent& event) {
  ++*static_cast<int*>(counter);
  event.Handled = true;
}

// A changer over its own table object, started on the record at `position`
// (so in physical mode), counting its refreshes and its leaving of the
// record.
struct Holder {
  Holder(tTable* table, int32_t position) : changer(CreateChanger(table)) {
    changer->Rights = 7;
    InstallEventHandler(changer.get(), kEvChangerRefreshed, ProcToEventHandler(&refreshed, &Count));
    InstallEventHandler(changer.get(), kEvChangerQuit, ProcToEventHandler(&quit, &Count));
    changer->SetParams(position);
    changer->Start_Change_Rec(kOpEdit);
  }
  std::string Text(const char* field) {
    return TrimRightSp(changer->Image()->Record()->GetAsString(field));
  }
  void Write(const char* field, const char* value) {
    tIARecord* image = changer->Image()->Record();
    image->SetAsString(field, value);
    const int16_t n = image->FieldFromName(field);
    image->SetSpecific(n, image->FieldSpecific(n) | kSpecEdit);
  }
  Owned<tChangerBase> changer;
  int refreshed = 0;
  int quit = 0;
};

class ChangerSync : public ::testing::Test {
 protected:
  void SetUp() override {
    first_ =
        dbtest::EngineDb::Add(e_.Table("MAIN"), {{"ID", 1}}, {{"NAME", "Иванов"}, {"NOTE", "a"}});
    second_ =
        dbtest::EngineDb::Add(e_.Table("MAIN"), {{"ID", 2}}, {{"NAME", "Петров"}, {"NOTE", "b"}});
  }
  dbtest::EngineDb e_;
  int32_t first_ = 0;
  int32_t second_ = 0;
};

// An edit through one changer gives every other changer of the record the
// fields it changed (and only those), at once outside a transaction;
// changers of other records hear nothing.
TEST_F(ChangerSync, AnEditRefreshesTheChangedFieldsOfTheOtherChangers) {
  Holder writer(e_.Table("MAIN"), 1);
  Holder reader(e_.Table("MAIN"), 1);
  Holder elsewhere(e_.Table("MAIN"), 2);
  reader.Write("NAME", "unsaved");  // the reader's own pending value
  writer.Write("NOTE", "new");
  writer.changer->Finish_Change_Rec(kOpEdit);
  EXPECT_EQ(reader.Text("NOTE"), "new");
  EXPECT_EQ(reader.Text("NAME"), "unsaved") << "a field the edit left alone is not touched";
  EXPECT_EQ(reader.refreshed, 1);
  EXPECT_EQ(writer.refreshed, 1) << "the writer itself takes the stored values last";
  EXPECT_EQ(elsewhere.refreshed, 0);
  EXPECT_EQ(elsewhere.Text("NOTE"), "b");
  // An edit that changes nothing refreshes nobody.
  writer.changer->Finish_Change_Rec(kOpEdit);
  EXPECT_EQ(reader.refreshed, 1);
}

// Inside a transaction the other image takes the values at once but hears
// of it at commit; a roll-back puts its old values back.
TEST_F(ChangerSync, InsideATransactionTheRefreshWaitsForItsEnd) {
  for (bool commit : {true, false}) {
    SCOPED_TRACE(commit);
    Holder writer(e_.Table("MAIN"), 1);
    Holder reader(e_.Table("MAIN"), 1);
    const std::string before = reader.Text("NOTE");
    const std::string value = commit ? "kept" : "dropped";
    AddTransSub(e_.db, "MAIN");
    int16_t level = 0;
    StartTransaction(level);
    writer.Write("NOTE", value.c_str());
    writer.changer->Finish_Change_Rec(kOpEdit);
    EXPECT_EQ(reader.Text("NOTE"), value);
    EXPECT_EQ(reader.refreshed, 0);
    if (commit) {
      Commit(level, false);
    } else {
      RollBack();
    }
    EXPECT_EQ(reader.refreshed, commit ? 1 : 0);
    EXPECT_EQ(reader.Text("NOTE"), commit ? value : before);
    tTabSelect* check = e_.Table("MAIN");
    check->phItemGet(first_);
    EXPECT_EQ(TrimRightSp(check->Record()->GetAsString("NOTE")), commit ? value : before);
  }
}

// An edit that takes a record out of its selection's condition leaves it
// in the selection (a selection holds the records it found), showing the
// stored values at once, after the commit and after a full refresh; the
// image and the table's row hold the stored record. A new selection by the
// same condition no longer finds it.
TEST_F(ChangerSync, AnEditOutOfTheSelectionsConditionKeepsTheRecordShown) {
  const struct {
    bool transaction;
    const char* pattern;
    const char* renamed;
  } cases[] = {{true, "Иван*", "Смирнов"}, {false, "Петр*", "Соколов"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.transaction);
    tTabSelect* table = e_.Table("MAIN");
    table->KeyWildCard(opAnd, "NAME", c.pattern, false);
    ASSERT_EQ(table->tItemNum(), 1);
    Holder writer(table, 1);
    writer.Write("NAME", c.renamed);
    writer.Write("NOTE", "moved");
    int16_t level = 0;
    if (c.transaction) {
      AddTransSub(e_.db, "MAIN");
      StartTransaction(level);
    }
    writer.changer->Finish_Change_Rec(kOpEdit);
    EXPECT_EQ(TrimRightSp(table->Record()->GetAsString("NAME")), c.renamed) << "the row";
    EXPECT_EQ(writer.Text("NAME"), c.renamed);
    EXPECT_EQ(writer.refreshed, c.transaction ? 0 : 1);
    auto shown = [&] {
      if (table->tItemNum() != 1) return std::string("rows: ") + std::to_string(table->tItemNum());
      table->ItemGet(1);
      return TrimRightSp(table->Record()->GetAsString("NAME")) + "/" +
             TrimRightSp(table->Record()->GetAsString("NOTE"));
    };
    const std::string expected = std::string(c.renamed) + "/moved";
    EXPECT_EQ(shown(), expected);
    if (c.transaction) Commit(level, false);
    EXPECT_EQ(writer.refreshed, 1);
    table->Touch();
    EXPECT_EQ(shown(), expected);
    DirtyTouch(table);
    EXPECT_EQ(shown(), expected) << "as a full refresh gives it";
    tTabSelect* fresh = e_.Table("MAIN");
    fresh->KeyWildCard(opAnd, "NAME", c.pattern, false);
    EXPECT_EQ(fresh->tItemNum(), 0);
  }
}

// Leaving a physical record (another number, a state without the
// physical bit, a new choice) is announced; staying on it is not.
TEST_F(ChangerSync, LeavingThePhysicalRecordIsAnnounced) {
  Holder h(e_.Table("MAIN"), 1);
  tChangerBase& c = *h.changer;
  EXPECT_EQ(c.GetPhNumber(), first_);
  const struct {
    const char* step;
    void (*run)(tChangerBase&, int32_t first, int32_t second);
    int quits;  // announced by this step
    bool physical;
  } steps[] = {
      {"same number", [](tChangerBase& x, int32_t f, int32_t) { x.SetNumber(f); }, 0, true},
      {"keeps physical",
       [](tChangerBase& x, int32_t, int32_t) { x.SetStateOfAdd(soaPhysical | soaEdit); }, 0, true},
      {"other number", [](tChangerBase& x, int32_t, int32_t s) { x.SetNumber(s); }, 1, true},
      {"logical state", [](tChangerBase& x, int32_t, int32_t) { x.SetStateOfAdd(soaEdit); }, 1,
       false},
      {"logical number", [](tChangerBase& x, int32_t, int32_t) { x.SetNumber(1); }, 0, false},
      {"physical again", [](tChangerBase& x, int32_t f, int32_t) { x.SetPhNumber(f); }, 0, true},
      {"a new choice", [](tChangerBase& x, int32_t, int32_t) { x.SetParams(2); }, 1, false},
  };
  int quits = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.run(c, first_, second_);
    quits += s.quits;
    EXPECT_EQ(h.quit, quits);
    EXPECT_EQ((c.GetState() & soaPhysical) != 0, s.physical);
  }
  // In logical mode the physical number is that of the position.
  EXPECT_EQ(c.GetPhNumber(), second_);
  c.SetParams(0);
  EXPECT_EQ(c.GetPhNumber(), -1);
}

// Another station's record outside the selection joins it when the
// changer refreshes its table; Touch takes in what others added.
TEST_F(ChangerSync, FreshTableShowsTheChangersRecord) {
  auto* table = e_.Table("MAIN");
  const int32_t id = 1;
  table->KeySelect(opAnd, ftEqual, "ID", &id);
  ASSERT_EQ(table->tItemNum(), 1);
  Owned<tChangerBase> c(CreateChanger(table));
  c->SetPhNumber(second_);
  EXPECT_EQ(c->FreshTable(), 2);
  EXPECT_EQ(table->tItemNum(), 2);
  EXPECT_EQ(c->LogicalPosition(), 2);

  dbtest::EngineDb::Add(e_.Table("MAIN"), {{"ID", 3}}, {{"NAME", "Сидоров"}});
  auto* all = e_.Table("MAIN");
  ASSERT_EQ(all->tItemNum(), 3);
  Owned<tChangerBase> d(CreateChanger(all));
  const int32_t third = dbtest::EngineDb::Add(e_.Table("MAIN"), {{"ID", 4}}, {{"NAME", "Орлов"}});
  d->Touch();
  EXPECT_EQ(all->tItemNum(), 4);
  d->SetPhNumber(third);
  EXPECT_EQ(d->FreshTable(), 4);
}

}  // namespace
