#include "dblayer/records/changer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "core/text/strings.h"
#include "dblayer/events.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/records/rcv.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/tables/sim_table.h"
#include "descriptions/db_const.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/dblayer/tables/memory_tables.h"
#include "tests/support/error_text.h"

namespace {

// GUESTS: a name, the technical fields, an aliased "Ответств." that is not
// the responsible one, a note, and the control sum last.
Owned<tMemRecord> GuestRecord() {
  auto r = MakeOwned<tMemRecord>(0, "Гости", "GUESTS");
  r->AddField(indASCII, 20, "ФАМИЛИЯ", "", "");
  r->AddField(indDate, 0, "ДатаПост.", "", "");
  r->AddField(indTime, 0, "ВремяПост.", "", "");
  r->AddField(indLargeInt, 0, "КтоВвел", "", "");
  r->AddField(indDate, 0, "ДатаИзмен.", "", "");
  r->AddField(indTime, 0, "ВремяИзмен", "", "");
  r->AddField(indLargeInt, 0, "Ответств.", "", "");
  r->AddField(indLargeInt, 0, "ОТВ2", "", "");
  r->SetAlias(8, "Ответств.", "");
  r->AddField(indASCII, 10, "ЗАМЕТКА", "", "");
  r->AddField(indByte, 0, kRCVFieldName, "", "");
  return r;
}

class ChangerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserPrivateCode = 777;
    table_ = MakeOwned<dbtest::tMemTable>(GuestRecord().release());
    changer_.reset(CreateChanger(table_.get()));
    ASSERT_NE(changer_, nullptr);
    changer_->Rights = 7;
    InstallEventHandler(changer_.get(), kEvChangerCommitted,
                        ProcToEventHandler(&committed_, &Count));
  }
  void TearDown() override {
    changer_.reset();
    UserPrivateCode = 0;
  }
  static void Count(void* counter, TComEvent& event) {
    ++*static_cast<int*>(counter);
    event.Handled = true;
  }
  tIARecord* Image() { return changer_->Image()->Record(); }
  // Writes a field of the image as a caller does: value and editable bit.
  void Write(const std::string& name, const std::string& value) {
    Image()->SetAsString(name, value);
    const int16_t n = Image()->FieldFromName(name);
    Image()->SetSpecific(n, Image()->FieldSpecific(n) | kSpecEdit);
  }
  // Field `name` of stored row `row`.
  int64_t Stored(int row, const std::string& name) {
    table_->ItemGet(row);
    return table_->OwnPIRec()->GetAsInteger(name);
  }
  std::string StoredText(int row, const std::string& name) {
    table_->ItemGet(row);
    return table_->OwnPIRec()->GetAsString(name);
  }
  void AddGuest(const std::string& name) {
    changer_->SetParams(0);
    changer_->Start_Change_Rec(kOpAdd);
    Write("ФАМИЛИЯ", name);
    changer_->Finish_Change_Rec(kOpAdd);
  }

  Owned<dbtest::tMemTable> table_;
  Owned<tChangerBase> changer_;
  int committed_ = 0;
};

TEST(Changer, TheRealOperationFollowsTheState) {
  auto record = GuestRecord();
  dbtest::tMemTable table(record.release());
  tChangerBase c(&table);
  const struct {
    uint16_t state;
    uint16_t add, edit, copy, del;
  } cases[] = {
      {soaNormal, kOpAdd, kOpEdit, kOpCopy, kOpDelete},
      {soaFullControl, kOpEdit, kOpEdit, kOpEdit, kOpDelete},
      {soaDelete, 0, kOpDelete, 0, kOpDelete},
      {soaFullControl | soaDelete, kOpDelete, kOpDelete, kOpDelete, kOpDelete},
      {soaRedraw, 0, 0, 0, 0},
      {soaRedraw | soaFullControl, 0, 0, 0, 0},
  };
  for (const auto& k : cases) {
    c.SetStateOfAdd(k.state);
    EXPECT_EQ(c.CovToRealOperation(kOpAdd), k.add) << k.state;
    EXPECT_EQ(c.CovToRealOperation(kOpEdit), k.edit) << k.state;
    EXPECT_EQ(c.CovToRealOperation(kOpCopy), k.copy) << k.state;
    EXPECT_EQ(c.CovToRealOperation(kOpDelete), k.del) << k.state;
    EXPECT_EQ(c.CovToRealOperation(9), 0) << k.state;
  }
  EXPECT_EQ(ErrorText<EError>([] { tChangerBase{nullptr}; }),
            "Ошибка инициализации объекта изменения данных: некорректная таблица");
}

