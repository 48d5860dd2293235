// The word-wise searches of the address register and the authority
// dictionaries, reached as the user reaches them: a browser prepared over
// the table gets its search object through the framework's question, and
// texts typed into the filter row narrow what it shows.
#include "guestdomain/forms/guest_incr_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "lib/masks/str_search.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/table_rows.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/input/contexts.h"

namespace {

// S_FMS has two text columns, ОрганФМС and АдрОргФМС, so a test can type into one that is not the
// authority's name.
void Describe(TSchemaDef* d) {
  ksttest::AddAddressDemoTables(d);
  using ksttest::demo::AddDemoTable;
  using ksttest::demo::kAutoKey;
  using ksttest::demo::kData;
  AddDemoTable(d, "S_FMS", "Подразделения МВД",
               {{"КодОргФМС", "Подразделение МВД", indLongInt, 11, kAutoKey},
                {"ОрганФМС", "Наименование", indASCII, 60, kData},
                {"АдрОргФМС", "Адрес", indASCII, 60, kData}});
  AddDemoTable(d, "S_FNS", "Налоговые органы",
               {{"КодОргФНС", "Налоговый орган", indLongInt, 11, kAutoKey},
                {"ОрганФНС", "Наименование", indASCII, 60, kData}});
}

using Names = std::vector<std::string>;

// Type() sends a text to the grid, Requests() reads what the search object made of it, and
// FullIncrement() applies it before Shown() lists the rows. Open() has to run first, because these
// helpers work through browser_ and table_.
class GuestIncrSearch : public WidgetsTest {
 protected:
  // The framework's search support is installed before the guest searches, and the destructor
  // removes the two in reverse. Both are in place before Open() builds a browser.
  GuestIncrSearch() {
    InstallKSIncrSearchSupport(true);
    InstallGuestIncrSearches(true);
    const std::pair<const char*, const char*> objects[] = {
        {"Ново Сибирь", "д Ново Сибирь"},
        {"Ново Тверь", "д Ново Тверь"},
        {"Новосибирск", "г Новосибирск"},
        {"Ново Сибирцево", "п Ново Сибирцево"},
    };
    // The AOID values run from o1 to o4 in the order of the list, so "o2" typed into that column
    // names Ново Тверь.
    int n = 0;
    for (const auto& [formal, full] : objects) {
      testsupport::AddRow(db_.Connection(), "ADDROBJ",
                          {{"AOID", "o" + std::to_string(++n)},
                           {"FORMALNAME", formal},
                           {"ПолнНазвОб", full}});
    }
    // The same three names go into both dictionaries under keys 1 to 3, so S_FMS and S_FNS can be
    // searched with the same expectations.
    n = 0;
    for (const char* organ : {"Отдел УФМС по г Москве", "Отделение в Москворецком районе",
                              "ОУФМС по Тверской области"}) {
      ++n;
      testsupport::AddRow(db_.Connection(), "S_FMS", {{"КодОргФМС", n}, {"ОрганФМС", organ}});
      testsupport::AddRow(db_.Connection(), "S_FNS", {{"КодОргФНС", n}, {"ОрганФНС", organ}});
    }
    addresses_.reset(db_.Connection()->OpenDataSet("ADDRESS", true));
    addressSource_.SetDataSet(addresses_.get());
  }
  // The form goes first, taking the browser and its grid with it while the searches are still
  // installed.
  ~GuestIncrSearch() override {
    form_.reset();
    InstallGuestIncrSearches(false);
    InstallKSIncrSearchSupport(false);
  }

