// Editing a guest or the guest's document after the latest registration
// reached the state system marks that registration as corrected, also when
// its number repeats one of the year (the duplicate control is skipped for
// it); before the export nothing changes. A person in correction mode
// leaves one edit-history row with the person as stored before. Every
// failure inside rolls the person back: an injected one after the person
// was written, and the contract of the state system's standard scheme.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/workspace/duplicate_numbers.h"
#include "app/workspace/kalo_triggers.h"
#include "app/workspace/prj_cnstr.h"
#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/settings/ks_settings.h"
#include "guestdomain/common/program_settings.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/engine_connection.h"
#include "tests/support/settings_schema.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/app_triggers.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/input/compound_keys.h"
#include "uiframework/input/compound_keys_cache.h"

using testsupport::AddRow;
using testsupport::Day;

namespace {

// A small person and document, so the edit history's text is short enough
// to compare whole; the registrations and the export's tables of the demo.
void DescribeTables(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* person = dbtest::AddTable(d, "PERSON", "PERSON", kSubKindEngine);
  dbtest::Use(person, field("КодЛица", indLongInt, 11), kSfMain);
  dbtest::Use(person, field("Фамилия", indASCII, 30), kSfData | kSfCanInput | kSfCanEdit);
  dbtest::Use(person, field("Имя", indASCII, 30), kSfData | kSfCanInput | kSfCanEdit);
  TSubSchema* document = dbtest::AddTable(d, "DOCUMENT", "DOCUMENT", kSubKindEngine);
  dbtest::Use(document, field("КодДокум", indLongInt, 11), kSfMain);
  dbtest::Use(document, field("НомерДокум", indASCII, 20), kSfData | kSfCanInput | kSfCanEdit);
  ksttest::AddRegistrationDemoTables(d);
  ksttest::AddExportDemoTables(d);
  ksttest::AddWorkspaceDemoTables(d);
  DescribeSettingsTable(d);
}

constexpr int kRegistrationType = 2;

class CorrectionTriggers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallDuplicatesControl(); }
  static void TearDownTestSuite() { RemoveDuplicatesControl(); }
  void SetUp() override {
    TEvent_MeridConnection_Prepare data{C(), C()->DBLink()};
    TComEvent event{};
    event.Data = &data;
    hnd_PrepareDBLink_RegistrationNumbers(nullptr, event);
    AddRow(C(), "PERSON", {{"КодЛица", 1}, {"Фамилия", "Иванов"}, {"Имя", "Пётр"}});
    AddRow(C(), "DOCUMENT", {{"КодДокум", 7}, {"НомерДокум", "123"}});
    // Two stays of the guest, the same number in one year (as an import
    // may leave them); the second entered last.
    Registration(1, Day(2025, 3, 1), 0.25);
    Registration(2, Day(2025, 3, 2), 0.5);
  }

  TMeridDB_Connection* C() { return db_.Connection(); }

  void Registration(int Id, TDateTime Entered, double Time) {
    Owned<TMeridDB_Table> t(C()->OpenDataSet("REGISTRY", true));
    t->AddAttr(kNoDuplicateControlAttr);
    t->Append();
    t->FieldByName("КодРегистр")->SetAsInteger(Id);
    t->FieldByName("КодЛица")->SetAsInteger(1);
    t->FieldByName("ДокумИГ")->SetAsInteger(7);
    t->FieldByName("N регистр")->SetAsInteger(5);
    t->FieldByName("ДатаРегист")->SetAsDateTime(Day(2025, 3, 1));
    t->Post();
    // The entry is stamped at the insert; a change keeps what it is given.
    t->Edit();
    t->FieldByName("ДатаПост.")->SetAsDateTime(Entered);
    t->FieldByName("ВремяПост.")->SetAsDateTime(Time);
    t->Post();
  }
  // The registration sits in a send of its type still waiting for its
  // answer: it has reached the state system.
  void Export(int Id) {
    AddRow(C(), "PROTOCOL", {{"КодПроток", Id}, {"ТипВыгруз", kRegistrationType}});
    AddRow(C(), "REG_PROT", {{"КодЗаписи", Id}, {"КодРегистр", Id}, {"КодПроток", Id}});
  }
  // The change of the table's first record, or the failure's message.
  std::string Edit(const char* Table, const char* Field, const char* Value,
                   bool Correction = false) {
    Owned<TMeridDB_Table> t(C()->OpenDataSet(Table, true));
    if (Correction) t->AddAttr(kPersonCorrectionModeAttr);
    t->First();
    t->Edit();
    t->FieldByName(Field)->SetAsString(Value);
    try {
      t->Post();
      return "";
    } catch (const Exception& e) {
      t->Cancel();
      return e.Message();
    }
  }
  std::vector<std::string> Column(const char* Table, const char* Field) {
    Owned<TMeridDB_Table> t(C()->OpenDataSet(Table, true));
    std::vector<std::string> values;
    for (t->First(); !t->Eof(); t->Next()) values.push_back(t->FieldByName(Field)->AsString());
    return values;
  }

  // The program's triggers on the connection's triggers feature.
  struct Triggers {
    Triggers() { SetupAppEventHandler(kEvPrepareDBFeature, Handler(), true); }
    ~Triggers() { SetupAppEventHandler(kEvPrepareDBFeature, Handler(), false); }
    static TComEventHandler Handler() { return ProcToEventHandler(&hnd_PrepareDBFeature); }
  } triggers_;
  TempDir dir_;
  // The duplicate control's notice of dictionary tables this database lacks.
  ShownMessages shown_;
  EngineConnection db_{dir_.path(), DescribeTables, "ST1", std::string(kAppTriggersFeature)};
};

