// The integrity check over a small database of the demo's shape: guests,
// their stays and notes on the stays, with every kind of broken reference
// seeded once, and a table with a record whose main key is empty. The
// checks are run through the protocol, whose text is compared whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/integrity/integrity_checker.h"
#include "app/integrity/integrity_execute_form.h"
#include "app/integrity/integrity_items.h"
#include "app/integrity/integrity_log.h"
#include "app/integrity/integrity_progress.h"
#include "app/integrity/integrity_selector.h"
#include "core/dates/long_date_text.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/identity.h"
#include "descriptions/components/component_utils.h"
#include "lib/progress/lib_utils.h"
#include "lib/progress/progress.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/logging.h"
#include "platform/widgets/checklst.h"
#include "platform/widgets/message_dialog.h"
#include "platform/widgets/views.h"
#include "tests/app/integrity/integrity_protocol.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/batch_rows.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_connection.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"
#include "uiframework/forms/library_start.h"

namespace {

using ksttest::demo::AddDemoTable;
using ksttest::demo::kData;
using ksttest::demo::kLink;

constexpr uint32_t kKey = kSfPrimaryKey | kSfShowInDetails;

void DescribeStays(TSchemaDef* d) {
  AddDemoTable(d, "GUEST", "Гости",
               {{"КодГостя", "Код гостя", indLongInt, 11, kKey},
                {"ИмяГостя", "Имя гостя", indASCII, 20, kData}});
  // A stay must have its guest (a mandatory reference).
  AddDemoTable(d, "STAY", "Проживания",
               {{"КодПрож", "Код проживания", indLongInt, 11, kKey},
                {"КодГостя", "Гость", indLongInt, 11, kLink | kSfCascadeDelete}});
  AddDemoTable(d, "NOTE", "Заметки",
               {{"КодЗаметки", "Код заметки", indLongInt, 11, kKey},
                {"КодПрож", "Проживание", indLongInt, 11, kLink}});
  // A unique reference is listed, never emptied.
  AddDemoTable(d, "ROOMREF", "Закрепленные номера",
               {{"КодНомера", "Код номера", indLongInt, 11, kKey},
                {"КодГостя", "Гость", indLongInt, 11, kLink | kSfUnique}});
  // Here an empty guest counts as broken.
  AddDemoTable(d, "BOOKING", "Брони",
               {{"КодБрони", "Код брони", indLongInt, 11, kKey},
                {"КодГостя", "Гость", indLongInt, 11, kLink | kSfNotNull}});
  AddDemoTable(
      d, "MISC", "Прочее",
      {{"КодПрочего", "Код", indLongInt, 11, kKey}, {"ИмяГостя", "Имя", indASCII, 20, kData}});
}

// Written past the datasets, which would refuse the empty keys.
void FillStays(tASubd* d) {
  InsertRows(
      d, "GUEST",
      {{{"КодГостя", 1}, {"ИмяГостя", "Иванов"}}, {{"КодГостя", 2}, {"ИмяГостя", "Петров"}}});
  InsertRows(d, "STAY",
             {{{"КодПрож", 10}, {"КодГостя", 1}},
              {{"КодПрож", 11}, {"КодГостя", 99}},   // broken, nobody refers to it
              {{"КодПрож", 12}, {"КодГостя", 98}},   // broken, note 100 refers to it
              {{"КодПрож", 13}, {"КодГостя", 0}}});  // empty: not broken
  InsertRows(d, "NOTE",
             {{{"КодЗаметки", 100}, {"КодПрож", 12}},
              {{"КодЗаметки", 101}, {"КодПрож", 77}}});  // broken, not mandatory
  InsertRows(d, "ROOMREF", {{{"КодНомера", 200}, {"КодГостя", 55}}});
  InsertRows(d, "BOOKING", {{{"КодБрони", 300}, {"КодГостя", 0}}});
  InsertRows(
      d, "MISC",
      {{{"КодПрочего", 0}, {"ИмяГостя", "Пустой"}}, {{"КодПрочего", 5}, {"ИмяГостя", "Есть"}}});
}

std::string Lines(std::initializer_list<const char*> Lines) {
  std::string text;
  for (const char* line : Lines) text += std::string(line) + "\r\n";
  return text;
}

using integritytest::Protocol;
using integritytest::ReadProtocol;

// The keys of Table and the values of Field in them, "key:value" joined.
std::string Rows(TMeridDB_Connection* c, const char* Table, const char* Key, const char* Field) {
  Owned<TMeridDB_Table> t(c->OpenDataSet(Table, true));
  std::string rows;
  for (t->First(); !t->Eof(); t->Next()) {
    if (!rows.empty()) rows += " ";
    rows += t->FieldByName(Key)->AsString() + ":" + t->FieldByName(Field)->AsString();
  }
  return rows;
}

class IntegrityCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = std::make_unique<EngineConnection>(DescribeStays);
    FillStays(Database());
    SetCheckStopRequest(kCheckGoOn);
  }
  TMeridDB_Connection* C() const { return db_->Connection(); }
  tASubd* Database() const { return C()->DBMS(); }

  std::unique_ptr<EngineConnection> db_;
};

