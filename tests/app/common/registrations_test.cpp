/*
 * Tests the registration rules against a small engine database that DescribeTables lays out with
 * just the tables and fields those rules read. The Registrations fixture holds one such
 * connection; its helpers add raw rows, add a row numbered by the rule under test, or find a
 * stored registration again by key. Most tests fill tables first and then ask a rule for its
 * answer, so the rows added earlier in a test decide the later expectations. Rules that talk to
 * the user are observed through ShownMessages, which must exist before the rule is called.
 */
#include "app/common/registrations.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/common/address_objects.h"
#include "app/common/field_snapshots.h"
#include "app/common/startup_maintenance.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/settings/ks_settings.h"
#include "platform/rtl/exception.h"
#include "tests/app/registration_tables.h"
#include "tests/support/engine_connection.h"
#include "tests/support/settings_schema.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"
#include "uiframework/datasets/request_text.h"

using testsupport::Day;
using testsupport::TRowValues;

namespace {

// The registrations with the fields these rules read, their prepared and
// protocolled sends, the settings and the address objects.
void DescribeTables(TSchemaDef* d) {
  // The returned handles let the tables below share the registration key field instead of defining
  // it twice, and let REGISTRY be extended further down.
  const RegistrationTables r = AddRegistrationTables(d);
  auto field = dbtest::FieldAdder(d);
  auto* departure = field("ДатаУбытия", indDate, 10);
  auto* accepted = field("КодРегТер", indASCII, 36);
  auto* unregistered = field("КодУбытТер", indASCII, 36);
  auto* surname = field("Фамилия", indASCII, 30);
  auto* prepared = field("КодПрВыгИГ", indLongInt, 11);
  auto* send = field("КодПрВыгр", indLongInt, 11);
  auto* processed = field("Обработана", indBoolean, 1);
  auto* record = field("КодЗаписи", indLongInt, 11);
  auto* protocol = field("КодПроток", indLongInt, 11);
  auto* answered = field("ДатаОбраб", indDate, 10);
  auto* type = field("ТипВыгруз", indByte, 3);
  auto* aoid = field("AOID", indASCII, 36);
  auto* actual = field("КодАктОбкт", indByte, 3);
  auto* guid = field("AOGUID", indASCII, 36);
  auto table = [&](const char* name,
                   std::initializer_list<std::pair<tpSchemaField*, uint32_t>> fs) {
    TSubSchema* t = dbtest::AddTable(d, name, name, kSubKindEngine);
    for (const auto& [f, flags] : fs) dbtest::Use(t, f, flags);
  };
  // These flags decide the outcome of the snapshot test: ДатаУбытия (kSfCanEdit) and Фамилия
  // (kSfCanInput) are kept in a snapshot, while КодРегТер, which is plain data, is left out.
  dbtest::Use(r.Registry, departure, kSfData | kSfCanEdit);
  dbtest::Use(r.Registry, accepted, kSfData);
  dbtest::Use(r.Registry, unregistered, kSfData);
  dbtest::Use(r.Registry, surname, kSfData | kSfCanInput);
  table("PRJ_RGIG", {{prepared, kSfMain}, {r.Registration, kSfKey}, {send, kSfData}});
  table("PRJ_PROT", {{send, kSfMain}, {processed, kSfData}});
  table("REG_PROT",
        {{record, kSfMain}, {r.Registration, kSfKey}, {protocol, kSfData}, {answered, kSfData}});
  table("PROTOCOL", {{protocol, kSfMain}, {type, kSfData}});
  DescribeSettingsTable(d);
  table("ADDROBJ", {{aoid, kSfMain}, {guid, kSfKey}, {actual, kSfData}});
}

// googletest constructs the fixture anew for each test, so every test has its own db_ and keys
// such as 1 can be reused from test to test.
class Registrations : public ::testing::Test {
 protected:
  void Add(const char* table, TRowValues values) { testsupport::AddRow(C(), table, values); }
  // A new registration of Table numbered by the rule, posted; its number.
  int32_t Register(const char* table, const char* keyField, int32_t key, Variant date) {
    Owned<TMeridDB_Table> t(C()->OpenDataSet(table, true));
    t->Append();
    t->FieldByName(keyField)->SetAsInteger(key);
    // A null date leaves the field unset, which is how a test reaches the branch of the rule that
    // fills in today.
    if (!date.IsNull()) t->FieldByName(kFldRegistrationDate)->SetAsVariant(date);
    // The number depends on the year of the date, so the rule has to run after the date is set and
    // before the record is posted.
    AssignRegistrationNumber(t.get());
    t->Post();
    return t->FieldByName(kFldRegistrationNumber)->AsInteger();
  }
  // Scans from the first row and hands over the table still positioned on the match, so callers
  // can read or edit that record directly. An unknown key records a failure without stopping the
  // test, and the table comes back at its end.
  Owned<TMeridDB_Table> Registration(int32_t key) {
    Owned<TMeridDB_Table> t(C()->OpenDataSet("REGISTRY", true));
    for (t->First(); !t->Eof(); t->Next()) {
      if (t->FieldByName("КодРегистр")->AsInteger() == key) return t;
    }
    ADD_FAILURE() << "no registration " << key;
    return t;
  }
  TMeridDB_Connection* C() { return db_.Connection(); }
  EngineConnection db_{DescribeTables};
};

// Numbers restart with each calendar year and never look at other tables.
TEST_F(Registrations, NumbersCountPerYearAndTable) {
  EXPECT_EQ(Register("REGISTRY", "КодРегистр", 1, Day(2024, 12, 31)), 1);
  EXPECT_EQ(Register("REGISTRY", "КодРегистр", 2, Day(2025, 1, 1)), 1);
  EXPECT_EQ(Register("REGISTRY", "КодРегистр", 3, Day(2025, 3, 2)), 2);
  // Entered after the 2025 rows and dated before the first one, it still gets 2: the number
  // follows the order of entry within the year, not the order of dates.
  EXPECT_EQ(Register("REGISTRY", "КодРегистр", 4, Day(2024, 6, 1)), 2);
  EXPECT_EQ(Register("REG_RF", "КодРегРФ", 1, Day(2025, 3, 2)), 1);
  // A typed-in number above the count is where the year continues.
  Add("REGISTRY", {{"КодРегистр", 5}, {"N регистр", 40}, {"ДатаРегист", Day(2025, 12, 31)}});
  // 2025 holds three rows by now (keys 2, 3 and 5), so counting would give 4; the highest number,
  // 40, gives 41, although its row is dated later than this one.
  EXPECT_EQ(Register("REGISTRY", "КодРегистр", 6, Day(2025, 7, 1)), 41);
}

TEST_F(Registrations, AnEmptyDateBecomesToday) {
  const int32_t number = Register("REGISTRY", "КодРегистр", 1, Null());
  EXPECT_EQ(number, 1);
  int y = 0, m = 0, d = 0, ty = 0, tm = 0, td = 0;
  // Only year, month and day are compared, so a time of day in either value does not matter.
  DecodeDate(Registration(1)->FieldByName(kFldRegistrationDate)->AsDateTime(), y, m, d);
  DecodeDate(Now(), ty, tm, td);
  EXPECT_EQ(std::vector<int>({y, m, d}), std::vector<int>({ty, tm, td}));
}

TEST_F(Registrations, CorrectionIsAllowedOnlyForAcceptedRegistrationsWithoutPendingSends) {
  // 1 accepted; 2 departed; 3 never accepted; 4 prepared send not packed;
  // 5 prepared send packed; 6 correction not answered; 7 correction answered;
  // 8 a registration send (not a correction) not answered; 9 accepted for
  // departure only.
  const TDateTime day = Day(2025, 3, 2);
  for (int32_t key = 1; key <= 9; ++key) {
    Owned<TMeridDB_Table> t(C()->OpenDataSet("REGISTRY", true));
    t->Append();
    t->FieldByName("КодРегистр")->SetAsInteger(key);
    // Keys 3 and 9 get no КодРегТер. Key 9 gets КодУбытТер instead, and that alone is enough for a
    // correction; key 3 has neither and is refused.
    if (key != 3 && key != 9) t->FieldByName("КодРегТер")->SetAsString("T" + std::to_string(key));
    if (key == 9) t->FieldByName("КодУбытТер")->SetAsString("U9");
    if (key == 2) t->FieldByName("ДатаУбытия")->SetAsDateTime(day);
    t->Post();
  }
  // Send 1 is unprocessed and send 2 processed. Registration 4 is linked to send 1 and is blocked,
  // registration 5 to send 2 and is allowed.
  Add("PRJ_PROT", {{"КодПрВыгр", 1}, {"Обработана", false}});
  Add("PRJ_PROT", {{"КодПрВыгр", 2}, {"Обработана", true}});
  Add("PRJ_RGIG", {{"КодПрВыгИГ", 1}, {"КодРегистр", 4}, {"КодПрВыгр", 1}});
  Add("PRJ_RGIG", {{"КодПрВыгИГ", 2}, {"КодРегистр", 5}, {"КодПрВыгр", 2}});
  // Type 5 marks the protocol of a correction, type 2 that of a registration. Registrations 6 and
  // 8 both lack ДатаОбраб, but only 6 hangs on a type 5 protocol, so only 6 is blocked.
  Add("PROTOCOL", {{"КодПроток", 1}, {"ТипВыгруз", 5}});
  Add("PROTOCOL", {{"КодПроток", 2}, {"ТипВыгруз", 2}});
  Add("REG_PROT", {{"КодЗаписи", 1}, {"КодРегистр", 6}, {"КодПроток", 1}});
  Add("REG_PROT", {{"КодЗаписи", 2}, {"КодРегистр", 7}, {"КодПроток", 1}, {"ДатаОбраб", day}});
  Add("REG_PROT", {{"КодЗаписи", 3}, {"КодРегистр", 8}, {"КодПроток", 2}});
  // Indexed by key - 1: the refused keys are 2, 3, 4 and 6.
  const std::vector<bool> expected = {true, false, false, false, true, false, true, true, true};
  for (int32_t key = 1; key <= 9; ++key) {
    EXPECT_EQ(CanCorrectRegistration(Registration(key).get()), expected[key - 1]) << key;
  }
}

TEST_F(Registrations, ImportModeAndSettings) {
  ShownMessages shown;
  // Nothing is stored yet, so these four lines pin the defaults: standard mode, correction
  // allowed, no company id, scans checked.
  EXPECT_FALSE(IsNonStandardImportMode(C()));
  EXPECT_NO_THROW(CheckCorrectionAllowed(C()));
  EXPECT_FALSE(ReadCompanyId(C()));
  EXPECT_TRUE(IsScansCheckNeeded(C()));
  // A company id of blanks counts as none.
  WriteStringSettingToDB(C(), "ppo_t.company_id", "  ");
  EXPECT_FALSE(ReadCompanyId(C()));
  WriteStringSettingToDB(C(), "ppo_t.company_id", "A1");
  // The setting is worded as a negative, so storing true turns the check off.
  WriteBooleanSettingToDB(C(), "kalo.do_not_check_for_scans", true);
  EXPECT_TRUE(ReadCompanyId(C()));
  EXPECT_FALSE(IsScansCheckNeeded(C()));
  EXPECT_TRUE(shown.texts.empty());
}

TEST(RegistrationsImportMode, ANonStandardModeRefusesCorrectionSilently) {
  EngineConnection db(DescribeTables);
  WriteIntegerSettingToDB(db.Connection(), "ppo_t.import_mode.default", 2);
  ShownMessages shown;
  EXPECT_TRUE(IsNonStandardImportMode(db.Connection()));
  // The explanation goes out as a message and the exception is EAbort, so the test looks for the
  // text in the shown messages and not in the exception.
  EXPECT_THROW(CheckCorrectionAllowed(db.Connection()), EAbort);
  // ASSERT stops the test here if no message came, which keeps the index below within range.
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_NE(shown.texts[0].find("операция коррекции недоступна."), std::string::npos);
}

TEST(ConfirmCorrection, OnlyOkGoesOn) {
  ShownMessages shown;  // answers OK
  EXPECT_NO_THROW(ConfirmCorrection());
  ASSERT_EQ(shown.texts.size(), 1u);
  // rfind with position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(shown.texts[0].rfind("Коррекцию необходимо выполнять", 0), 0u);
  // Replaces the answering handler, so the same question is now met with Cancel.
  MessageBoxWindowProc = [](const std::string&, int, int) { return kMbResultCancel; };
  EXPECT_THROW(ConfirmCorrection(), EAbort);
}

// The journal counters of both tables add up; the threshold is reached at
// exactly 200 pending changes.
TEST_F(Registrations, PackingIsNeededFromTwoHundredPendingChanges) {
  tASubd* schema = C()->DBMS();
  EXPECT_FALSE(IsPackingNeeded(schema));
  {
    // The inner block releases both tables before the counters are asked. 150 changes in REGISTRY
    // and 49 in REG_RF make 199, and neither table comes near the threshold alone.
    Owned<TMeridDB_Table> t(C()->OpenDataSet("REGISTRY", true));
    for (int32_t key = 1; key <= 150; ++key) {
      t->Append();
      t->FieldByName("КодРегистр")->SetAsInteger(key);
      t->Post();
    }
    Owned<TMeridDB_Table> rf(C()->OpenDataSet("REG_RF", true));
    for (int32_t key = 1; key <= 49; ++key) {
      rf->Append();
      rf->FieldByName("КодРегРФ")->SetAsInteger(key);
      rf->Post();
    }
  }
  EXPECT_FALSE(IsPackingNeeded(schema));  // 199
  Add("REG_RF", {{"КодРегРФ", 50}});
  EXPECT_TRUE(IsPackingNeeded(schema));  // 200
}

TEST_F(Registrations, TheOneActualAddressObjectIsFound) {
  Add("ADDROBJ", {{"AOID", "old"}, {"AOGUID", "street"}, {"КодАктОбкт", 0}});
  Add("ADDROBJ", {{"AOID", "new"}, {"AOGUID", "street"}, {"КодАктОбкт", 1}});
  Add("ADDROBJ", {{"AOID", "a"}, {"AOGUID", "twice"}, {"КодАктОбкт", 1}});
  Add("ADDROBJ", {{"AOID", "b"}, {"AOGUID", "twice"}, {"КодАктОбкт", 1}});
  Add("ADDROBJ", {{"AOID", "gone"}, {"AOGUID", "historic"}, {"КодАктОбкт", 0}});
  // An empty expected id stands for "not found": "twice" has two actual rows and "historic" none,
  // and both must be refused.
  for (const auto& [object, expected] : std::vector<std::pair<std::string, std::string>>{
           {"street", "new"}, {"twice", ""}, {"historic", ""}}) {
    Owned<TMeridDB_Table> t(C()->OpenDataSet("ADDROBJ", false));
    AddReqStr(t.get(), GetSelectStr("AOGUID", slEqual, object));
    // The preset "x" shows that a failed search also clears the output instead of leaving the
    // caller's old value.
    std::string aoid = "x";
    EXPECT_EQ(SelectActualAddrObjByAOID(t.get(), aoid), !expected.empty()) << object;
    EXPECT_EQ(aoid, expected) << object;
  }
}

// Only what the user may type is kept; restoring puts it back.
TEST_F(Registrations, SnapshotsHoldTheInputFieldsOnly) {
  Add("REGISTRY", {{"КодРегистр", 1},
                   {"N регистр", 7},
                   {"Фамилия", "Иванов"},
                   {"КодРегТер", "T1"},
                   {"ДатаУбытия", Day(2025, 1, 2)}});
  Owned<TMeridDB_Table> t = Registration(1);
  // The field named in the list, ДатаРегист, does not appear among the collected names below.
  TFieldValues values = CollectFieldValues(t.get(), {"ДатаРегист"});
  std::vector<std::string> names;
  for (const auto& [name, value] : values) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"N регистр", "ДатаУбытия", "Фамилия"}));
  t->Edit();
  t->FieldByName("Фамилия")->SetAsString("Петров");
  t->FieldByName("N регистр")->SetAsInteger(9);
  // Restoring writes into the record while it is still being edited, turning 9 back into 7; the
  // Cancel at the end then drops the edit, so nothing is posted.
  RestoreFieldValues(t.get(), values);
  EXPECT_EQ(t->FieldByName("Фамилия")->AsString(), "Иванов");
  EXPECT_EQ(t->FieldByName("N регистр")->AsInteger(), 7);
  t->Cancel();
}

}  // namespace
