// The check mark of registrations over the demo tables: when the answers
// of the last export justify a mark, when a mark may be cancelled, marking
// and cancelling with their questions, the history kept, and a mark set at
// another station locking and releasing the registration here; two stations
// marking at once leave one active check.
#include "app/check/registration_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/records/linked_rows.h"
#include "app/records/record_locks.h"
#include "dblayer/startup/trans_man.h"
#include "descriptions/db_const.h"
#include "platform/rtl/date_time.h"
#include "tests/app/cards/workspace_card_fixture.h"
#include "tests/app/check/check_tables.h"
#include "tests/support/child_process.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"

namespace {

constexpr int64_t kClerk = 7700000000123;
constexpr int64_t kSupervisor = 42;
constexpr int32_t kVisa = 3;  // the registration's document type

// A registration of person 10 with document 20, exported once; the keys
// as the tables numbered them.
struct Exported {
  int32_t Registration, Protocol;
};
Exported FillRegistration(TMeridDB_Connection* C) {
  testsupport::AddRow(C, "USERS", {{"ЛичныйКод", kClerk}, {"ИмяПольз.", "Иванова"}});
  testsupport::AddRow(C, "USERS", {{"ЛичныйКод", kSupervisor}, {"ИмяПольз.", "Петров"}});
  testsupport::AddRow(C, "REGISTRY", {{"КодВидДок", kVisa}, {"КодЛица", 10}, {"ДокумИГ", 20}});
  const int32_t registration = FirstKey(C, "REGISTRY", "КодРегистр");
  testsupport::AddRow(C, "REG_PROT", {{"КодРегистр", registration}, {"ПослВыгр", true}});
  return {registration, FirstKey(C, "REG_PROT", "КодЗаписи")};
}

class RegistrationChecks : public cardtest::WorkspaceCardTest {
 protected:
  RegistrationChecks() : WorkspaceCardTest(DescribeCheckTables) {}
  void SetUp() override {
    WorkspaceCardTest::SetUp();
    savedUser_ = UserPrivateCode;
    UserPrivateCode = kSupervisor;
    exported_ = FillRegistration(Connection());
    reg_ = exported_.Registration;
  }
  void TearDown() override {
    UserPrivateCode = savedUser_;
    WorkspaceCardTest::TearDown();
  }
  void Answer(int32_t Type, int32_t Result, const char* Text) {
    const int32_t answer =
        AddRow("TER_ANSW", "КодОтвИГ",
               {{"КодЗаписи", exported_.Protocol}, {"ТипОтвета", Type}, {"КодЗагруз", Result}});
    AddRow("T_ERR_IG", "КодОшОтвИГ", {{"КодОтвИГ", answer}, {"Text", Text}});
  }
  // The known error text's key.
  int32_t Known(const char* Text) {
    return AddRow("S_ER_TXT", "КодТекстОш", {{"КодВидДок", kVisa}, {"ТекстОшиб", Text}});
  }
  // The stored checks of the registration, oldest first.
  struct Check {
    int64_t CheckedBy, CancelledBy, ErrorText;
    bool Cancelled;
  };
  std::vector<Check> Checks() {
    std::vector<Check> found;
    TLinkedRows rows(Connection(), "CHECKING", "КодРегистр", reg_);
    while (rows.Next()) {
      found.push_back({rows.Int("Проверил"), rows.Int("Отменил"), rows.Int("КодТекстОш"),
                       !rows.IsEmpty("ДатаОтмены")});
    }
    return found;
  }