TEST_F(IntegrityCheck, ReferencesAreListedDeletedAndEmptied) {
  TIntegrityCheck_CheckReferences check;
  EXPECT_EQ(Protocol(check, Database()),
            Lines({
                "Ссылочная целостность",
                "                            СПИСОК НЕВЕРНЫХ ССЫЛОК                            ",
                "",
                "Таблица: Брони (BOOKING)",
                "Имя поля   Неверное значение                            Кол-во ссылок",
                "КодГостя   0                                            1            ",
                "",
                "Таблица: Заметки (NOTE)",
                "Имя поля   Неверное значение                            Кол-во ссылок",
                "КодПрож    77                                           1            ",
                "",
                "Таблица: Закрепленные номера (ROOMREF)",
                "Имя поля   Неверное значение                            Кол-во ссылок",
                "КодГостя   55                                           1            ",
                "",
                "Таблица: Проживания (STAY)",
                "Имя поля   Неверное значение                            Кол-во ссылок",
                "КодГостя   98                                           1            ",
                "КодГостя   99                                           1            ",
                "",
                "                           СПИСОК УДАЛЕННЫХ ССЫЛОК                            ",
                "",
                "Таблица: Проживания (STAY)",
                "Имя поля   Неверное значение                            Кол-во ссылок",
                "КодГостя   99                                           1            ",
                "",
                "Итого удалено:                                          1",
                "",
                "                           СПИСОК ОБНУЛЕННЫХ ССЫЛОК                           ",
                "",
                "Таблица: Заметки (NOTE)",
                "Имя поля   Неверное значение                            Кол-во ссылок",
                "КодПрож    77                                           1            ",
                "",
                "Таблица: Проживания (STAY)",
                "Имя поля   Неверное значение                            Кол-во ссылок",
                "КодГостя   98                                           1            ",
                "",
            }));
  EXPECT_EQ(check.State(), kCheckPassed);
  // Stay 11 is gone; stay 12 (which a note refers to) and note 101 lost
  // their broken reference; the unique one and the empty one stay.
  EXPECT_EQ(Rows(C(), "STAY", "КодПрож", "КодГостя"), "10:1 12:0 13:0");
  EXPECT_EQ(Rows(C(), "NOTE", "КодЗаметки", "КодПрож"), "100:12 101:0");
  EXPECT_EQ(Rows(C(), "ROOMREF", "КодНомера", "КодГостя"), "200:55");
  EXPECT_EQ(Rows(C(), "BOOKING", "КодБрони", "КодГостя"), "300:0");
}

// The total counts the records deleted in every table.
TEST_F(IntegrityCheck, EmptyMainKeysAreDeleted) {
  InsertRows(Database(), "NOTE", {{{"КодЗаметки", 0}, {"КодПрож", 10}}});
  TIntegrityCheck_CheckNullKeys check;
  EXPECT_EQ(
      Protocol(check, Database()),
      Lines({"Корректность главных ключей", "  Подсхема \"MISC\" - удалена запись с нулевым кодом",
             "  Подсхема \"NOTE\" - удалена запись с нулевым кодом",
             "  * Всего удалено 2 записей, содержащих нулевое значение главного ключа"}));
  EXPECT_EQ(Rows(C(), "NOTE", "КодЗаметки", "КодПрож"), "100:12 101:77");
  // Deletions mark the check failed, so that the user looks at them.
  EXPECT_EQ(check.State(), kCheckFailed);
  EXPECT_EQ(Rows(C(), "MISC", "КодПрочего", "ИмяГостя"), "5:Есть");
  // A second run finds nothing.
  TIntegrityCheck_CheckNullKeys again;
  EXPECT_EQ(Protocol(again, Database()), Lines({"Корректность главных ключей"}));
  EXPECT_EQ(again.State(), kCheckPassed);
}

