// Footer sums over engine tables (also of a joined table's field) and the
// per-station, per-user path of edit-form layouts.
#include "dbui/forms/browsing/ks_browser_services.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "dblayer/startup/table_maint.h"
#include "dblayer/tables/database_base.h"
#include "dbui/browsing/calc_sum_fields.h"
#include "dbui/browsing/ks_code_view.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/widgets/forms.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/dbui/browsing/codes_schema.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "uiframework/datasets/mdb_field_data.h"
#include "uiframework/forms/browser/sum_footer.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/layouts/layout_manager.h"

namespace {

// ROOMS (NUM long, the main key; PRICE double; BEDS integer) and STAYS
// (ID long, the main key; NUM long, a key on ROOMS; NIGHTS integer).
void DescribeRooms(TSchemaDef* d) {
  // The schema's fields are made first and the tables then pick from them. NUM is one schema field
  // used by both tables, as the main key of ROOMS and as a plain key of STAYS.
  auto field = dbtest::FieldAdder(d);
  tpSchemaField* num = field("NUM", indLongInt, 11);
  // PRICE is built by hand because its decimals are set on the real-field type. Two decimals are
  // the form its sum is expected in: 100.25 + 23.15 + 0 gives "123.40", not "123.4".
  auto* price = static_cast<TpSchemaRealField*>(
      dbtest::AddSchemaField(d, new TpSchemaRealField(d), "PRICE", "", indDouble, 12));
  price->PutFieldDecimals(2);
  tpSchemaField* beds = field("BEDS", indInteger, 6);
  tpSchemaField* id = field("ID", indLongInt, 11);
  tpSchemaField* nights = field("NIGHTS", indInteger, 6);
  TSubSchema* rooms = dbtest::AddTable(d, "ROOMS", "Номера", kSubKindEngine);
  dbtest::Use(rooms, num, kSfMain | kSfUnique);
  dbtest::Use(rooms, price, kSfData);
  dbtest::Use(rooms, beds, kSfData);
  TSubSchema* stays = dbtest::AddTable(d, "STAYS", "Проживание", kSubKindEngine);
  dbtest::Use(stays, id, kSfMain | kSfUnique);
  // The key is not marked unique, so two stays may name the same room. The join test needs that to
  // count a room's price twice.
  dbtest::Use(stays, num, kSfKey);
  dbtest::Use(stays, nights, kSfData);
}

// gtest makes a new fixture object for each test, so a row left out in one test is not missing in
// the next. The rows below give the totals the tests expect, so a change to any of them changes
// those strings as well.
class KSBrowserServices : public WidgetsTest {
 protected:
  // The body can use db_ although it is declared further down: members with initializers are built
  // before the constructor's body runs.
  KSBrowserServices() {
    Owned<TMeridDB_Table> rooms(db_.Connection()->OpenDataSet("ROOMS", true));
    // Room 3 costs nothing but has 120 beds. Leaving it out moves the sum of BEDS from 123 to 3,
    // so the test can tell that this row and no other went.
    for (const auto& [num, price, beds] :
         {std::tuple{1, 100.25, 2}, {2, 23.15, 1}, {3, 0.0, 120}}) {
      rooms->Append();
      rooms->FieldByName("NUM")->SetAsInteger(num);
      rooms->FieldByName("PRICE")->SetAsFloat(price);
      rooms->FieldByName("BEDS")->SetAsInteger(beds);
      rooms->Post();
    }
    Owned<TMeridDB_Table> stays(db_.Connection()->OpenDataSet("STAYS", true));
    // Stay 4 names room 9, which ROOMS does not have, and stays 1 and 2 share room 1. Together
    // they cover a join with no match and a join that repeats a row.
    for (const auto& [id, num, nights] : {std::tuple{1, 1, 3}, {2, 1, 4}, {3, 2, 7}, {4, 9, 5}}) {
      stays->Append();
      stays->FieldByName("ID")->SetAsInteger(id);
      stays->FieldByName("NUM")->SetAsInteger(num);
      stays->FieldByName("NIGHTS")->SetAsInteger(nights);
      stays->Post();
    }
  }
  // Asks for one sum. An empty alias means a field of the table itself, while another alias names
  // the join the field comes through. The result is read from Sum after CalcSumFields has run.
  static TFieldSum Field(const std::string& alias, const std::string& name) {
    TFieldSum sum;
    sum.Field.Alias = alias;
    sum.Field.FieldName = name;
    return sum;
  }

