// The behaviour every registration card shares, on real cards over engine
// tables: the warning panel, the yearly number of a new record, the record
// copier with its detail rows and rollback, and the checks before a
// prolongation.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/cards/preset_reg_number.h"
#include "app/cards/record_copier.h"
#include "app/cards/reg_edit_warning.h"
#include "core/exceptions/exceptions.h"
#include "platform/os/codepage.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/cards/workspace_card_fixture.h"
#include "tests/support/shown_messages.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/input/record_control.h"

using namespace cardtest;

namespace {

constexpr char kCardFrame[] = "{TEST-REGISTRATION-CARD}";

class RegistrationCardTest : public WorkspaceCardTest {
 protected:
  void SetUp() override {
    WorkspaceCardTest::SetUp();
    AddFrame(kCardFrame,
             "object RegistrationCard: TFrame\r\n  Width = 420\r\n  Height = 90\r\n"
             "  object Panel_Warning: TPanel\r\n    Align = alTop\r\n    Height = 24\r\n  end\r\n"
             "  object Button_Copy: TButton\r\n    Left = 8\r\n    Top = 40\r\n"
             "    Width = 160\r\n    Height = 25\r\n    Caption = 'Продлить'\r\n  end\r\nend\r\n");
  }
  void TearDown() override {
    card = {};
    WorkspaceCardTest::TearDown();
  }
  GuestCard Open(const char* Table, TRowCommand Command = ROW_MODIFY, int RecNo = 1) {
    return OpenCard(Table, kCardFrame, Command, RecNo);
  }
  TControl* Control(const char* Name) {
    return FindComponentOfClass<TControl>(card.form.get(), Name);
  }
  int32_t Key() { return card->FieldByName("КодРегистр")->AsInteger(); }