TEST_F(IntegrityCheck, DefinitionsThatMatchPass) {
  TIntegrityCheck_CorrectDef check;
  EXPECT_EQ(Protocol(check, Database()),
            Lines({"Корректность описателей БД", "  * Проблем не обнаружено"}));
  EXPECT_EQ(check.State(), kCheckPassed);
  EXPECT_FALSE(check.StopsRun());
}

TEST(IntegrityLog, RunsAreAppendedWithAnEmptyLineBetween) {
  TempDir dir;
  const std::string path = dir / "SFCHECK.LOG";
  LogWriteLine("никуда");  // no protocol open: nothing
  OpenIntegrityLog(path);
  LogWriteCentred("ab", 7);
  LogWriteFormat("%s-%d", "x", 5);
  CloseIntegrityLog();
  OpenIntegrityLog(path);
  LogWriteCentred("слишком длинный", 4);
  LogWrite("без ");
  LogWrite("конца");
  CloseIntegrityLog();
  EXPECT_EQ(ReadProtocol(path), Lines({"  ab   ", "x-5", "", "слишком длинный"}) + "без конца");
  EXPECT_EQ(MakeIndent(1), "  ");
  EXPECT_EQ(MakeIndent(9), std::string(10, ' '));
}

// A check that fails the way an engine error would, in the middle of a
// run.
class TFailingCheck : public TAbstractIntegrityCheckItem {
  KALO_CLASS(TFailingCheck, TAbstractIntegrityCheckItem)
 public:
  TFailingCheck() : TAbstractIntegrityCheckItem("Сбой") {}
  void Execute(tASubd*) override { throw EError("Сбой записи"); }
};

// A check that meets an error the engine logs (a table it may not change)
// and, as the program's checks do, only marks itself failed.
class TLoggedErrorCheck : public TAbstractIntegrityCheckItem {
  KALO_CLASS(TLoggedErrorCheck, TAbstractIntegrityCheckItem)
 public:
  TLoggedErrorCheck() : TAbstractIntegrityCheckItem("Запись в таблицу") {}
  void Execute(tASubd*) override {
    SetState(kCheckRunning);
    LogWriteLine(Name());
    try {
      RaiseAnnounced(ELog(EError(" Таблица \"MISC\" открыта в режиме, не допускающем изменения "
                                 "данных, и запись в нее невозможна до перезапуска программы. "),
                          1));
    } catch (const Exception&) {
      SetState(kCheckFailed);
    }
  }
};

// A check that asks the stop question.
class TAskingCheck : public TAbstractIntegrityCheckItem {
  KALO_CLASS(TAskingCheck, TAbstractIntegrityCheckItem)
 public:
  TAskingCheck() : TAbstractIntegrityCheckItem("Вопрос") {}
  void Execute(tASubd*) override {
    AskStopCheck();
    SetState(kCheckFailed);
  }
};

TModalResult stopAnswer = mrCancel;
TModalResult AnswerStop() { return stopAnswer; }
bool ChooseAll(std::vector<TAbstractIntegrityCheckItem*>& Items) {
  for (TAbstractIntegrityCheckItem* item : Items) item->SetChosen(true);
  return true;
}
Owned<tProgress> NoWindow(std::vector<TAbstractIntegrityCheckItem*>&) { return nullptr; }
int modeChanges = 0;
void CountedExclusive() {
  ++modeChanges;
  ksSetToExclusiveMode();
}
void CountedShared() {
  --modeChanges;
  ksReInstall(true);
}
std::string openedLog;
void RememberLog(const std::string& Path, int64_t) { openedLog = Path; }
TDateTime FixedClock() {
  TDateTime day = 0;
  TDateTime time = 0;
  TryEncodeDate(2026, 3, 14, day);
  TryEncodeTime(9, 5, 7, 0, time);
  return day + time;
}

constexpr char kTitle[] = "Протокол проверки семантической целостности БД проекта \"Кало\"";

// The program folder in a temporary folder and the run's surroundings
// replaced by the test's while it lives.
class RunSurroundings {
 public:
  RunSurroundings()
      : savedStart_(StartDirectory),
        savedServices_(IntegrityRunServices),
        savedAsk_(AskStopDialog) {
    StartDirectory = dir_.path();
    IntegrityRunServices = {&ChooseAll,     &NoWindow,    &CountedExclusive,
                            &CountedShared, &RememberLog, &FixedClock};
    AskStopDialog = &AnswerStop;
    modeChanges = 0;
    openedLog.clear();
  }
  ~RunSurroundings() {
    AskStopDialog = savedAsk_;
    IntegrityRunServices = savedServices_;
    StartDirectory = savedStart_;
  }
  std::string LogPath() const { return dir_ / "SFCHECK.LOG"; }
  std::string Log() const { return ReadProtocol(LogPath()); }
  static std::string Header(std::initializer_list<const char*> Checks) {
    const TDateTime now = FixedClock();
    std::string text = CentreText(kTitle, 79) + "\r\n";
    text += CentreText("Дата: " + LongDateText(now) + ", Время: " + LongTimeText(now), 79) +
            "\r\n* Проверяется:\r\n";
    for (const char* check : Checks) text += std::string(" - ") + check + "\r\n";
    return text + "\r\n";
  }