TEST_F(ChangerTest, AnAddFillsTheTechnicalFieldsAndTheControlSumLast) {
  AddGuest("Иванов");
  ASSERT_EQ(table_->Rows.size(), 1u);
  EXPECT_EQ(changer_->RecordNumber(), 1);
  EXPECT_EQ(changer_->LogicalPosition(), 1);
  EXPECT_TRUE(changer_->GetState() & soaDataChange);
  EXPECT_TRUE(changer_->GetState() & soaPhysical);
  EXPECT_EQ(committed_, 1);
  EXPECT_EQ(StoredText(1, "ФАМИЛИЯ"), "Иванов");
  EXPECT_EQ(Stored(1, "ДатаПост."), Today());
  EXPECT_EQ(Stored(1, "ДатаИзмен."), Today());
  EXPECT_EQ(Stored(1, "КтоВвел"), 777);
  EXPECT_EQ(Stored(1, "Ответств."), 777);
  EXPECT_EQ(Stored(1, "ОТВ2"), 0) << "a field aliased as the responsible one is not it";
  table_->ItemGet(1);
  bool correct = false;
  CheckRCV(table_->OwnPIRec(), correct);
  EXPECT_TRUE(correct);
}

// The record behind a changer is its change image's, once it has one.
TEST_F(ChangerTest, TheRecordBehindAChangerIsItsImages) {
  EXPECT_THROW(ExtractRec(changer_.get()), EError);
  AddGuest("Иванов");
  EXPECT_EQ(ExtractRec(changer_.get()), Image());
}

TEST_F(ChangerTest, AnEditFillsOnlyTheChangeFields) {
  AddGuest("Иванов");
  // A stored row from before, with entry fields of its own.
  table_->ItemGet(1);
  table_->OwnPIRec()->SetAsInteger("КтоВвел", 5);
  table_->OwnPIRec()->SetAsDate("ДатаПост.", 100);
  table_->EditDomain(1);
  UserPrivateCode = 888;
  changer_->SetParams(1);
  changer_->Start_Change_Rec(kOpEdit);
  EXPECT_TRUE(changer_->GetState() & soaEdit);
  Write("ЗАМЕТКА", "VIP");
  changer_->Finish_Change_Rec(kOpEdit);
  EXPECT_EQ(StoredText(1, "ЗАМЕТКА"), "VIP");
  EXPECT_EQ(Stored(1, "КтоВвел"), 5);
  EXPECT_EQ(Stored(1, "ДатаПост."), 100);
  EXPECT_EQ(Stored(1, "Ответств."), 888);
  EXPECT_EQ(committed_, 2);
}

TEST_F(ChangerTest, StatesDecideWhatAFinishWrites) {
  AddGuest("Иванов");
  // Under full control a second add edits the added record.
  changer_->SetStateOfAdd(changer_->GetState() | soaFullControl);
  changer_->Start_Change_Rec(kOpEdit);
  Write("ФАМИЛИЯ", "Петров");
  changer_->Finish_Change_Rec(kOpAdd);
  EXPECT_EQ(table_->Rows.size(), 1u);
  EXPECT_EQ(StoredText(1, "ФАМИЛИЯ"), "Петров");
  // Redraw writes nothing.
  changer_->SetStateOfAdd(changer_->GetState() | soaRedraw);
  Write("ФАМИЛИЯ", "Сидоров");
  changer_->Finish_Change_Rec(kOpEdit);
  EXPECT_EQ(StoredText(1, "ФАМИЛИЯ"), "Петров");
  EXPECT_FALSE(changer_->GetState() & soaDataChange);
  // Marked for deletion: an add does nothing, an edit deletes.
  changer_->SetStateOfAdd(soaPhysical | soaDelete);
  changer_->Finish_Change_Rec(kOpAdd);
  EXPECT_EQ(table_->Rows.size(), 1u);
  changer_->Finish_Change_Rec(kOpEdit);
  EXPECT_TRUE(table_->Rows.empty());
  EXPECT_EQ(changer_->RecordNumber(), -1);
}