  EngineConnection db_{&DescribeRooms};
};

TEST_F(KSBrowserServices, SumsOfIntegersAndRealsOverWhatIsShown) {
  Owned<TMeridDB_Table> rooms(db_.Connection()->OpenDataSet("ROOMS", true));
  TFieldsSum sums = {Field("", "BEDS"), Field("", "PRICE")};
  // The results come back as text in the same list, in the order asked: BEDS is 2 + 1 + 120.
  CalcSumFields(rooms.get(), sums);
  EXPECT_EQ(sums[0].Sum, "123");
  EXPECT_EQ(sums[1].Sum, "123.40");
  // Only what the table shows counts.
  rooms->Locate("NUM", {Variant(3)}, 0);
  // Takes the current row out of what the table shows, so it depends on the Locate just before.
  // Without room 1 the sum would be 121 and without room 2 it would be 122; 3 proves it was room
  // 3.
  rooms->ExcludeRow();
  CalcSumFields(rooms.get(), sums);
  EXPECT_EQ(sums[0].Sum, "3");
  // An empty request must pass through without gaining entries.
  TFieldsSum none;
  CalcSumFields(rooms.get(), none);
  EXPECT_TRUE(none.empty());
}

TEST_F(KSBrowserServices, AJoinedFieldSumsOverTheJoinedRows) {
  // Passing false leaves the table closed, because the join has to be in place before Open.
  Owned<TMeridDB_Table> stays(db_.Connection()->OpenDataSet("STAYS", false));
  // Nothing here deletes the join objects: the item is made with the join list as its parent, and
  // the list is handed to the table by SetJoinInfo.
  auto* joins = new TJoinInfo(stays.get());
  auto* item = new tJoinItem(joins);
  item->SetSource("NUM");
  item->SetTarget("[ROOMS].NUM");
  // The sums below refer to the joined table by this alias, not by the name ROOMS.
  item->SetAlias("R");
  stays->SetJoinInfo(joins);
  stays->Open();
  TFieldsSum sums = {Field("", "NIGHTS"), Field("R", "PRICE"), Field("R", "BEDS")};
  CalcSumFields(stays.get(), sums);
  // 3 + 4 + 7 + 5: the stay in the missing room 9 still counts, so the join keeps rows that find
  // no match.
  EXPECT_EQ(sums[0].Sum, "19");
  EXPECT_EQ(sums[1].Sum, "223.65") << "room 1 twice, room 2 once, room 9 none";
  // Beds of the joined rows are 2 + 2 + 1, with nothing added for room 9.
  EXPECT_EQ(sums[2].Sum, "5");
  EXPECT_EQ(stays->RecNo(), 1) << "the cursor stays";
}

// GUESTS: texts before, between and after the summed fields (NIGHTS
// integer, PAID double, TOTAL long).
void DescribeGuests(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  tpSchemaField* id = field("ID", indLongInt, 11);
  tpSchemaField* name = field("NAME", indASCII, 40);
  tpSchemaField* nights = field("NIGHTS", indInteger, 6);
  tpSchemaField* note = field("NOTE", indASCII, 60);
  auto* paid = static_cast<TpSchemaRealField*>(
      dbtest::AddSchemaField(d, new TpSchemaRealField(d), "PAID", "", indDouble, 12));
  paid->PutFieldDecimals(2);
  tpSchemaField* total = field("TOTAL", indLongInt, 11);
  tpSchemaField* city = field("CITY", indASCII, 30);
  TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  dbtest::Use(guests, id, kSfMain | kSfUnique);
  // This order puts a text next to each summed field: NIGHTS between NAME and NOTE, PAID after
  // NOTE, TOTAL before CITY. Texts of changing length are thus mixed in with the numbers being
  // summed.
  for (tpSchemaField* f :
       std::initializer_list<tpSchemaField*>{name, nights, note, paid, total, city})
    dbtest::Use(guests, f, kSfData);
}

// Footer sums over records in the table's permanent part and in its
// journal, with empty and full texts around the summed fields, a record
// whose fields were never set, sums past the range of a 32-bit number, and
// a sorted selection with a row left out.
TEST(KSBrowserSums, SumsOverMergedAndJournalRecordsAroundTexts) {
  EngineConnection db(&DescribeGuests);
  // Fills all the fields of the current record and posts it. The caller must have called Append or
  // Edit first; the same steps then serve both new and changed records.
  const auto put = [](TMeridDB_Table* t, int id, const std::string& text, int nights, double paid) {
    t->FieldByName("ID")->SetAsInteger(id);
    t->FieldByName("NAME")->SetAsString(text);
    t->FieldByName("NIGHTS")->SetAsInteger(nights);
    t->FieldByName("NOTE")->SetAsString(text + text);
    t->FieldByName("PAID")->SetAsFloat(paid);
    // The value fits a signed 32-bit number, but two of them make 4,000,000,000, which is past its
    // limit of 2,147,483,647. The running sum therefore has to be wider than the field.
    t->FieldByName("TOTAL")->SetAsInteger(2'000'000'000);
    t->FieldByName("CITY")->SetAsString(text);
    t->Post();
  };
  {
    Owned<TMeridDB_Table> guests(db.Connection()->OpenDataSet("GUESTS", true));
    // Every third record has empty texts, and so do multiples of 40. The others run from 1 to 39
    // characters: record 79 gets 39 and record 41 gets 1.
    for (int id = 1; id <= 300; ++id) {
      guests->Append();
      put(guests.get(), id, id % 3 == 0 ? "" : std::string(static_cast<size_t>(id % 40), 'x'),
          id % 7, id * 0.5);
    }
  }
  tASubd* database = db.Connection()->DBMS();
  TSubSchema* table = database->Schema()->FindSubSchemaAddr("GUESTS");
  // The table's handler is closed before the maintenance call, and the block above has already let
  // go of its dataset. The 300 records then go into the permanent part, while the changes made
  // after this point stay in the journal.
  CloseSubSchemaHandler(database, table);
  ASSERT_EQ(UpdateTable(true, table), 0);

  Owned<TMeridDB_Table> guests(db.Connection()->OpenDataSet("GUESTS", true));
  // Changed, deleted and added records live in the journal.
  ASSERT_TRUE(guests->Locate("ID", {Variant(10)}, 0));
  guests->Edit();
  put(guests.get(), 10, std::string(40, 'y'), 100, 1000.25);
  ASSERT_TRUE(guests->Locate("ID", {Variant(11)}, 0));
  guests->Delete();
  guests->Append();
  put(guests.get(), 301, "", 20, 0.5);
  guests->Append();
  // Nothing but the key is set. The expected sums come out the same without this record, so its
  // unset fields must add zero.
  guests->FieldByName("ID")->SetAsInteger(302);
  guests->Post();
  // The table is closed and opened again, so the sums run over a fresh reading of both parts. The
  // count is 300 less the deleted record plus the two added, 301.
  guests->Close();
  guests->Open();
  ASSERT_EQ(guests->RecordCount(), 301);

  // Nights: 1..300 mod 7 (42 weeks of 21, then 1..6: 903), less 10's 3
  // and 11's 4, plus 100 and 20. Paid: 0.5 * (1 + ... + 300) = 22,575, less
  // 5 and 5.5, plus 1,000.25 and 0.5. Record 302 adds what its empty fields
  // hold.
  struct Case {
    const char* what;
    const char* nights;
    const char* paid;
    // TOTAL is set in 300 of the 301 records, so the sum is 300 * 2,000,000,000. With record 1
    // left out it is 299 times that value, 598,000,000,000.
    const char* total;
  };
  // The last: record 1 (1 night, 0.5 paid) taken out of the sorted list.
  const Case cases[] = {{"as stored", "1016", "23565.25", "600000000000"},
                        {"sorted", "1016", "23565.25", "600000000000"},
                        {"sorted, a row left out", "1015", "23564.75", "598000000000"}};
  // The cases build on each other: the second sorts the table the first has read, and the third
  // takes a row out of that sorted list. They can't be reordered or run alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (&c == &cases[1]) {
      auto* sorts = new TSortInfo(nullptr);
      (new tSortItem(sorts))->SetField("CITY");
      guests->SetSortInfo(sorts);
      // The sort is given to an open table, which is closed and opened again so that its records
      // are selected in the new order.
      guests->Close();
      guests->Open();
    } else if (&c == &cases[2]) {
      ASSERT_TRUE(guests->Locate("ID", {Variant(1)}, 0));
      guests->ExcludeRow();
      ASSERT_EQ(guests->RecordCount(), 300);
    }
    // NIGHTS is asked for twice, first and last, to show that a field repeated in one request gets
    // its full sum in both places.
    TFieldsSum sums(4);
    // The pairs hold pointers into sums, so the vector must keep its size while the names are
    // filled in.
    for (const auto& [sum, name] : {std::pair{&sums[0], "NIGHTS"},
                                    {&sums[1], "PAID"},
                                    {&sums[2], "TOTAL"},
                                    {&sums[3], "NIGHTS"}})
      sum->Field.FieldName = name;
    CalcSumFields(guests.get(), sums);
    EXPECT_EQ(sums[0].Sum, c.nights);
    EXPECT_EQ(sums[1].Sum, c.paid);
    EXPECT_EQ(sums[2].Sum, c.total);
    EXPECT_EQ(sums[3].Sum, sums[0].Sum);
  }
}