 private:
  TempDir dir_;
  std::string savedStart_;
  TIntegrityRunServices savedServices_;
  TAskStopDialog savedAsk_;
};

class IntegrityRun : public IntegrityCheck {
 protected:
  RunSurroundings run_;
};

const char* const kClosing =
    "                                   --- * ---                                   ";

TEST(IntegrityRunFailure, EndsTheRunInSharedModeAndTheDatabaseOpensElsewhere) {
  TempDir root;
  // The other station is forked before this process starts its engine.
  ChildProcess other([&](ChildProcess& self) {
    self.AwaitRelease();
    EngineConnection station(root.path(), DescribeStays, "ST2");
    const bool same =
        Rows(station.Connection(), "MISC", "КодПрочего", "ИмяГостя") == "5:Есть" &&
        Rows(station.Connection(), "STAY", "КодПрож", "КодГостя") == "10:1 11:99 12:98 13:0";
    return same ? 0 : 1;
  });
  {
    EngineConnection db(root.path(), DescribeStays, "ST1");
    FillStays(db.Connection()->DBMS());
    RunSurroundings run;
    TIntegrityChecker checker(
        db.Connection(), kTitle,
        {TIntegrityCheck_CheckNullKeys::StaticClass(), TFailingCheck::StaticClass(),
         TIntegrityCheck_CheckReferences::StaticClass()});
    EXPECT_THROW(checker.Run(), EError);
    EXPECT_EQ(modeChanges, 0);
    EXPECT_FALSE(IsKsExclusiveInstalled());
    EXPECT_EQ(openedLog, run.LogPath());
    EXPECT_EQ(run.Log(), RunSurroundings::Header(
                             {"Корректность главных ключей", "Сбой", "Ссылочная целостность"}) +
                             Lines({"Корректность главных ключей",
                                    "  Подсхема \"MISC\" - удалена запись с нулевым кодом",
                                    "  * Всего удалено 1 записей, содержащих нулевое значение "
                                    "главного ключа",
                                    kClosing}));
    EXPECT_EQ(checker.Items()[2]->State(), kCheckWaiting);
    // Another station opens the database while this one still has it open
    // and finds the first check's work and nothing else changed.
    other.Release();
    EXPECT_EQ(other.Join(), 0);
  }
}

TEST_F(IntegrityRun, TheStopQuestionEndsTheCheckOrTheRun) {
  struct Case {
    TModalResult answer;
    bool runGoesOn;
  };
  for (const Case& c : {Case{mrYes, true}, Case{mrYesToAll, false}, Case{mrCancel, true}}) {
    SCOPED_TRACE(c.answer);
    std::filesystem::remove(run_.LogPath());
    stopAnswer = c.answer;
    TIntegrityChecker checker(
        C(), kTitle, {TAskingCheck::StaticClass(), TIntegrityCheck_CheckNullKeys::StaticClass()});
    checker.Run();
    EXPECT_EQ(checker.Items()[1]->State() != kCheckWaiting, c.runGoesOn);
    const bool stoppedLine =
        run_.Log().find("*** Процесс контроля целостности прерван пользователем ***") !=
        std::string::npos;
    EXPECT_EQ(stoppedLine, !c.runGoesOn);
    EXPECT_EQ(modeChanges, 0);
    EXPECT_EQ(CheckStopRequest(), kCheckGoOn);
  }
}