  // A browser over Table; with Choice, its list is opened for that object
  // choice, as a card's choice control opens it.
  void Open(const char* Table, TDBObjectChoice* Choice = nullptr) {
    // Assigning a new form destroys the one before, so pointers taken from an earlier browser are
    // stale after a second Open().
    form_ = MakeOwned<TForm>();
    form_->SetBounds(0, 0, 480, 300);
    browser_ = new TTableBrowser(form_.get());
    browser_->SetParent(form_.get());
    browser_->SetAlign(alClient);
    browser_->SetConnection(db_.Connection());
    browser_->SetTableName(Table);
    table_ = As<TMeridDB_Table>(browser_->GetDataSet());
    // The begetter is what tells a browser opened from a card from one opened from the menu. It is
    // recorded before the form is shown and the table opened.
    if (Choice != nullptr) CreateBegetter(Choice, table_, BegetterRelation_Other);
    form_->Show();
    table_->Open();
  }
  // A choice control of a card over ADDRESS.
  TDBObjectChoice* AddressChoice() {
    // A second call destroys the choice made before, so a browser opened for that one should no
    // longer be in use.
    choice_ = MakeOwned<TDBObjectChoice>(nullptr);
    choice_->SetDataSource(&addressSource_);
    choice_->SetFieldName("Регион");
    return choice_.get();
  }

  // The grid's search object: the one listening to its typed texts.
  TGridIncrSearch* Search() {
    // Looks at the first listener alone. The result is null when nobody listens, which lets a test
    // assert on it instead of crashing.
    TEventInfo* info = GetEventInfo(browser_->Grid(), kEvGridFilterTextChanged);
    if (info == nullptr || info->Head() == nullptr) return nullptr;
    return As<TGridIncrSearch>(info->Head()->handler.Instance());
  }

  // Sends the event a typed filter text would cause, without keyboard input. The rows are not
  // expected to change until FullIncrement() runs.
  void Type(const char* Field, const std::string& Text) {
    TEvent_mdbgrid_IncrementTextChanged data{table_->FieldByName(Field), Text};
    SendEvent(browser_->Grid(), kEvGridFilterTextChanged, &data);
  }
  void FullIncrement() { GetGridFilterHandler(browser_->Grid())->DoFullIncrement(); }
  Names Shown(const char* Field) {
    // Walks the table from first to last in its current order and leaves the cursor at the end.
    Names out;
    for (table_->First(); !table_->Eof(); table_->Next())
      out.push_back(table_->FieldByName(Field)->AsString());
    return out;
  }
  // Each kept request: its field's name, then its masks in order (1251,
  // without the mark that keeps a mask from being a regular expression).
  std::vector<Names> Requests() {
    // A request holding two masks on one field comes out as one list, for example {"ПолнНазвОб",
    // "*Сиб", "*д"}.
    std::vector<Names> out;
    for (tRootReq* request : Search()->Requests()) {
      Names masks;
      for (tRequest* item : request->Items()) {
        // The cast is unchecked: it relies on these requests holding nothing but limit conditions.
        auto* condition = static_cast<tLimitReq*>(item);
        const std::string value = static_cast<const char*>(condition->LoLimit()->Value());
        // A typed text is always marked as a wildcard mask.
        EXPECT_EQ(DisableRegexSearch(value), value);
        // Drops the one leading mark character and converts the OEM text, so that it compares with
        // the literals of the tests.
        masks.push_back(os::OemToAnsi(value.substr(1)));
        // The field's name is looked up for the first mask alone, when the list has one entry.
        // Later masks of the request are taken to belong to the same field.
        if (masks.size() > 1) continue;
        for (int i = 0; i < table_->FieldCount(); ++i) {
          TField* field = table_->Fields()->Fields(i);
          // The condition knows its field by number, so the name is found by comparing FieldNo and
          // put in front of the mask.
          if (field->FieldNo() == condition->FieldNo())
            masks.insert(masks.begin(), field->FieldName());
        }
      }
      out.push_back(masks);
    }
    return out;
  }

