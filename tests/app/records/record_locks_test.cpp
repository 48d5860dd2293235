// The record locks over fixture rows of the export, the answer import and
// the registration check: one registration per condition of the export
// lock, the records that locked and unlocked registrations refer to, the
// user lock and its description, the checking lock.
#include "app/records/record_locks.h"

#include <gtest/gtest.h>

#include "tests/app/records/lock_tables.h"
#include "tests/support/engine_connection.h"
#include "tests/support/table_rows.h"

namespace {

using testsupport::AddRow;
using testsupport::Day;
using testsupport::TRowValues;

class RecordLocks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = new EngineConnection(DescribeLockTables);
    Fill(db_->Connection());
  }
  static void TearDownTestSuite() { delete db_; }
  static TMeridDB_Connection* C() { return db_->Connection(); }

  // Registrations 1..12 each stand in one condition of the export lock
  // (see the table of the first test); 20 refers to everything and is
  // locked, 21 refers to other records and is not; 30..35 are Russian
  // citizens'; 40.. carry user locks and checks.
  static void Fill(TMeridDB_Connection* c) {
    auto reg = [&](int32_t key, TRowValues values = {}) {
      Owned<TMeridDB_Table> t(c->OpenDataSet("REGISTRY", true));
      t->Append();
      t->FieldByName("КодРегистр")->SetAsInteger(key);
      for (const auto& [name, value] : values) t->FieldByName(name)->SetAsVariant(value);
      t->Post();
    };
    // Sends: 1 unprocessed of type 2, 2 unprocessed of type 3, 3 processed
    // of type 2, 4 unprocessed of type 6.
    AddRow(c, "PRJ_PROT", {{"КодПрВыгр", 1}, {"ТипВыгруз", 2}, {"Обработана", false}});
    AddRow(c, "PRJ_PROT", {{"КодПрВыгр", 2}, {"ТипВыгруз", 3}, {"Обработана", false}});
    AddRow(c, "PRJ_PROT", {{"КодПрВыгр", 3}, {"ТипВыгруз", 2}, {"Обработана", true}});
    AddRow(c, "PRJ_PROT", {{"КодПрВыгр", 4}, {"ТипВыгруз", 6}, {"Обработана", false}});
    // Protocolled sends by type.
    AddRow(c, "PROTOCOL", {{"КодПроток", 1}, {"ТипВыгруз", 2}});
    AddRow(c, "PROTOCOL", {{"КодПроток", 2}, {"ТипВыгруз", 3}});
    AddRow(c, "PROTOCOL", {{"КодПроток", 3}, {"ТипВыгруз", 6}});

    reg(1);
    reg(2, {{"КодРегТер", "A-2"}});
    reg(3, {{"КодУбытТер", "U-3"}});
    reg(4);
    AddRow(c, "PRJ_RGIG",
           {{"КодПрВыгИГ", 1}, {"КодПрВыгр", 1}, {"КодРегистр", 4}, {"КодЗагруз", 1}});
    reg(5);
    AddRow(c, "PRJ_RGIG",
           {{"КодПрВыгИГ", 2}, {"КодПрВыгр", 2}, {"КодРегистр", 5}, {"КодЗагруз", 1}});
    reg(6);  // only a failed send record
    AddRow(c, "PRJ_RGIG",
           {{"КодПрВыгИГ", 3}, {"КодПрВыгр", 1}, {"КодРегистр", 6}, {"КодЗагруз", 2}});
    reg(7);  // sent in a processed send
    AddRow(c, "PRJ_RGIG",
           {{"КодПрВыгИГ", 4}, {"КодПрВыгр", 3}, {"КодРегистр", 7}, {"КодЗагруз", 1}});
    reg(8);  // awaiting the answer
    AddRow(c, "REG_PROT", {{"КодЗаписи", 8}, {"КодПроток", 1}, {"КодРегистр", 8}});
    reg(9);  // answered
    AddRow(c, "REG_PROT", {{"КодЗаписи", 9}, {"КодПроток", 1}, {"КодРегистр", 9}});
    AddRow(c, "TER_ANSW", {{"КодОтвИГ", 5}, {"КодЗаписи", 9}, {"КодЗагруз", 2}});
    reg(10);  // processed without an answer
    AddRow(
        c, "REG_PROT",
        {{"КодЗаписи", 10}, {"КодПроток", 1}, {"КодРегистр", 10}, {"ДатаОбраб", Day(2025, 3, 1)}});
    reg(11);  // a departure awaiting the answer
    AddRow(c, "REG_PROT", {{"КодЗаписи", 11}, {"КодПроток", 2}, {"КодРегистр", 11}});
    reg(12, {{"КодРегТер", "A-12"}});  // answered and accepted
    AddRow(c, "REG_PROT", {{"КодЗаписи", 12}, {"КодПроток", 1}, {"КодРегистр", 12}});
    AddRow(c, "TER_ANSW", {{"КодОтвИГ", 6}, {"КодЗаписи", 12}, {"КодЗагруз", 1}});

    // The records of a locked registration, and of an unlocked one.
    AddRow(c, "LEG_REPR",
           {{"КодЗакПред", 1}, {"КодЛица", 102}, {"КодЛицаРФ", 201}, {"КодДокум", 303}});
    AddRow(c, "LEG_REPR",
           {{"КодЗакПред", 9}, {"КодЛица", 902}, {"КодЛицаРФ", 901}, {"КодДокум", 903}});
    AddRow(c, "HOSTSIDE", {{"КодПрСтор", 401}, {"АдрМестЖит", 603}});
    AddRow(c, "HOSTSIDE", {{"КодПрСтор", 409}, {"АдрМестЖит", 609}});
    AddRow(c, "COMPANY", {{"КодОрганиз", 501}, {"ФактАдрес", 604}});
    AddRow(c, "COMPANY", {{"КодОрганиз", 502}, {"ФактАдрес", 607}});
    AddRow(c, "COMPANY", {{"КодОрганиз", 509}, {"ФактАдрес", 608}});
    reg(20, {{"КодРегТер", "A-20"},
             {"КодЛица", 101},
             {"ДокумИГ", 301},
             {"ДокПрСтор", 302},
             {"КодПрСтор", 401},
             {"КодОрганиз", 501},
             {"АдрРегистр", 601},
             {"АдрПрежРег", 602},
             {"КодЗакПред", 1}});
    reg(21, {{"КодЛица", 109},
             {"ДокумИГ", 309},
             {"ДокПрСтор", 309},
             {"КодПрСтор", 409},
             {"КодОрганиз", 509},
             {"АдрРегистр", 609},
             {"КодЗакПред", 9}});

    auto regRF = [&](int32_t key, TRowValues values = {}) {
      Owned<TMeridDB_Table> t(c->OpenDataSet("REG_RF", true));
      t->Append();
      t->FieldByName("КодРегРФ")->SetAsInteger(key);
      for (const auto& [name, value] : values) t->FieldByName(name)->SetAsVariant(value);
      t->Post();
    };
    regRF(30, {{"КодРегТер", "RF-30"},
               {"КодЛицаРФ", 202},
               {"ДокумРФ", 304},
               {"КодОрганиз", 502},
               {"АдрРегистр", 605},
               {"КодАдреса", 606}});
    regRF(31);
    AddRow(c, "PRJ_RGRF",
           {{"КодПрВыгРФ", 7}, {"КодПрВыгр", 4}, {"КодРегРФ", 31}, {"КодЗагруз", 1}});
    regRF(32);  // in an unprocessed send of another type
    AddRow(c, "PRJ_RGRF",
           {{"КодПрВыгРФ", 8}, {"КодПрВыгр", 1}, {"КодРегРФ", 32}, {"КодЗагруз", 1}});
    regRF(33);
    AddRow(c, "REGPR_RF", {{"КодЗаписРФ", 33}, {"КодПроток", 3}, {"КодРегРФ", 33}});
    regRF(34);
    AddRow(c, "REGPR_RF", {{"КодЗаписРФ", 34}, {"КодПроток", 3}, {"КодРегРФ", 34}});
    AddRow(c, "ANSW_RF", {{"КодОтвРФ", 9}, {"КодЗаписРФ", 34}, {"КодЗагруз", 1}});
    regRF(35, {{"КодБлок", 5}});

    // User locks and checks.
    AddRow(c, "USERS", {{"ЛичныйКод", int64_t{7700000000123}}, {"ИмяПольз.", "Иванова"}});
    AddRow(c, "S_BLOK", {{"КодБлок", 5}, {"НазвБлок", "Ошибка ввода"}});
    reg(40, {{"КодБлок", 5}, {"КтоБлокир", int64_t{7700000000123}}});
    reg(41, {{"КодБлок", 6}, {"КтоБлокир", int64_t{1}}});  // unknown reason and user
    reg(42, {{"КодЛица", 110}, {"ДокумИГ", 310}});
    AddRow(c, "CHECKING", {{"КодПровер", 10}, {"КодРегистр", 42}});
    reg(43, {{"КодЛица", 111}, {"ДокумИГ", 311}});
    AddRow(c, "CHECKING", {{"КодПровер", 11}, {"КодРегистр", 43}, {"ДатаОтмены", Day(2025, 4, 1)}});
  }

  static inline EngineConnection* db_ = nullptr;
};