// While the run's protocol is open the messages of logged exceptions are
// written into it; the run goes on with the next check, and once the
// protocol is closed nothing more is written there.
TEST_F(IntegrityRun, ALoggedErrorGoesIntoTheProtocolAndTheRunGoesOn) {
  StartLibUtils();
  const bool savedLog = IsExceptionLog();
  SetExceptionLog(true);
  TIntegrityChecker checker(
      C(), kTitle,
      {TLoggedErrorCheck::StaticClass(), TIntegrityCheck_CheckNullKeys::StaticClass()});
  checker.Run();
  const std::string written = run_.Log();
  try {
    RaiseAnnounced(ELog(EError("после проверки"), 1));
  } catch (const Exception&) {
  }
  SetExceptionLog(savedLog);
  StopLibUtils();
  EXPECT_EQ(written,
            RunSurroundings::Header({"Запись в таблицу", "Корректность главных ключей"}) +
                Lines({"Запись в таблицу", "",
                       "  Таблица \"MISC\" открыта в режиме, не допускающем изменения данных, и",
                       "  запись в нее невозможна до перезапуска программы.",
                       "Корректность главных ключей",
                       "  Подсхема \"MISC\" - удалена запись с нулевым кодом",
                       "  * Всего удалено 1 записей, содержащих нулевое значение главного ключа",
                       kClosing}));
  EXPECT_EQ(checker.Items()[0]->State(), kCheckFailed);
  EXPECT_EQ(checker.Items()[1]->State(), kCheckFailed) << "it ran and deleted";
  EXPECT_EQ(run_.Log(), written);
}

TEST_F(IntegrityRun, CancelInTheSelectionWritesNothing) {
  IntegrityRunServices.SelectItems = [](std::vector<TAbstractIntegrityCheckItem*>&) {
    return false;
  };
  TIntegrityChecker checker(C(), kTitle, {TIntegrityCheck_CheckNullKeys::StaticClass()});
  checker.Run();
  EXPECT_FALSE(std::filesystem::exists(run_.LogPath()));
  EXPECT_EQ(Rows(C(), "MISC", "КодПрочего", "ИмяГостя"), "0:Пустой 5:Есть");
}

std::vector<TAbstractIntegrityCheckItem*> ThreeChecks(std::vector<Owned<TObject>>& Keep) {
  std::vector<TAbstractIntegrityCheckItem*> items;
  for (TClass cls :
       {TIntegrityCheck_CorrectDef::StaticClass(), TIntegrityCheck_CheckReferences::StaticClass(),
        TIntegrityCheck_CheckNullKeys::StaticClass()}) {
    Keep.emplace_back(cls->CreateInstance());
    items.push_back(static_cast<TAbstractIntegrityCheckItem*>(Keep.back().get()));
  }
  return items;
}

class IntegrityWindows : public WidgetsTest {
 protected:
  void SetUp() override {
    StartComponentLoader();
    StartTarqCommon();
  }
  void TearDown() override {
    StopTarqCommon();
    StopComponentLoader();
  }
};

TEST_F(IntegrityWindows, TheSelectorRefusesOkWithNothingTicked) {
  std::vector<Owned<TObject>> keep;
  std::vector<TAbstractIntegrityCheckItem*> items = ThreeChecks(keep);
  TCheckListBox* list = nullptr;
  Owned<TCustomForm> dialog(TIntegrityCheckSelector::Build(items, list));
  ASSERT_EQ(list->Items()->Count(), 3);
  dialog->Show();
  WindowShot(dialog.get(), "integrity_selector.png");
  dialog->SetModalResult(mrOk);
  EXPECT_TRUE(dialog->CloseQuery());
  EXPECT_EQ(dialog->ModalResult(), mrCancel);
  list->SetChecked(1, true);
  dialog->SetModalResult(mrOk);
  EXPECT_TRUE(dialog->CloseQuery());
  EXPECT_EQ(dialog->ModalResult(), mrOk);
  dialog->Hide();
}

TEST_F(IntegrityWindows, TheProgressWindowShowsTheStatesAndGoesWithItsProgress) {
  std::vector<Owned<TObject>> keep;
  std::vector<TAbstractIntegrityCheckItem*> items = ThreeChecks(keep);
  items[1]->SetChosen(true);
  items[2]->SetChosen(true);
  Owned<tProgress> progress = ShowIntegrityProgress(items);
  TForm_ExecuteItems* form = TForm_ExecuteItems::Current();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->List()->Items()->Count(), 2);
  EXPECT_EQ(items[0]->Row(), nullptr);
  items[1]->SetState(kCheckPassed);
  items[2]->SetState(kCheckRunning);
  EXPECT_EQ(form->List()->Items()->Item(0)->ImageIndex(), kCheckPassed);
  EXPECT_EQ(form->List()->Items()->Item(1)->ImageIndex(), kCheckRunning);
  SetIntegrityProgress(progress.get());
  SetCheckStatusAndProgress(false, "Проверка ссылок", 0.5);
  SetIntegrityProgress(nullptr);
  WindowShot(form, "integrity_progress.png");
  progress.reset();
  EXPECT_EQ(TForm_ExecuteItems::Current(), nullptr);
  EXPECT_EQ(items[1]->Row(), nullptr);
}

}  // namespace