TEST_F(ChangerTest, RightsAndTheRecordToDelete) {
  changer_->Rights = 6;  // no add
  EXPECT_EQ(ErrorText<EError>([&] { changer_->Start_Change_Rec(kOpAdd); }),
            "Запрещено изменение данных");
  // An empty table has nothing to edit.
  EXPECT_EQ(ErrorText<EError>([&] { changer_->Start_Change_Rec(kOpEdit); }),
            "Запрещено изменение данных");
  changer_->Rights = 7;
  AddGuest("Иванов");
  changer_->Rights = 3;  // no delete
  EXPECT_FALSE(changer_->Can_Change_Rec(kOpDelete));
  changer_->SetStateOfAdd(soaDelete);
  EXPECT_FALSE(changer_->Can_Change_Rec(kOpEdit)) << "an edit that deletes needs the delete right";
  changer_->Rights = 7;
  changer_->SetParams(0);
  EXPECT_THROW(changer_->Del_Rec(), EError);
}

TEST_F(ChangerTest, ACopyAddsTheRowAgain) {
  AddGuest("Иванов");
  changer_->SetParams(1);
  changer_->Start_Change_Rec(kOpCopy);
  changer_->Finish_Change_Rec(kOpCopy);
  ASSERT_EQ(table_->Rows.size(), 2u);
  EXPECT_EQ(StoredText(2, "ФАМИЛИЯ"), "Иванов");
  EXPECT_EQ(changer_->RecordNumber(), 2);
}

// Outside a transaction a write that fails ends as rolled back: the error
// passes and listeners never hear of a commit.
TEST_F(ChangerTest, AFailedWriteOutsideATransactionIsNotAnnouncedAsCommitted) {
  table_->AddFailures = 1;
  changer_->SetParams(0);
  changer_->Start_Change_Rec(kOpAdd);
  Write("ФАМИЛИЯ", "Иванов");
  EXPECT_THROW(changer_->Finish_Change_Rec(kOpAdd), EError);
  EXPECT_EQ(committed_, 0);
  EXPECT_EQ(changer_->RecordNumber(), -1);
  EXPECT_TRUE(table_->Rows.empty());
  // The next try goes through and is announced.
  changer_->Finish_Change_Rec(kOpAdd);
  EXPECT_EQ(committed_, 1);
}

// The end of a transaction reaches every changer through the application
// event; a roll-back restores the stored image and forgets an added record.
TEST_F(ChangerTest, ARollBackRestoresTheImageAndForgetsAnAddedRecord) {
  AddGuest("Иванов");
  tChangerBase other(table_.get());
  changer_->SetStateOfAdd(changer_->GetState() | soaFullControl | soaItemAdded | soaWaitCommit);
  ASSERT_TRUE(changer_->StoreData());
  Image()->SetAsString("ФАМИЛИЯ", "Петров");
  uint8_t committed = 0;
  SendEvent(GetAppEventList(), kEvTransactionEnd, &committed);
  EXPECT_EQ(Image()->GetAsString("ФАМИЛИЯ"), "Иванов");
  EXPECT_EQ(changer_->RecordNumber(), 0);
  EXPECT_EQ(changer_->LogicalPosition(), -1);
  EXPECT_EQ(changer_->GetState() &
                (soaPhysical | soaFullControl | soaItemAdded | soaWaitCommit | soaDataChange),
            0);
  EXPECT_EQ(committed_, 1) << "only the add itself was announced";
  // A commit announces and forgets what was stored.
  committed = 1;
  ASSERT_TRUE(changer_->StoreData());
  SendEvent(GetAppEventList(), kEvTransactionEnd, &committed);
  EXPECT_EQ(committed_, 2);
  Image()->SetAsString("ФАМИЛИЯ", "Петров");
  changer_->RestoreData();
  EXPECT_EQ(Image()->GetAsString("ФАМИЛИЯ"), "Петров");
}