using Texts = std::vector<std::string>;

TEST_F(CorrectionTriggers, BeforeTheExportNothingIsMarked) {
  EXPECT_EQ(Edit("PERSON", "Имя", "Павел"), "");
  EXPECT_EQ(Edit("DOCUMENT", "НомерДокум", "124"), "");
  EXPECT_EQ(Column("REGISTRY", "ПричинаИзм"), (Texts{"", ""}));
  EXPECT_EQ(Column("PERSON", "Имя"), Texts{"Павел"});
}

TEST_F(CorrectionTriggers, TheLatestExportedRegistrationIsMarkedFromThePersonAndTheDocument) {
  Export(2);
  EXPECT_EQ(Edit("PERSON", "Имя", "Павел"), "") << "no duplicate-number complaint";
  EXPECT_EQ(Column("REGISTRY", "ПричинаИзм"), (Texts{"", _SCorrectionReason}));
  EXPECT_EQ(Column("EDIT_IG", "Text"), Texts{}) << "an ordinary edit keeps no history";

  Owned<TMeridDB_Table> r(C()->OpenDataSet("REGISTRY", true));
  r->Last();
  r->Edit();
  r->FieldByName("ПричинаИзм")->SetAsString("");
  r->AddAttr(kNoDuplicateControlAttr);
  r->Post();
  EXPECT_EQ(Edit("DOCUMENT", "НомерДокум", "124"), "");
  EXPECT_EQ(Column("REGISTRY", "ПричинаИзм"), (Texts{"", _SCorrectionReason}));
}

TEST_F(CorrectionTriggers, ACorrectionKeepsThePersonAsItWasInTheHistory) {
  Export(2);
  EXPECT_EQ(Edit("PERSON", "Имя", "Павел", true), "");
  EXPECT_EQ(Column("EDIT_IG", "КодЛица"), Texts{"1"});
  EXPECT_EQ(Column("EDIT_IG", "Text"), Texts{"КодЛица: 1\r\nФамилия: Иванов\r\nИмя: Пётр"});
  EXPECT_EQ(Column("PERSON", "Имя"), Texts{"Павел"});
  EXPECT_EQ(Column("REGISTRY", "ПричинаИзм"), (Texts{"", ""})) << "the card marks it itself";
}

// A failure after the person was written: the person stays as it was.
TEST_F(CorrectionTriggers, AFailureAfterThePersonIsWrittenRollsItBack) {
  Export(2);
  ComPtr<ITriggerContainer> container;
  ASSERT_TRUE(Supports(C(), ITriggerContainer::IID, container));
  container->RegisterTableTrigger("REGISTRY", ProcToEventHandler([](void*, TComEvent&) {
                                    throw EError("Сбой записи регистрации");
                                  }));
  EXPECT_EQ(Edit("PERSON", "Имя", "Павел"), "Сбой записи регистрации");
  EXPECT_EQ(Column("PERSON", "Имя"), Texts{"Пётр"});
}

// A state system that loads data by a scheme of its own takes no
// corrections: the contract fails and the person stays as it was.
TEST_F(CorrectionTriggers, ANonStandardImportModeFailsTheContractAndRollsBack) {
  WriteIntegerSettingToDB(C(), kDefaultImportModeKey, 2);
  Export(2);
  Owned<TMeridDB_Table> t(C()->OpenDataSet("PERSON", true));
  t->First();
  t->Edit();
  t->FieldByName("Имя")->SetAsString("Павел");
  EXPECT_THROW(t->Post(), ESContractViolated);
  t->Cancel();
  EXPECT_EQ(Column("PERSON", "Имя"), Texts{"Пётр"});
  EXPECT_EQ(Column("REGISTRY", "ПричинаИзм"), (Texts{"", ""}));
}

}  // namespace
