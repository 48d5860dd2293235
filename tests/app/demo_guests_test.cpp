#include "app/demo_guests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "app/demo_addresses.h"
#include "dbui/datasets/mdb_table.h"
#include "guestdomain/forms/guestcore_cnstr.h"
#include "guestdomain/wiring/guestcore_object_descriptions.h"
#include "platform/rtl/date_time.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/table_rows.h"
#include "uiframework/datasets/object_descriptions.h"
#include "uiframework/forms/browser/table_browser.h"

namespace {

std::set<int> Column(TMeridDB_Connection* c, const char* table, const char* field) {
  Owned<TMeridDB_Table> t(c->OpenDataSet(table, true));
  std::set<int> values;
  for (t->First(); !t->Eof(); t->Next()) {
    if (!t->FieldByName(field)->IsNull()) values.insert(t->FieldByName(field)->AsInteger());
  }
  return values;
}

void DescribeDemoGuestTables(TSchemaDef* d) {
  ksttest::AddPersonDemoTables(d);
  ksttest::AddSexDemoTable(d);
  ksttest::AddRegistrationDemoTables(d);
  ksttest::AddAddressDemoTables(d);
  ksttest::AddAnswerDemoTables(d);
  // The ministry's units and the modes of the hotel's side, and the visa
  // dictionaries.
  ksttest::AddWorkspaceDemoTables(d);
  ksttest::AddPredRegCSVDemoTables(d);
}

// Every link of a demo registration names a row that is there, the answer
// kinds are there, and every registration reads as its number, date and
// guest.
TEST(DemoGuests, RegistrationsLinkToRowsThatAreThereAndDescribeTheirGuests) {
  EngineConnection db(&DescribeDemoGuestTables);
  TMeridDB_Connection* c = db.Connection();
  FillDemoAddresses(c);
  FillDemoGuests(c);
  struct Link {
    const char* table;
    const char* field;
    const char* target;
    const char* key;
  };
  for (const Link& l : {Link{"REGISTRY", "КодЛица", "PERSON", "КодЛица"},
                        Link{"REGISTRY", "ДокумИГ", "DOCUMENT", "КодДокум"},
                        Link{"REGISTRY", "АдрРегистр", "ADDRESS", "КодАдреса"},
                        Link{"REGISTRY", "КодПрСтор", "HOSTSIDE", "КодПрСтор"},
                        Link{"REG_RF", "КодЛицаРФ", "PERS_RF", "КодЛицаРФ"},
                        Link{"REG_RF", "ДокумРФ", "DOCUMENT", "КодДокум"},
                        Link{"REG_RF", "КодАдреса", "ADDRESS", "КодАдреса"},
                        Link{"PERSON", "КодГос-ва", "S_STATE", "КодГос-ва"},
                        Link{"PERSON", "КодПола", "S_SEX", "КодПола"},
                        Link{"DOCUMENT", "КодВидДок", "S_DOCUM", "КодВидДок"}}) {
    SCOPED_TRACE(std::string(l.table) + "." + l.field);
    const std::set<int> rows = Column(c, l.target, l.key);
    const std::set<int> links = Column(c, l.table, l.field);
    EXPECT_FALSE(links.empty());
    for (int link : links) EXPECT_TRUE(rows.count(link)) << link;
  }
  // The answer kinds that the packager's summary to the signer names.
  EXPECT_EQ(Column(c, "ANS_TYPE", "ТипОтвета"), (std::set<int>{2, 3, 5}));
  InstallGuestcoreObjectDescriptions(true);
  std::string text;
  EXPECT_TRUE(TryGetObjectDescription(c, "REGISTRY", "КодРегистр", text, 2));
  // Registered three days before the demo was made (or on the year's
  // first day).
  int year = 0, month = 0, day = 0;
  DecodeDate(testsupport::DaysAgoThisYear(3), year, month, day);
  char registered[16];
  std::snprintf(registered, sizeof registered, "%02d.%02d.%04d", day, month, year);
  EXPECT_EQ(text,
            std::string("№ Рег. 2 Дата рег. ") + registered + ", Шмидт Анна, д.р. 02.07.1990");
  EXPECT_TRUE(TryGetObjectDescription(c, "ADDRESS", "КодАдреса", text, 3));
  EXPECT_EQ(text, "Великие Луки, ул Ленина, д. 3, кв. 17");
  InstallGuestcoreObjectDescriptions(false);
}

// The registrations as the desk shows them, and a guest's registration card
// built and prepared through the guest domain's wiring, drawn for a look.
class DemoGuestWindows : public GuestCardTest {
 protected:
  DemoGuestWindows() : GuestCardTest(&DescribeDemoGuestTables) {}
  void SetUp() override {
    GuestCardTest::SetUp();
    FillDemoAddresses(Connection());
    FillDemoGuests(Connection());
    WireGuestcore(true);
  }
  void TearDown() override {
    WireGuestcore(false);
    GuestCardTest::TearDown();
  }
};

TEST_F(DemoGuestWindows, RegistrationsBrowserAndAGuestsCard) {
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = BrowserForm("REGISTRY", 900, 260, browser);
  EXPECT_EQ(browser->GetDataSet()->RecordCount(), 3);
  Draw(form.get(), "demo_registrations.png");

  Owned<TDataSet> list(Connection()->OpenDataSet("REGISTRY", true));
  Owned<TDataSet> record(Connection()->OpenDataSet("REGISTRY", true));
  list->SetRecNo(2);
  record->SetRecNo(2);
  Owned<TForm> card(CreateForm(list.get(), record.get(), ROW_VIEW));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(record->FieldByName("КодЛица")->AsInteger(), 2);
  Draw(card.get(), "demo_registration_card.png");
}

}  // namespace