TEST_F(KSBrowserServices, TheBrowsersFooterAsksTheEngine) {
  // The handler is installed for the length of this test and taken out again at the end, so that
  // other tests start without it.
  InstallKSCalculateSumFields(true);
  auto form = MakeOwned<TForm>();
  auto* browser = new TTableBrowser(form.get());
  browser->SetParent(form.get());
  browser->SetConnection(db_.Connection());
  browser->SetTableName("ROOMS");
  browser->GetDataSet()->Open();
  // The event carries the request to the browser and the answer back in the same Fields list. The
  // test never calls CalcSumFields itself, so a filled Sum means the installed handler ran.
  TEvent_TableBrowser_CalcSumFields data;
  data.Fields = {Field("", "BEDS")};
  SendEvent(browser, kEvTableBrowserCalcSumFields, &data);
  EXPECT_EQ(data.Fields[0].Sum, "123");
  // The form owns the browser and goes first, while the handler is still installed.
  form.reset();
  InstallKSCalculateSumFields(false);
}

TEST(KsCodeViewBrowsers, BrowsersOverCodifiersGetTheCodeCommands) {
  // This test has no widgets fixture, so it starts the widgets itself.
  StartWidgets();
  // Installed before the browser is made, so that the new browser's grid can get its code handler.
  InstallKsCodeView(true);
  EngineConnection db{&dbuitest::DescribeCodes};
  Owned<TMeridDB_Table> codes(db.Connection()->OpenDataSet("CODES", true));
  // Two codes of four bytes: 1 0 0 0 is code 1, and 1 1 0 0 is its child 1.1. Zero bytes fill the
  // levels a code does not use.
  for (uint8_t second : {0, 1}) {
    codes->Append();
    const char bytes[4] = {1, static_cast<char>(second), 0, 0};
    Variant value;
    GetCodeAsVariant(bytes, 4, value);
    codes->FieldByName("CODE")->SetValue(value);
    codes->Post();
  }
  auto form = MakeOwned<TForm>();
  auto* browser = new TTableBrowser(form.get());
  browser->SetParent(form.get());
  browser->SetConnection(db.Connection());
  browser->SetTableName("CODES");
  browser->GetDataSet()->Open();
  ASSERT_NE(tKsCodeViewHandler::Of(browser->Grid()), nullptr);
  // The length is given because the code contains zero bytes; built from the literal alone, the
  // string would end after the first byte.
  TEvent_CodeViewCommand remove{std::string("\x01\0\0\0", 4)};
  SendEvent(browser->Grid(), kEvCodeViewRemoveChildren, &remove);
  EXPECT_EQ(browser->GetDataSet()->RecordCount(), 1) << "1.1 left the view";
  TEvent_CodeViewCommand child{std::string("\x01\x01\0\0", 4)};
  SendEvent(browser->Grid(), kEvCodeViewGoToAncestor, &child);
  EXPECT_EQ(browser->GetDataSet()->RecordCount(), 2) << "the record of 1.1 is back and current";
  form.reset();
  InstallKsCodeView(false);
}

TEST_F(KSBrowserServices, EditFormLayoutsLiveUnderTheStationAndTheUser) {
  InstallKSEditFormLayoutPath(true);
  // The station name is global to the process, so the old value is kept and put back before the
  // test ends.
  const std::string station = DBStationName;
  DBStationName = "ST1";
  db_.Connection()->SetUserName("IVANOV");
  TEvent_GetFormLayoutPath data{db_.Connection(), "X", ""};
  // Sent to the application's list of handlers, not to a browser. The handler builds the path from
  // the station, the connection's user and the form name "X", which becomes Form_X.
  SendEvent(GetAppEventList(), kEvGetFormLayoutPath, &data);
  EXPECT_EQ(data.Path, "\\ST1\\IVANOV\\Form_X");
  // A connection of the base class gets no answer, so Path stays as empty as it was passed in.
  TCustomConnection other;
  TEvent_GetFormLayoutPath foreign{&other, "X", ""};
  SendEvent(GetAppEventList(), kEvGetFormLayoutPath, &foreign);
  EXPECT_EQ(foreign.Path, "") << "another connection class";
  DBStationName = station;
  InstallKSEditFormLayoutPath(false);
}

}  // namespace