  GuestCard card;
};

struct Warning : TFHRegEditWarning {
  Warning(tCommonViewEditForm* Form, bool& Locked, bool& Passed)
      : TFHRegEditWarning(Form), locked(Locked), passed(Passed) {
    UpdateWarning();
  }
  bool IsLockedByUser() override { return locked; }
  bool IsPassedToMinistry() override { return passed; }
  bool& locked;
  bool& passed;
};

TEST_F(RegistrationCardTest, TheWarningSaysWhetherTheRecordMayStillBeEdited) {
  Add("REGISTRY", {{"Фамилия", "Иванов"}});
  card = Open("REGISTRY");
  bool locked = true, passed = true;
  new Warning(card.form.get(), locked, passed);
  struct Case {
    bool locked, passed;
    const char* text;
  };
  for (const Case& c :
       {Case{true, true, _SRegLockedByUser}, Case{false, true, _SRegPassedToMinistry},
        Case{false, false, _SRegEditableUntilSent}}) {
    locked = c.locked;
    passed = c.passed;
    GetRecordController(card.record.get())->SendPrepareRecord();
    EXPECT_EQ(Control(kRegEditWarningPanel)->Caption(), c.text);
  }
}

TEST_F(RegistrationCardTest, AnEmptyDatasetLeavesThePanelAsItIs) {
  Add("REGISTRY", {{"Фамилия", "Иванов"}});
  card = Open("REGISTRY");
  card.record->Close();
  card.record->Open();
  Owned<TDataSet> all(Connection()->OpenDataSet("REGISTRY", true));
  all->First();
  all->Delete();
  card.record->Close();
  card.record->Open();
  ASSERT_TRUE(card.record->IsEmpty());
  Control(kRegEditWarningPanel)->SetCaption("прежний");
  bool locked = true, passed = false;
  new Warning(card.form.get(), locked, passed);
  EXPECT_EQ(Control(kRegEditWarningPanel)->Caption(), "прежний");
}

TEST_F(RegistrationCardTest, NewRecordsAreNumberedByKindYearAndTable) {
  Add("REGISTRY", {{"N регистр", 1}, {"ДатаРегист", Day(2025, 1, 9)}});
  Add("REGISTRY", {{"N регистр", 2}, {"ДатаРегист", Day(2025, 5, 1)}});
  Add("REGISTRY", {{"N регистр", 7}, {"ДатаРегист", Day(2024, 12, 31)}});
  struct Case {
    const char* name;
    bool noAutoNumber;
    int kind;              // -1: only the insert itself
    TDateTime dateBefore;  // 0: none
    const char* number;    // as shown; empty: none
    const char* date;
  };
  for (const Case& c : {
           Case{"insert", false, -1, 0, "3", "10.06.2025"},
           Case{"insert without number", true, -1, 0, "", ""},
           Case{"kind 0 without number", true, 0, 0, "", ""},
           Case{"kind 1 makes it today", true, 1, Day(2024, 3, 1), "3", "10.06.2025"},
           Case{"kind 2 keeps the year", true, 2, Day(2024, 3, 1), "8", "01.03.2024"},
           Case{"kind 2 on an empty date", true, 2, 0, "3", "10.06.2025"},
       }) {
    SCOPED_TRACE(c.name);
    card = Open("REGISTRY");
    TFHPresetRegNumberOnAdd* preset = TFHPresetRegNumberOnAdd::GetOrCreate(card.form.get());
    EXPECT_EQ(TFHPresetRegNumberOnAdd::GetOrCreate(card.form.get()), preset);
    EXPECT_EQ(GetPresetRegNumberOnAdd(card.record.get()), preset);
    if (c.noAutoNumber) card.record->AddAttr(kNoAutoRegNumberAttr);
    card.record->Append();
    if (c.dateBefore != 0) card->FieldByName("ДатаРегист")->SetAsDateTime(c.dateBefore);
    if (c.kind >= 0) preset->ProcessPreset(c.kind);
    auto value = [&](const char* name) {
      TField* f = card->FieldByName(name);
      return f->IsNull() ? Null() : f->AsVariant();
    };
    EXPECT_EQ(VarToStr(value("N регистр")), c.number);
    EXPECT_EQ(VarToStr(value("ДатаРегист")), c.date);
    card.record->Cancel();
    card = {};
  }
  // The other table counts its own numbers.
  Add("REG_RF", {{"N регистр", 5}, {"ДатаРегист", Day(2024, 2, 2)}});
  card = Open("REG_RF");
  TFHPresetRegNumberOnAdd::GetOrCreate(card.form.get());
  card.record->Append();
  EXPECT_EQ(card->FieldByName("N регистр")->AsInteger(), 1);
}

TEST_F(RegistrationCardTest, ADatasetWithoutThePresetIsAContractFailure) {
  Add("REGISTRY", {{"Фамилия", "Иванов"}});
  card = Open("REGISTRY");
  EXPECT_THROW(GetPresetRegNumberOnAdd(card.record.get()), ESContractViolated);
}

// Copies REGISTRY with its scans; the map renames the guest, and a failure
// can be injected after the scans are copied.
struct Copier : TFHRegistryCopierBase {
  Copier(tCommonViewEditForm* Form, TControl* Button)
      : TFHRegistryCopierBase(Form, "КодРегистр", Button) {}
  std::vector<std::string> GetLockedTables() override { return {"REGISTRY", "REG_FILE"}; }
  TFieldValues GetCopiedValues() override {
    TFieldValues values = TFHRegistryCopierBase::GetCopiedValues();
    values["Фамилия"] = Variant(std::string("Копия"));
    return values;
  }
  void CopyDetails() override {
    CopyDetailRecords("REG_FILE", GetSelectStr("КодРегистр", slEqual, OldKey().ToInteger()));
    if (fail) throw EError("сбой при копировании");
  }
  bool fail = false;
};

class RecordCopierTest : public RegistrationCardTest {
 protected:
  void SetUp() override {
    RegistrationCardTest::SetUp();
    first = AddRow("REGISTRY", "КодРегистр",
                   {{"Фамилия", "Иванов"}, {"КодРегТер", "T1"}, {"N регистр", 4}});
    const int32_t second = AddRow("REGISTRY", "КодРегистр", {{"Фамилия", "Петров"}});
    Add("REG_FILE", {{"КодРегистр", first}, {"ИмяФайла", "A.JPG"}});
    Add("REG_FILE", {{"КодРегистр", second}, {"ИмяФайла", "B.JPG"}});
    Add("REG_FILE", {{"КодРегистр", first}, {"ИмяФайла", "C.JPG"}});
    card = Open("REGISTRY");
    copier = new Copier(card.form.get(), Control("Button_Copy"));
  }
  // The values of Field in the scans of Registration, in their order.
  std::vector<std::string> Scans(int32_t Registration, const char* Field = "ИмяФайла") {
    Owned<TDataSet> rows(SelectByReqStr(Connection(), "REG_FILE",
                                        GetSelectStr("КодРегистр", slEqual, Registration)));
    std::vector<std::string> values;
    for (rows->First(); !rows->Eof(); rows->Next()) {
      values.push_back(rows->FieldByName(Field)->AsString());
    }
    return values;
  }
  Copier* copier = nullptr;
  int32_t first = 0;
};

TEST_F(RecordCopierTest, ACopyTakesTheMapsValuesAndTheDetailRowsAndTheCardMovesOntoIt) {
  static_cast<TButton*>(Control("Button_Copy"))->Click();
  const int32_t copy = copier->NewKey().ToInteger();
  EXPECT_EQ(copier->OldKey().ToInteger(), first);
  EXPECT_NE(copy, first);
  EXPECT_EQ(Count("REGISTRY"), 3);
  EXPECT_EQ(Key(), copy) << "the card shows the copy";
  EXPECT_EQ(card->FieldByName("Фамилия")->AsString(), "Копия");
  EXPECT_EQ(card->FieldByName("КодРегТер")->AsString(), "T1");
  EXPECT_EQ(GetRecordController(card.record.get())->PrepostState(), prepost_Preposted);
  EXPECT_EQ(Scans(copy), (std::vector<std::string>{"A.JPG", "C.JPG"}));
  EXPECT_EQ(Scans(first), (std::vector<std::string>{"A.JPG", "C.JPG"}));
  // The copied scans are records of their own: their file codes are new.
  std::vector<std::string> codes = Scans(first, "КодФайла");
  for (const std::string& code : Scans(copy, "КодФайла")) {
    EXPECT_EQ(std::count(codes.begin(), codes.end(), code), 0) << code;
  }
  EXPECT_EQ(copier->CopyDataSet(), nullptr);
}

TEST_F(RecordCopierTest, AFailureLeavesNothingAndTheCardOnTheOldRecord) {
  copier->fail = true;
  EXPECT_THROW(copier->Execute(), EError);
  EXPECT_EQ(Count("REGISTRY"), 2);
  EXPECT_EQ(Count("REG_FILE"), 3);
  EXPECT_EQ(Key(), first);
  EXPECT_EQ(GetRecordController(card.record.get())->PrepostState(), prepost_None);
  EXPECT_EQ(copier->CopyDataSet(), nullptr);
  copier->fail = false;
  copier->Execute();  // the connection is still usable
  EXPECT_EQ(Count("REGISTRY"), 3);
}

TEST_F(RecordCopierTest, TheButtonFollowsTheViewOnlyState) {
  TControl* button = Control("Button_Copy");
  EXPECT_TRUE(button->Enabled());
  TDataSetRecordController* controller = GetRecordController(card.record.get());
  controller->SetViewOnly(true);
  controller->SendPrepareRecord();
  EXPECT_FALSE(button->Enabled());
  EXPECT_THROW(copier->Execute(), ESContractViolated);
  EXPECT_EQ(Count("REGISTRY"), 2);
}

// Runs the checks of a prolongation on the card's first registration.
struct Checks : TFHRegistryCopierBase {
  Checks(tCommonViewEditForm* Form, TControl* Button)
      : TFHRegistryCopierBase(Form, "КодРегистр", Button) {}
  std::vector<std::string> GetLockedTables() override { return {"REGISTRY"}; }
  void CheckCopy() override {
    TFHRegistryCopierBase::CheckCopy();
    CheckPreviousRegistration("REG_PROT", "ДатаУбытия", "гостя Иванова");
    throw EError("проверки пройдены");
  }
  using TFHRegistryCopierBase::IsDocumentExpired;
};

TEST_F(RegistrationCardTest, APreviousRegistrationMustBeSentAndItsDepartureRecent) {
  int32_t prolongDays = 3;
  SetDefaults(kCfgProlongDays, &prolongDays);
  struct Case {
    const char* name;
    int protocolRows;  // 0: none; 1: awaiting its answer; 2: answered
    const char* accepted;
    TDateTime departure;  // 0: none
    int32_t days;         // "ПродлПреб"
    std::string refusal;  // empty: the checks pass
  };
  const std::string late3 =
      "Продление пребывания не выполнено.\r\nПродление возможно не позднее 3 дней после указания "
      "данных об убытии для текущей регистрации.";
  const std::string late1 =
      "Продление пребывания не выполнено.\r\nПродление возможно не позднее 1 дня после указания "
      "данных об убытии для текущей регистрации.";
  const TDateTime recent = Day(2025, 6, 7);  // 3 days before the clock's day
  for (const Case& c : {
           Case{"never sent", 0, "T1", recent, 3, _SProlongNotSent},
           Case{"answered without acceptance", 2, "", recent, 3, _SProlongNotSent},
           Case{"awaiting its answer", 1, "", recent, 3, ""},
           Case{"accepted", 2, "T1", recent, 3, ""},
           Case{"no departure", 2, "T1", 0, 3, "Укажите дату и время убытия гостя Иванова."},
           Case{"departure 4 days old", 2, "T1", Day(2025, 6, 6), 3, late3},
           Case{"departure 2 days old, one day allowed", 2, "T1", Day(2025, 6, 8), 1, late1},
           Case{"departure a day old", 2, "T1", Day(2025, 6, 9), 1, ""},
       }) {
    SCOPED_TRACE(c.name);
    SetDefaults(kCfgProlongDays, &c.days);
    {
      Owned<TDataSet> all(Connection()->OpenDataSet("REG_PROT", true));
      while (!all->IsEmpty()) all->Delete();
      all.reset(Connection()->OpenDataSet("REGISTRY", true));
      while (!all->IsEmpty()) all->Delete();
    }
    if (c.departure != 0) {
      Add("REGISTRY", {{"КодРегТер", c.accepted}, {"ДатаУбытия", c.departure}});
    } else {
      Add("REGISTRY", {{"КодРегТер", c.accepted}});
    }
    Owned<TDataSet> reg(Connection()->OpenDataSet("REGISTRY", true));
    const int32_t key = reg->FieldByName("КодРегистр")->AsInteger();
    if (c.protocolRows == 1) Add("REG_PROT", {{"КодРегистр", key}});
    if (c.protocolRows == 2) Add("REG_PROT", {{"КодРегистр", key}, {"ДатаОбраб", recent}});
    card = Open("REGISTRY");
    auto* checks = new Checks(card.form.get(), Control("Button_Copy"));
    ShownMessages shown;
    if (c.refusal.empty()) {
      EXPECT_THROW(checks->Execute(), EError);
      EXPECT_TRUE(shown.texts.empty());
    } else {
      try {
        checks->Execute();
        ADD_FAILURE() << "not refused";
      } catch (const EAbort& e) {
        EXPECT_FALSE(dynamic_cast<const EError*>(&e) != nullptr);
      }
      ASSERT_EQ(shown.texts.size(), 1u);
      EXPECT_EQ(shown.texts[0], c.refusal);
    }
    card = {};
  }
}

TEST_F(RegistrationCardTest, DocumentsOrganisationsAndAddressesMayBeOutdated) {
  Add("DOCUMENT", {{"КодДокум", 1}, {"СрокДейств", Day(2025, 6, 9)}});
  Add("DOCUMENT", {{"КодДокум", 2}, {"СрокДейств", Day(2025, 6, 10)}});
  Add("DOCUMENT", {{"КодДокум", 3}});
  Add("COMPANY", {{"КодОрганиз", 1}, {"КодАктЗап", 1}});
  Add("COMPANY", {{"КодОрганиз", 2}, {"КодАктЗап", 0}});
  Add("ADDR_REG", {{"КодАдрРег", 1}, {"КодАдреса", 40}, {"КодАктуал", 1}});
  Add("ADDR_REG", {{"КодАдрРег", 2}, {"КодАдреса", 41}, {"КодАктуал", 0}});
  struct Case {
    Variant document;
    bool expired, missing;
    Variant company;
    bool companyObsolete;
    Variant address;
    bool addressObsolete;
  };
  const Case cases[] = {
      {1, true, false, 1, false, 40, false},      {2, false, false, 2, true, 41, true},
      {3, false, false, Null(), false, 42, true}, {99, false, true, Null(), false, Null(), false},
      {Null(), false, true, 1, false, 40, false},
  };
  for (const Case& c : cases) {
    Add("REGISTRY",
        {{"ДокумИГ", c.document}, {"КодОрганиз", c.company}, {"АдрРегистр", c.address}});
  }
  card = Open("REGISTRY");
  auto* checks = new Checks(card.form.get(), Control("Button_Copy"));
  card.record->First();
  for (const Case& c : cases) {
    SCOPED_TRACE(VarToStr(c.document));
    bool missing = !c.missing;
    EXPECT_EQ(checks->IsDocumentExpired("ДокумИГ", missing), c.expired);
    EXPECT_EQ(missing, c.missing);
    EXPECT_EQ(checks->IsOrganizationObsolete(), c.companyObsolete);
    EXPECT_EQ(checks->IsAddressObsolete(), c.addressObsolete);
    card.record->Next();
  }
}

}  // namespace