TEST_F(RecordLocks, TheExportLockOfForeignGuestsFollowsTheSendsProtocolsAndAnswers) {
  struct Case {
    int32_t key;
    bool locked, forRegistration, forDeparture;
    const char* why;
  };
  const Case cases[] = {
      {1, false, false, false, "nothing sent"},
      {2, true, true, false, "registration accepted"},
      {3, false, false, true, "only the departure accepted"},
      {4, true, true, false, "in an unprocessed send of type 2"},
      {5, true, false, true, "in an unprocessed send of type 3"},
      {6, false, false, false, "its only send record failed"},
      {7, false, false, false, "its send was processed"},
      {8, true, true, false, "a protocol row of type 2 awaits its answer"},
      {9, false, false, false, "the protocol row was answered"},
      {10, false, false, false, "the protocol row was processed"},
      {11, false, false, true, "a departure awaits its answer"},
      {12, true, true, false, "answered, and accepted"},
      {0, false, false, false, "no key"},
      {999, false, false, false, "no such registration"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(IsRegistrationExportLocked(C(), c.key), c.locked);
    EXPECT_EQ(IsRegistrationExportLockedForType(C(), c.key, 2), c.forRegistration);
    EXPECT_EQ(IsRegistrationExportLockedForType(C(), c.key, 3), c.forDeparture);
  }
  // Other export types lock nothing.
  EXPECT_FALSE(IsRegistrationExportLockedForType(C(), 2, 5));
  EXPECT_FALSE(IsRegistrationExportLockedForType(C(), 4, 6));
}

TEST_F(RecordLocks, TheExportLockOfRussianCitizensHasItsOwnTablesAndType) {
  const std::pair<int32_t, bool> cases[] = {{30, true}, {31, true},  {32, false},
                                            {33, true}, {34, false}, {35, false}};
  for (auto [key, locked] : cases) EXPECT_EQ(IsRegRFExportLocked(C(), key), locked) << key;
}

TEST_F(RecordLocks, RecordsThatALockedRegistrationRefersToAreLocked) {
  struct Case {
    bool (*test)(TCustomConnection*, int32_t);
    int32_t key;
    bool locked;
    const char* why;
  };
  const Case cases[] = {
      {&IsPersonExportLocked, 101, true, "the guest"},
      {&IsPersonExportLocked, 102, true, "the legal representative's person"},
      {&IsPersonExportLocked, 109, false, "the guest of an unlocked registration"},
      {&IsPersonExportLocked, 902, false, "a representative of an unlocked registration"},
      {&IsPersRFExportLocked, 201, true, "a Russian representative"},
      {&IsPersRFExportLocked, 202, true, "a Russian guest"},
      {&IsPersRFExportLocked, 901, false, "a representative of an unlocked registration"},
      {&IsDocumentExportLocked, 301, true, "the identity document"},
      {&IsDocumentExportLocked, 302, true, "the host side's document"},
      {&IsDocumentExportLocked, 303, true, "the representative's document"},
      {&IsDocumentExportLocked, 304, true, "a Russian guest's document"},
      {&IsDocumentExportLocked, 309, false, "documents of an unlocked registration"},
      {&IsDocumentExportLocked, 903, false, "a representative's of an unlocked one"},
      {&IsHostSideExportLocked, 401, true, "the host side"},
      {&IsHostSideExportLocked, 409, false, "an unlocked registration's host side"},
      {&IsCompanyExportLocked, 501, true, "the organisation"},
      {&IsCompanyExportLocked, 502, true, "a Russian registration's organisation"},
      {&IsCompanyExportLocked, 509, false, "an unlocked registration's organisation"},
      {&IsLegReprExportLocked, 1, true, "the legal representative"},
      {&IsLegReprExportLocked, 9, false, "an unlocked registration's representative"},
      {&IsAddressExportLocked, 601, true, "the registration address"},
      {&IsAddressExportLocked, 602, true, "the previous address"},
      {&IsAddressExportLocked, 603, true, "the host side's home"},
      {&IsAddressExportLocked, 604, true, "the organisation's address"},
      {&IsAddressExportLocked, 605, true, "a Russian registration's address"},
      {&IsAddressExportLocked, 606, true, "a Russian guest's home"},
      {&IsAddressExportLocked, 607, true, "a Russian registration's organisation's address"},
      {&IsAddressExportLocked, 608, false, "an unlocked organisation's address"},
      {&IsAddressExportLocked, 609, false, "addresses of an unlocked registration"},
      {&IsAddressExportLocked, 0, false, "no key"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.test(C(), c.key), c.locked) << c.why;
}

TEST_F(RecordLocks, UserLocksAreDescribedByUserAndReason) {
  EXPECT_TRUE(IsRegistrationUserLocked(C(), 40));
  EXPECT_FALSE(IsRegistrationUserLocked(C(), 1));
  EXPECT_TRUE(IsRegRFUserLocked(C(), 35));
  EXPECT_FALSE(IsRegRFUserLocked(C(), 30));

  std::string text = "unchanged";
  EXPECT_FALSE(DescribeRecordUserLock(C(), "REGISTRY", "КодРегистр", 1, text));
  EXPECT_FALSE(DescribeRecordUserLock(C(), "REGISTRY", "КодРегистр", 999, text));
  EXPECT_EQ(text, "unchanged");
  ASSERT_TRUE(DescribeRecordUserLock(C(), "REGISTRY", "КодРегистр", 40, text));
  EXPECT_EQ(text,
            "Данная регистрация была заблокирована пользователем \"Иванова\"\r\nпо причине "
            "\"Ошибка ввода\".");
  ASSERT_TRUE(DescribeRecordUserLock(C(), "REGISTRY", "КодРегистр", 41, text));
  EXPECT_EQ(text, "Данная регистрация была заблокирована пользователем \"\"\r\nпо причине \"\".");
}

TEST_F(RecordLocks, AnActiveCheckLocksTheRegistrationItsPersonAndItsDocument) {
  EXPECT_TRUE(IsRegistrationChecked(C(), 42));
  EXPECT_TRUE(IsPersonChecked(C(), 110));
  EXPECT_TRUE(IsDocumentChecked(C(), 310));
  // A cancelled check locks nothing.
  EXPECT_FALSE(IsRegistrationChecked(C(), 43));
  EXPECT_FALSE(IsPersonChecked(C(), 111));
  EXPECT_FALSE(IsDocumentChecked(C(), 311));
  EXPECT_FALSE(IsRegistrationChecked(C(), 0));
}

}  // namespace
