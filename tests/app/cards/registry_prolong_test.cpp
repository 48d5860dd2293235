// The prolongation of a stay: the list of the warning by the flags of the
// review, in the order the clerk reads them; and on a registration card
// over engine tables, the new registration of today that leaves behind the
// expired documents, the obsolete host side and the scans that go with
// them, or, when the copy fails, nothing at all.
#include "app/cards/registry_prolong.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "dbui/auth/key_with_id.h"
#include "platform/rtl/format.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/records/lock_tables.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"
#include "uiframework/datasets/sconnection.h"

namespace {

using testsupport::AddRow;

TEST(RegistryProlong, TheObsoleteDataAreListedInOrder) {
  const std::string identity = " - документа, удостоверяющего личность (истёк срок действия)";
  const std::string residence =
      " - документа, подтверждающего право на пребывание (проживание) в РФ (истёк срок действия)";
  struct Case {
    TProlongFlags flags;
    std::string list;
  };
  TProlongFlags all;
  all.IdentityExpired = all.ResidenceExpired = all.AddressObsolete = all.HostSideObsolete =
      all.CompanyObsolete = true;
  TProlongFlags missing;
  missing.IdentityMissing = true;
  TProlongFlags residenceOnly;
  residenceOnly.ResidenceExpired = true;
  TProlongFlags parties;
  parties.HostSideObsolete = parties.CompanyObsolete = true;
  const Case cases[] = {
      {{}, ""},
      {missing, ""},  // a missing document has its own message
      {residenceOnly, residence},
      {parties, " - ответственного лица,\r\n - организации"},
      {all, identity + ",\r\n" + residence +
                ",\r\n - адреса места пребывания,\r\n - ответственного лица,\r\n - организации"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeObsoleteData(c.flags), c.list);
  EXPECT_EQ(Format(_SObsoleteData, " - организации"),
            "В регистрации используются неактуальные данные:\r\n - организации.\r\nЭти сведения "
            "не будут перенесены в новую регистрацию.");
}

constexpr char kRegistryLayout[] = "{9DCC8C25-40DA-485A-816B-7F6A7B6F89E6}";

// A prolongation whose copy fails after its scans were copied.
struct FailingProlong : TFHProlong {
  using TFHProlong::TFHProlong;
  void CopyDetails() override {
    TFHProlong::CopyDetails();
    throw EError("сбой при копировании");
  }
};

// The lock tables with the scans' binary data, which a copied scan carries.
void DescribeScanTables(TSchemaDef* d) {
  DescribeLockTables(d);
  ksttest::demo::AddColumns(d, d->FindSubSchemaAddr("REG_FILE"),
                            {{"Нач.Данных", "Начало данных", indLongInt, 11, kSfData},
                             {"Размер", "Размер", indLongInt, 11, kSfData},
                             {"СохрРазмер", "Сохранённый размер", indLongInt, 11, kSfData},
                             {"CRCресурса", "Контрольная сумма", indLongInt, 11, kSfData}});
}

class RegistryProlongCard : public GuestCardTest {
 protected:
  RegistryProlongCard() : GuestCardTest(DescribeScanTables) {}
  void SetUp() override {
    GuestCardTest::SetUp();
    const TDateTime today = std::floor(Now());
    AddRow(Connection(), "DOCUMENT",
           {{"КодДокум", 10}, {"КодВидДок", 3}, {"СрокДейств", today - 1}});
    AddRow(Connection(), "ADDR_REG", {{"КодАдрРег", 1}, {"КодАдреса", 72}, {"КодАктуал", 1}});
    AddRow(Connection(), "HOSTSIDE", {{"КодПрСтор", 31}, {"КодАктЗап", 2}});
    AddRow(Connection(), "COMPANY", {{"КодОрганиз", 41}, {"КодАктЗап", 1}});
    AddRow(Connection(), "GR_DOC", {{"КодВидДок", 20}, {"КодГруппы", kNotCarriedScanGroup}});
    // Accepted, departed today, its identity and residence documents expired.
    AddRow(Connection(), "REGISTRY",
           {{"КодРегистр", 1},
            {"N регистр", 7},
            {"ДатаРегист", today - 30},
            {"КодЛица", 1},
            {"СвязьИГ", 1},
            {"ДокумИГ", 10},
            {"КодВидДок", 2},
            {"НомерДокум", "V1"},
            {"СрокДейств", today - 1},
            {"СрокПребыв", today + 5},
            {"АдрРегистр", 72},
            {"КодПрСтор", 31},
            {"КодОрганиз", 41},
            {"Комната", "5"},
            {"ДатаУбытия", today},
            {"КодРегТер", "T1"}});
    AddRow(Connection(), "REG_PROT", {{"КодРегистр", 1}});
    // From here new rows get their keys as the program's database gives
    // them: scans, and the copies of the registration and its scans.
    SetupKeyWithIdHandlers(true);
    Connection()->Close();
    Connection()->ConnectParams()->SetValue(kDBFeaturesParam, kFeatureKeyWithId);
    Connection()->Open();
    // Scans of the identity document, the residence document, a type of
    // group 30 and another document.
    for (int type : {3, 2, 20, 7}) Add("REG_FILE", {{"КодРегистр", 1}, {"КодВидДок", type}});
    card_ = OpenCard("REGISTRY", kRegistryLayout, ROW_MODIFY);
  }
  void TearDown() override {
    card_ = {};
    SetupKeyWithIdHandlers(false);
    GuestCardTest::TearDown();
  }
  TControl* Button() {
    return As<TControl>(FindComponentByName(card_.form.get(), "Button_Prolong", true));
  }
  int Count(const char* Table) {
    Owned<TDataSet> t(Connection()->OpenDataSet(Table, true));
    int n = 0;
    for (t->First(); !t->Eof(); t->Next()) ++n;
    return n;
  }
  std::set<int> ScansOf(int Registration) {
    Owned<TDataSet> t(Connection()->OpenDataSet("REG_FILE", true));
    std::set<int> types;
    for (t->First(); !t->Eof(); t->Next()) {
      if (t->FieldByName("КодРегистр")->AsInteger() == Registration) {
        types.insert(t->FieldByName("КодВидДок")->AsInteger());
      }
    }
    return types;
  }

  GuestCard card_;
};

TEST_F(RegistryProlongCard, TheNewRegistrationLeavesTheObsoleteDataBehindAndSaysSo) {
  auto* prolong = new TFHProlong(card_.form.get(), Button());
  ShownMessages shown;
  prolong->Execute();
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_EQ(shown.texts[0],
            "В регистрации используются неактуальные данные:\r\n - документа, удостоверяющего "
            "личность (истёк срок действия),\r\n - документа, подтверждающего право на "
            "пребывание (проживание) в РФ (истёк срок действия),\r\n - ответственного лица.\r\n"
            "Эти сведения не будут перенесены в новую регистрацию.");
  ASSERT_EQ(Count("REGISTRY"), 2);
  EXPECT_EQ(Stored("REGISTRY", 2, "ДатаРегист").ToDouble(), std::floor(Now()));
  for (const char* left : {"N регистр", "ДокумИГ", "КодВидДок", "НомерДокум", "СрокДейств",
                           "СрокПребыв", "КодПрСтор", "ДатаУбытия", "КодРегТер"}) {
    EXPECT_TRUE(Stored("REGISTRY", 2, left).IsNull()) << left;
  }
  EXPECT_EQ(Stored("REGISTRY", 2, "КодЛица").ToInt64(), 1);
  EXPECT_EQ(Stored("REGISTRY", 2, "Комната").ToString(), "5");
  EXPECT_EQ(Stored("REGISTRY", 2, "АдрРегистр").ToInt64(), 72);
  EXPECT_EQ(Stored("REGISTRY", 2, "КодОрганиз").ToInt64(), 41);
  EXPECT_EQ(ScansOf(2), std::set<int>{7});
  EXPECT_EQ(ScansOf(1), (std::set<int>{2, 3, 7, 20}));
}

TEST_F(RegistryProlongCard, AFailedCopyLeavesNothingNewAndTheCardOnTheOldRegistration) {
  auto* prolong = new FailingProlong(card_.form.get(), Button());
  ShownMessages shown;
  EXPECT_THROW(prolong->Execute(), EError);
  EXPECT_EQ(Count("REGISTRY"), 1);
  EXPECT_EQ(Count("REG_FILE"), 4);
  EXPECT_EQ(card_->FieldByName("КодРегистр")->AsInteger(), 1);
}

}  // namespace