  // Members are destroyed in reverse order, so the connection, declared first, outlives the
  // datasets and the form that use it.
  EngineConnection db_{&Describe};
  Owned<TMeridDB_Table> addresses_;
  TDataSource addressSource_;
  Owned<TDBObjectChoice> choice_;
  Owned<TForm> form_;
  TTableBrowser* browser_ = nullptr;
  TMeridDB_Table* table_ = nullptr;
};

// Three openings of one table: for a choice over ADDRESS, from the menu, and for a choice over
// S_DISTR. The first alone gets the address search.
TEST_F(GuestIncrSearch, TheAddressRegisterGetsItsSearchOnlyWhenOpenedForAnAddress) {
  Open("ADDROBJ", AddressChoice());
  ASSERT_NE(As<TFIASGridIncrSearch>(Search()), nullptr);

  Open("ADDROBJ");
  ASSERT_NE(Search(), nullptr);
  // Compares the exact class, since As<TGridIncrSearch> also accepts the derived address search
  // and would prove nothing here.
  EXPECT_EQ(Search()->ClassType(), TGridIncrSearch::StaticClass()) << "opened from the menu";
  Type("FORMALNAME", "Ново ");
  EXPECT_EQ(Requests(), (std::vector<Names>{{"FORMALNAME", "Ново "}})) << "the text as typed";

  // A choice of another table's card is no address's choice.
  Owned<TMeridDB_Table> objects(db_.Connection()->OpenDataSet("S_DISTR", true));
  TDataSource other;
  other.SetDataSet(objects.get());
  TDBObjectChoice choice(nullptr);
  choice.SetDataSource(&other);
  Open("ADDROBJ", &choice);
  EXPECT_EQ(Search()->ClassType(), TGridIncrSearch::StaticClass());
  // The browser goes before the local choice, source and dataset, which would otherwise leave
  // scope while table_ still has that choice as its begetter.
  form_.reset();
}

TEST_F(GuestIncrSearch, TheFirstWordSearchesTheNameAndTheRestTheFullName) {
  Open("ADDROBJ", AddressChoice());
  TField* formalName = table_->FieldByName("FORMALNAME");

  // The blank stays in the mask and ends the word: "*Ново " finds Ново Сибирь but not Новосибирск.
  Type("FORMALNAME", "Ново ");
  EXPECT_EQ(Requests(), (std::vector<Names>{{"FORMALNAME", "*Ново "}}));
  EXPECT_FALSE(formalName->get_Attr(kForceFullIncrementAttr).IsNull())
      << "the grid searches all columns again";
  formalName->DeleteAttr(kForceFullIncrementAttr);
  FullIncrement();
  EXPECT_EQ(Shown("FORMALNAME"), (Names{"Ново Сибирь", "Ново Тверь", "Ново Сибирцево"}));

  // The text is split after its first blank: "Ново " stays with FORMALNAME and "Сиб" becomes a
  // mask on ПолнНазвОб.
  Type("FORMALNAME", "Ново Сиб");
  EXPECT_EQ(Requests(),
            (std::vector<Names>{{"FORMALNAME", "*Ново "}, {"ПолнНазвОб", "*Сиб"}}));
  FullIncrement();
  EXPECT_EQ(Shown("FORMALNAME"), (Names{"Ново Сибирь", "Ново Сибирцево"}));

  // The full name's own column adds its mask to the same request.
  Type("ПолнНазвОб", "д");
  EXPECT_EQ(Requests(),
            (std::vector<Names>{{"FORMALNAME", "*Ново "}, {"ПолнНазвОб", "*Сиб", "*д"}}));
  EXPECT_FALSE(table_->FieldByName("ПолнНазвОб")->get_Attr(kForceFullIncrementAttr).IsNull());
  // Both masks of the request must hold. "п Ново Сибирцево" has Сиб but no д, "д Ново Тверь" has д
  // but no Сиб, and one row is left.
  FullIncrement();
  EXPECT_EQ(Shown("FORMALNAME"), (Names{"Ново Сибирь"}));

  // Back to one word: the full name keeps only its own column's text.
  Type("FORMALNAME", "Ново");
  // Without the blank "*Ново" fits Новосибирск too, but its full name "г Новосибирск" has no д, so
  // the other column's mask still keeps it out.
  EXPECT_EQ(Requests(), (std::vector<Names>{{"FORMALNAME", "*Ново"}, {"ПолнНазвОб", "*д"}}));
  FullIncrement();
  EXPECT_EQ(Shown("FORMALNAME"), (Names{"Ново Сибирь", "Ново Тверь"}));

  // An emptied text takes its mask away, and a request without masks goes too, so the four objects
  // are back.
  Type("ПолнНазвОб", "");
  Type("FORMALNAME", "");
  EXPECT_TRUE(Requests().empty());
  FullIncrement();
  EXPECT_EQ(Shown("FORMALNAME").size(), 4u);

  // Other columns are searched as in every grid: the text as typed.
  Type("AOID", "o2");
  EXPECT_EQ(Requests(), (std::vector<Names>{{"AOID", "o2"}}));
  EXPECT_TRUE(table_->FieldByName("AOID")->get_Attr(kForceFullIncrementAttr).IsNull());
}

// The filter is removed through the grid rather than by typing empty texts, and the search object
// must drop its own copies of the words as well.
TEST_F(GuestIncrSearch, RemovingTheFilterForgetsTheTypedWords) {
  Open("ADDROBJ", AddressChoice());
  Type("FORMALNAME", "Ново Сиб");
  Type("ПолнНазвОб", "п");
  browser_->Grid()->RemoveFilter();
  EXPECT_TRUE(Search()->Requests().empty());
  auto* search = As<TFIASGridIncrSearch>(Search());
  // The joined text is empty only if each of the three parts is.
  EXPECT_EQ(search->FirstWord() + search->OtherWords() + search->FullNameText(), "");
  // The same words typed again search again.
  Type("FORMALNAME", "Ново Сиб");
  // The full name gets "*Сиб" alone: the "п" typed before the removal does not come back.
  EXPECT_EQ(Requests(),
            (std::vector<Names>{{"FORMALNAME", "*Ново "}, {"ПолнНазвОб", "*Сиб"}}));
  FullIncrement();
  EXPECT_EQ(Shown("FORMALNAME"), (Names{"Ново Сибирь", "Ново Сибирцево"}));
}

// Blanks between words become asterisks: "Отд Моск р" gives "*Отд*Моск*р". "Отдел УФМС по г
// Москве" drops out, having no р after Моск. The address column is searched as typed, and since
// the fixture never fills it, no row is shown.
TEST_F(GuestIncrSearch, EveryWordOfAnAuthorityMayStandAnywhereInItsName) {
  struct Case {
    const char* Table;
    const char* Field;
    const char* Typed;
    Names Requests;
    Names Shown;
  } cases[] = {
      {"S_FMS", "ОрганФМС", "Моск", {"ОрганФМС", "*Моск"},
       {"Отдел УФМС по г Москве", "Отделение в Москворецком районе"}},
      {"S_FMS", "ОрганФМС", "Отд Моск р", {"ОрганФМС", "*Отд*Моск*р"},
       {"Отделение в Москворецком районе"}},
      {"S_FNS", "ОрганФНС", "Тве", {"ОрганФНС", "*Тве"}, {"ОУФМС по Тверской области"}},
      {"S_FMS", "АдрОргФМС", "Моск Тв", {"АдрОргФМС", "Моск Тв"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    // No choice is passed: the authority search is expected even for a browser opened by itself.
    Open(c.Table);
    ASSERT_NE(As<TFederalOrganIncrSearch>(Search()), nullptr);
    Type(c.Field, c.Typed);
    EXPECT_EQ(Requests(), (std::vector<Names>{c.Requests}));
    FullIncrement();
    // The rows are listed by the authority's name even when the text went into the address column.
    // Wrapping one side in std::string makes this a comparison of contents, not of pointers.
    const char* name = c.Table == std::string("S_FMS") ? "ОрганФМС" : "ОрганФНС";
    EXPECT_EQ(Shown(name), c.Shown);
  }
}

}  // namespace