  Exported exported_{};
  int32_t reg_ = 0;
  int64_t savedUser_ = 0;
};

struct MatchCase {
  const char* Name;
  std::vector<const char*> KnownTexts;
  int32_t AnswerType, AnswerResult;
  bool LastExport;
  bool Matches;
};

TEST_F(RegistrationChecks, TheRefusingAnswersOfTheLastExportMustHoldTheOneKnownErrorText) {
  const MatchCase cases[] = {
      {"case is ignored", {"несоответствие серии"}, 2, 2, true, true},
      {"two known texts for the type",
       {"несоответствие серии", "другая ошибка"},
       2,
       2,
       true,
       false},
      {"no known text", {}, 2, 2, true, false},
      {"an answer of another type", {"несоответствие серии"}, 1, 2, true, false},
      {"an accepting answer", {"несоответствие серии"}, 2, 1, true, false},
      {"not the last export", {"несоответствие серии"}, 2, 2, false, false},
      {"another text", {"неверная дата"}, 2, 2, true, false},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Owned<TDataSet> t(Connection()->OpenDataSet("REG_PROT", true));
    t->First();
    t->Edit();
    t->FieldByName("ПослВыгр")->SetAsBoolean(c.LastExport);
    t->Post();
    for (const char* text : c.KnownTexts) Known(text);
    Answer(c.AnswerType, c.AnswerResult, "ОШИБКА: НЕСООТВЕТСТВИЕ СЕРИИ ДОКУМЕНТА СКАНУ");
    EXPECT_EQ(AnswerErrorsMatchKnownText(Connection(), reg_, kVisa), c.Matches);
    for (const char* table : {"S_ER_TXT", "T_ERR_IG", "TER_ANSW"}) {
      Owned<TDataSet> rows(Connection()->OpenDataSet(table, true));
      while (!rows->IsEmpty()) rows->Delete();
    }
  }
  // Without any answer nothing matches.
  Known("несоответствие серии");
  EXPECT_TRUE(GetRegistrationAnswerErrors(Connection(), reg_).empty());
  EXPECT_FALSE(AnswerErrorsMatchKnownText(Connection(), reg_, kVisa));
}

TEST_F(RegistrationChecks, AnAcceptedOrWaitingLastExportKeepsTheMark) {
  // The last protocol row without an answer waits.
  EXPECT_TRUE(IsRegistrationAcceptedOrWaiting(Connection(), reg_));
  AddRow("TER_ANSW", "КодОтвИГ", {{"КодЗаписи", exported_.Protocol}, {"КодЗагруз", 2}});
  EXPECT_FALSE(IsRegistrationAcceptedOrWaiting(Connection(), reg_));
  // A new send, exported and not processed, that no protocol row took yet.
  const int32_t send = AddRow("PRJ_PROT", "КодПрВыгр", {{"ТипВыгруз", 2}, {"Обработана", false}});
  const int32_t prepared =
      AddRow("PRJ_RGIG", "КодПрВыгИГ",
             {{"КодПрВыгр", send}, {"КодРегистр", reg_}, {"КодЗагруз", 1}, {"ПослЭксп", true}});
  EXPECT_TRUE(IsRegistrationAcceptedOrWaiting(Connection(), reg_));
  // Once its protocol row exists, the refusing answer decides again.
  Owned<TDataSet> t(Connection()->OpenDataSet("REG_PROT", true));
  t->First();
  t->Edit();
  t->FieldByName("КодПрВыгИГ")->SetAsInteger(prepared);
  t->Post();
  EXPECT_FALSE(IsRegistrationAcceptedOrWaiting(Connection(), reg_));
}

TEST_F(RegistrationChecks, MarkingAndCancellingAskAndKeepTheHistory) {
  const int32_t known = Known("несоответствие серии");
  const std::string today = DateToStr(Now());
  {
    ShownMessages shown;
    MarkRegistrationChecked(Connection(), reg_, kVisa);
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(shown.texts[0],
              "Будет добавлена запись о том, что пользователь\r\nПетров проверил регистрацию " +
                  today +
                  ".\r\n\r\nПроверенные данные лица, документа и регистрации станут\r\n"
                  "недоступны для редактирования. Чтобы отредактировать\r\nзапись, проверку "
                  "можно будет отменить.\r\n\r\nВы согласны?");
    // A second mark while one stands asks nothing and adds nothing.
    MarkRegistrationChecked(Connection(), reg_, kVisa);
    EXPECT_EQ(shown.texts.size(), 1u);
  }
  ASSERT_EQ(Checks().size(), 1u);
  EXPECT_EQ(Checks()[0].CheckedBy, kSupervisor);
  EXPECT_EQ(Checks()[0].ErrorText, known);
  EXPECT_TRUE(HasActiveChecking(Connection(), reg_));
  EXPECT_TRUE(IsPersonChecked(Connection(), 10));
  EXPECT_TRUE(IsDocumentChecked(Connection(), 20));
  Owned<TDataSet> registration(Connection()->OpenDataSet("REGISTRY", true));
  registration->First();
  EXPECT_EQ(GetCheckedByUserName(registration.get()), "Петров");

  // Refusing the question changes nothing.
  UserPrivateCode = kClerk;
  {
    ShownMessages refused(kMbResultCancel);
    CancelRegistrationCheck(Connection(), reg_);
    ASSERT_EQ(refused.texts.size(), 1u);
    EXPECT_EQ(refused.texts[0],
              "Запись о том, что пользователь\r\nПетров проверил регистрацию\r\n" + today +
                  ", будет отменена пользователем\r\nИванова " + today + ".\r\n\r\nВы согласны?");
  }
  EXPECT_TRUE(HasActiveChecking(Connection(), reg_));
  {
    ShownMessages shown;
    CancelRegistrationCheck(Connection(), reg_);
  }
  ASSERT_EQ(Checks().size(), 1u);
  EXPECT_TRUE(Checks()[0].Cancelled);
  EXPECT_EQ(Checks()[0].CancelledBy, kClerk);
  EXPECT_FALSE(HasActiveChecking(Connection(), reg_));
  EXPECT_FALSE(IsPersonChecked(Connection(), 10));
  EXPECT_EQ(GetCheckedByUserName(registration.get()), "");
  const Owned<TDataSet> active(SelectActiveChecking(Connection(), reg_));
  EXPECT_TRUE(active->IsEmpty());

  // A new mark may follow; the cancelled one stays as history.
  {
    ShownMessages shown;
    MarkRegistrationChecked(Connection(), reg_, kVisa);
  }
  ASSERT_EQ(Checks().size(), 2u);
  EXPECT_TRUE(Checks()[0].Cancelled);
  EXPECT_FALSE(Checks()[1].Cancelled);
  EXPECT_EQ(Checks()[1].CheckedBy, kClerk);
}

TEST(RegistrationChecksOfStations, AMarkOfAnotherStationLocksAndItsCancelReleases) {
  TempDir dir;
  const std::string root = dir.path();
  // Forked before this process opens anything; released once the files exist.
  ChildProcess supervisor([&](ChildProcess& self) {
    self.AwaitRelease();
    EngineConnection db(root, DescribeCheckTables, "ST2", kFeatureKeyWithId);
    UserPrivateCode = kSupervisor;
    ShownMessages shown;
    const int32_t registration = FirstKey(db.Connection(), "REGISTRY", "КодРегистр");
    MarkRegistrationChecked(db.Connection(), registration, kVisa);
    self.Ready();
    self.AwaitRelease();
    CancelRegistrationCheck(db.Connection(), registration);
    return shown.texts.size() == 2 ? 0 : 1;
  });
  EngineConnection db(root, DescribeCheckTables, "ST1", kFeatureKeyWithId);
  const int32_t registration = FillRegistration(db.Connection()).Registration;
  EXPECT_FALSE(IsRegistrationChecked(db.Connection(), registration));
  supervisor.Release();
  ASSERT_TRUE(supervisor.WaitReady());
  EXPECT_TRUE(IsRegistrationChecked(db.Connection(), registration));
  EXPECT_TRUE(IsPersonChecked(db.Connection(), 10));
  EXPECT_TRUE(IsDocumentChecked(db.Connection(), 20));
  supervisor.Release();
  ASSERT_EQ(supervisor.Join(), 0);
  EXPECT_FALSE(IsRegistrationChecked(db.Connection(), registration));
  EXPECT_FALSE(IsPersonChecked(db.Connection(), 10));
}

// Two supervisors mark the same registration at once: each has seen no
// check before its question, both answer together, and the test inside the
// transaction leaves one active check.
TEST(RegistrationChecksOfStations, TwoStationsMarkingAtOnceLeaveOneActiveCheck) {
  TempDir dir;
  const std::string root = dir.path();
  const auto station = [&root](const char* Name) {
    return [&root, Name](ChildProcess& Self) {
      Self.AwaitRelease();
      EngineConnection db(root, DescribeCheckTables, Name, kFeatureKeyWithId);
      UserPrivateCode = kSupervisor;
      // A station waits for a table that the other's transaction holds.
      TraStartWaitProc = [](bool, const std::string&, int32_t) { return true; };
      ShownMessages restored;
      // The question holds the station between its first look and its
      // transaction until both stations stand there.
      static ChildProcess* asking = nullptr;
      asking = &Self;
      MessageBoxWindowProc = [](const std::string&, int, int) {
        asking->Ready();
        asking->AwaitRelease();
        return kMbResultOk;
      };
      MarkRegistrationChecked(db.Connection(), FirstKey(db.Connection(), "REGISTRY", "КодРегистр"),
                              kVisa);
      return 0;
    };
  };
  ChildProcess first(station("ST2"));
  ChildProcess second(station("ST3"));
  EngineConnection db(root, DescribeCheckTables, "ST1", kFeatureKeyWithId);
  const int32_t registration = FillRegistration(db.Connection()).Registration;
  for (ChildProcess* child : {&first, &second}) child->Release();
  ASSERT_TRUE(first.WaitReady());
  ASSERT_TRUE(second.WaitReady());
  for (ChildProcess* child : {&first, &second}) child->Release();
  EXPECT_EQ(first.Join(), 0);
  EXPECT_EQ(second.Join(), 0);
  const Owned<TDataSet> active(SelectActiveChecking(db.Connection(), registration));
  EXPECT_EQ(active->RecordCount(), 1);
}

}  // namespace