// Commands 1 (finish an edit) and 3 (add preset values) answer the main key,
// or clear the message (the answer is the changer: nothing was done) when
// the table has none; 2 attaches by main key.
TEST(ChangerMessages, MainKeyAnswersAndAttachByKey) {
  for (bool withKey : {false, true}) {
    SCOPED_TRACE(withKey);
    auto record = GuestRecord();
    record->AddField(indLongInt, 0, "ИД", "", "");
    const int16_t key = record->FieldNum();
    if (withKey) record->SetSpecific(key, record->FieldSpecific(key) | kSpecMain);
    dbtest::tMemTable table(record.release());
    tChangerBase c(&table);
    c.Rights = 7;
    c.SetParams(0);
    c.Start_Change_Rec(kOpAdd);
    c.Image()->Record()->SetAsInteger("ИД", 41);
    int32_t answer = 0;
    TObject* reply = objlib::SendMess(&c, nullptr, kMaskChanger, kChangerAddPreset, 0, &answer);
    ASSERT_EQ(table.Rows.size(), 1u);
    EXPECT_TRUE(c.GetState() & soaFullControl);
    EXPECT_FALSE(c.GetState() & soaDataPreSet);
    EXPECT_EQ(reply, withKey ? nullptr : &c);
    EXPECT_EQ(answer, withKey ? 41 : 0);

    c.Image()->Record()->SetAsInteger("ИД", 42);
    answer = 0;
    reply = objlib::SendMess(&c, nullptr, kMaskChanger, kChangerFinishEdit, 0, &answer);
    EXPECT_EQ(reply, withKey ? nullptr : &c);
    EXPECT_EQ(answer, withKey ? 42 : 0);
    EXPECT_EQ(table.Rows.size(), 1u) << "under full control the add edited";

    // Without a main key the changer stays on its record.
    int32_t wanted = 42;
    reply = objlib::SendMess(&c, nullptr, kMaskChanger, kChangerAttachByKey, 0, &wanted);
    EXPECT_EQ(reply, nullptr);
    EXPECT_EQ(c.RecordNumber(), 1);
    wanted = 7;
    reply = objlib::SendMess(&c, nullptr, kMaskChanger, kChangerAttachByKey, 0, &wanted);
    if (withKey) {
      EXPECT_EQ(reply, &c);
      EXPECT_EQ(c.GetState(), soaNormal);
    }
  }
}

// A failure of a finish by message marks the changer bad and passes.
TEST(ChangerMessages, AFailedFinishSetsBad) {
  auto record = GuestRecord();
  auto* table = new dbtest::tMemTable(record.release());
  Owned<dbtest::tMemTable> owned(table);
  tChangerBase c(table);
  c.Rights = 7;
  c.SetParams(0);
  c.Start_Change_Rec(kOpAdd);
  table->AddFailures = 1;
  int32_t answer = 0;
  EXPECT_THROW(objlib::SendMess(&c, nullptr, kMaskChanger, kChangerAddPreset, 0, &answer), EError);
  EXPECT_TRUE(c.GetState() & soaBad);
  EXPECT_FALSE(c.GetState() & soaDataPreSet);
}

// The default changer is a tChanger: packages add work through its events,
// and an error code blocks adds, edits and copies until Clear.
TEST_F(ChangerTest, TheChangerEventsAndTheErrorState) {
  auto* c = dynamic_cast<tChanger*>(changer_.get());
  ASSERT_NE(c, nullptr);
  static std::vector<std::string> seen;
  seen.clear();
  auto onDo = [](void*, TComEvent& event) {
    seen.push_back("do " + std::to_string(*static_cast<uint16_t*>(event.Data)));
  };
  auto onHook = [](void*, TComEvent& event) {
    EXPECT_NE(static_cast<tEvent_Compaund*>(event.Data)->Changer, nullptr);
    seen.push_back("hook");
  };
  InstallEventHandler(c, kEvDoChangeRec, ProcToEventHandler(onDo));
  InstallAppEventHandler(kEvAppGetCompaund, ProcToEventHandler(onHook));
  AddGuest("Иванов");
  EXPECT_EQ(seen, (std::vector<std::string>{"hook", "do 1"}));
  EXPECT_EQ(table_->Rows.size(), 1u) << "the default ran after the package's handler";
  RemoveAppEventHandler(kEvAppGetCompaund, ProcToEventHandler(onHook));

  c->SetError(1);
  EXPECT_EQ(c->ResultFlags & 1, 1);
  c->SetParams(0);
  c->Start_Change_Rec(kOpAdd);
  EXPECT_THROW(c->Finish_Change_Rec(kOpAdd), EChangerError);
  EXPECT_EQ(table_->Rows.size(), 1u);
  // A service table skips the check; a delete never makes it.
  c->Options |= kChangerNoUniqueCheck;
  c->Finish_Change_Rec(kOpAdd);
  EXPECT_EQ(table_->Rows.size(), 2u);
  c->Options = 0;
  c->SetParams(2);
  c->Start_Change_Rec(kOpDelete);
  c->Finish_Change_Rec(kOpDelete);
  EXPECT_EQ(table_->Rows.size(), 1u);
  c->Clear();
  EXPECT_EQ(c->ErrorCode(), 0);
  EXPECT_EQ(c->ResultFlags, 0);
  EXPECT_TRUE(c->CompaundOk());
  // A handler of the start that answers skips the base start.
  auto skip = [](void*, TComEvent& event) { event.Handled = true; };
  InstallEventHandler(c, kEvStartChangeRec, ProcToEventHandler(skip));
  c->SetParams(0);
  c->Start_Change_Rec(kOpAdd);
  EXPECT_FALSE(c->GetState() & soaInput);
}

// Over an engine table an edit writes only fields the caller wrote that
// differ from the stored row; the rest keeps the stored values.
TEST(ChangerEngine, AnEditWritesOnlyRealChangesOfWrittenFields) {
  dbtest::EngineDb e;
  tTabSelect* t = e.Table("MAIN");
  dbtest::EngineDb::Add(t, {{"ID", 1}}, {{"NAME", "Иванов"}, {"NOTE", "x"}});
  const struct {
    const char* note;  // written with the editable bit, nullptr: not written
    const char* name;  // written without the editable bit
    bool changes;
    const char* storedNote;
  } cases[] = {
      {nullptr, nullptr, false, "x"},
      {"x   ", nullptr, false, "x"},  // trailing blanks are no change
      {nullptr, "Петров", false, "x"},
      {"y", "Петров", true, "y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note != nullptr ? c.note : "-");
    Owned<tChangerBase> changer(CreateChanger(t));
    changer->Rights = 7;
    changer->SetParams(1);
    changer->Start_Change_Rec(kOpEdit);
    EXPECT_GT(changer->RecordNumber(), 0);
    EXPECT_TRUE(changer->GetState() & soaPhysical);
    tIARecord* image = changer->Image()->Record();
    if (c.note != nullptr) {
      image->SetAsString("NOTE", c.note);
      const int16_t n = image->FieldFromName("NOTE");
      image->SetSpecific(n, image->FieldSpecific(n) | kSpecEdit);
    }
    if (c.name != nullptr) image->SetAsString("NAME", c.name);
    changer->Finish_Change_Rec(kOpEdit);
    EXPECT_EQ((changer->GetState() & soaDataChange) != 0, c.changes);
    tTabSelect* check = e.Table("MAIN");
    check->ItemGet(1);
    // The engine keeps texts padded with blanks.
    EXPECT_EQ(TrimRightSp(check->OwnPIRec()->GetAsString("NOTE")), c.storedNote);
    EXPECT_EQ(TrimRightSp(check->OwnPIRec()->GetAsString("NAME")), "Иванов");
    EXPECT_EQ(TrimRightSp(image->GetAsString("NAME")), "Иванов")
        << "the image took the stored value";
  }
}

// An add gives the physical record number and the position in the
// selection; a delete in physical mode takes that record.
TEST(ChangerEngine, AddThenDeleteByPhysicalNumber) {
  dbtest::EngineDb e;
  tTabSelect* t = e.Table("MAIN");
  dbtest::EngineDb::Add(t, {{"ID", 1}}, {{"NAME", "Иванов"}});
  Owned<tChangerBase> changer(CreateChanger(t));
  changer->Rights = 7;
  changer->SetParams(0);
  changer->Start_Change_Rec(kOpAdd);
  changer->Image()->Record()->SetAsString("NAME", "Петров");
  changer->Finish_Change_Rec(kOpAdd);
  EXPECT_EQ(e.Handler("MAIN")->DataCount(), 2);
  EXPECT_GT(changer->RecordNumber(), 0);
  EXPECT_TRUE(changer->GetState() & soaPhysical);
  EXPECT_EQ(changer->LogicalPosition(), t->ConvFizToPoz(changer->RecordNumber()));
  changer->Start_Change_Rec(kOpDelete);
  changer->Finish_Change_Rec(kOpDelete);
  EXPECT_EQ(e.Handler("MAIN")->DataCount(), 1);
  EXPECT_EQ(changer->RecordNumber(), -1);
  tTabSelect* check = e.Table("MAIN");
  check->ItemGet(1);
  EXPECT_EQ(TrimRightSp(check->OwnPIRec()->GetAsString("NAME")), "Иванов");
}

// The sound companion of a name follows it on every write, and the control
// sum, set last, covers it.
TEST(ChangerTech, TheSoundCompanionFollowsTheName) {
  auto r = MakeOwned<tMemRecord>(0, "Гости", "GUESTS");
  r->AddField(indASCII, 20, "ФАМИЛИЯ", "", "");
  r->AddField(indASCII, 8, kSoundFieldName, "", "");
  r->AddField(indByte, 0, kRCVFieldName, "", "");
  dbtest::tMemTable table(r.release());
  Owned<tChangerBase> c(CreateChanger(&table));
  c->Rights = 7;
  for (const char* name : {"Иванов", "Петров"}) {
    SCOPED_TRACE(name);
    c->SetParams(table.Rows.empty() ? 0 : 1);
    const uint16_t op = table.Rows.empty() ? kOpAdd : kOpEdit;
    c->Start_Change_Rec(op);
    c->Image()->Record()->SetAsString("ФАМИЛИЯ", name);
    c->Finish_Change_Rec(op);
    table.ItemGet(1);
    EXPECT_FALSE(table.OwnPIRec()->GetAsString(kSoundFieldName).empty());
    EXPECT_TRUE(mdbapi::TestSoundField(table.OwnPIRec()));
    bool correct = false;
    CheckRCV(table.OwnPIRec(), correct);
    EXPECT_TRUE(correct);
  }
}

TEST(CreateChangerTest, APackageMaySupplyTheChanger) {
  auto record = GuestRecord();
  dbtest::tMemTable table(record.release());
  static tChangerBase* supplied = nullptr;
  static int announced = 0;
  auto own = [](void*, TComEvent& event) {
    auto* data = static_cast<tEvent_CreateChanger*>(event.Data);
    supplied = new tChangerBase(data->Table);
    data->Changer = supplied;
  };
  auto seen = [](void*, TComEvent&) { ++announced; };
  InstallAppEventHandler(kEvCreateOwnChanger, ProcToEventHandler(own));
  InstallAppEventHandler(kEvChangerCreated, ProcToEventHandler(seen));
  Owned<tChangerBase> c(CreateChanger(&table));
  EXPECT_EQ(c.get(), supplied);
  EXPECT_EQ(announced, 1);
  RemoveAppEventHandler(kEvCreateOwnChanger, ProcToEventHandler(own));
  Owned<tChangerBase> d(CreateChanger(&table));
  EXPECT_NE(d, nullptr);
  EXPECT_EQ(announced, 2);
  RemoveAppEventHandler(kEvChangerCreated, ProcToEventHandler(seen));
}

}  // namespace
