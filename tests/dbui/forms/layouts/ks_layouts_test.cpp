// Browser layouts kept in the database's registry table LAYOUTS.
#include "dbui/forms/layouts/ks_layouts.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "core/registry/reg_def.h"
#include "core/registry/reg_types.h"
#include "dblayer/registry/db_reg.h"
#include "dbui/datasets/mdb_connection.h"
#include "platform/classes/lists.h"
#include "platform/os/codepage.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/registry_table_schema.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/presentation.h"
#include "uiframework/forms/layouts/layout_manager.h"

namespace {

// LAYOUTS as the data layer keeps a registry in a table.
void DescribeLayouts(TSchemaDef* d) { DescribeRegistryTable(d, "LAYOUTS", "Представления"); }

// The constructor installs the browser layouts first and the database storage for them second. The
// member db_ is built before that body runs and destroyed after the destructor body, so the
// handlers are installed and removed while the connection still exists.
class KsLayouts : public WidgetsTest {
 protected:
  KsLayouts() {
    InstallTableBrowserLayouts(true);
    InstallKsLayoutsSupport(true);
  }
  // Removal runs in the reverse order of installation.
  ~KsLayouts() override {
    InstallKsLayoutsSupport(false);
    InstallTableBrowserLayouts(false);
  }
  static Owned<TTableBrowserLayout> Layout(int width) {
    auto layout = MakeOwned<TTableBrowserLayout>();
    layout->SetWidth(width);
    return layout;
  }
  // Gives -1 when the stored object is no table browser layout. No width used in these tests is
  // negative, so a missing or foreign object fails the comparison instead of being dereferenced.
  static int Width(TComponent* stored) {
    auto* layout = As<TTableBrowserLayout>(stored);
    return layout != nullptr ? layout->Width() : -1;
  }
  EngineConnection db_{&DescribeLayouts};
};

TEST_F(KsLayouts, LayoutsAreStoredAndFoundByTableAndName) {
  TMeridDB_Connection* c = db_.Connection();
  // Name and Asked differ in one case only: a layout saved with an empty name must come back when
  // "Choice" is asked for. The third case repeats the name View under another table, so the two
  // entries must stay apart.
  struct TCase {
    const char* Table;
    const char* Name;  // stored under
    const char* Asked;
    int Width;
  } cases[] = {
      {"GUESTS", "View", "View", 500},
      {"GUESTS", "", "Choice", 300},
      {"ГОСТИ", "View", "View", 700},
  };
  // All three are saved before the first one is read. If the table name were ignored, the 700 of
  // the last save would replace the 500 of GUESTS/View and the loop below would show it.
  for (const TCase& k : cases) SaveTableLayout(c, k.Table, k.Name, Layout(k.Width).get());
  for (const TCase& k : cases) {
    SCOPED_TRACE(std::string(k.Table) + "/" + k.Asked);
    Owned<TComponent> stored(GetTableLayout(c, k.Table, k.Asked));
    EXPECT_EQ(Width(stored.get()), k.Width);
  }
  Owned<TComponent> unnamed(GetTableLayout(c, "GUESTS", ""));
  EXPECT_EQ(Width(unnamed.get()), 300) << "no name is Choice";
  // A missing name in a known table and a table with no layouts both give null, not an exception.
  EXPECT_EQ(GetTableLayout(c, "GUESTS", "Other"), nullptr);
  EXPECT_EQ(GetTableLayout(c, "ROOMS", "View"), nullptr);
  EXPECT_EQ(GetPersistentClassFromDB(c, "GUESTS", "View"), TTableBrowserLayout::StaticClass());

  // The Cyrillic table name is stored in 866.
  Owned<tRegNode> node(CreateDBReg(c->DBMS(), kLayoutsTable));
  // The path is converted before the lookup because the registry compares stored bytes. This
  // checks the key itself, which the calls above cannot do: they would also succeed if saving and
  // reading shared some other encoding.
  EXPECT_TRUE(node->TryOpenNode(os::AnsiToOem("\\Layouts\\ГОСТИ")));
  tRegItemDef item;
  EXPECT_TRUE(node->FindItemDef("View", item, 0));
}

TEST_F(KsLayouts, DamagedStoredBytesGiveTheReadersError) {
  TMeridDB_Connection* c = db_.Connection();
  SaveTableLayout(c, "GUESTS", "View", Layout(500).get());
  // The stream pointer starts as null and is filled in by whoever answers the event. The receiver
  // then owns the stream, hence the Owned wrapper below.
  TEvent_GetTableLayoutStream data{c, "GUESTS", "View", nullptr};
  SendEvent(GetAppEventList(), kEvGetTableLayoutStream, &data);
  Owned<TStream> stream(data.Stream);
  ASSERT_NE(stream, nullptr);
  std::string good(static_cast<size_t>(stream->Size()), '\0');
  stream->ReadBuffer(good.data(), static_cast<int32_t>(good.size()));
  // TPF0 is the signature that opens a binary component stream. It fixes what the five-byte case
  // means: the signature is whole and the data stops one byte after it.
  ASSERT_EQ(good.substr(0, 4), "TPF0");
  std::string flipped = good;
  // Only the middle byte changes and the length stays the same. Whether the reader notices depends
  // on what that byte belongs to, so this case does not demand a refusal.
  flipped[flipped.size() / 2] = static_cast<char>(0xFF);
  struct TCase {
    std::string Bytes;
    bool MustRefuse;
  } cases[] = {
      {good.substr(0, good.size() / 2), true}, {good.substr(0, 5), true}, {flipped, false}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Bytes.size());
    // The bytes go straight into the registry item, past SaveTableLayout, which could only write a
    // well-formed layout. Each case overwrites the same View item.
    Owned<tRegNode> node(CreateDBReg(c->DBMS(), kLayoutsTable));
    node->OpenNode("\\Layouts\\GUESTS", false);
    node->PutData("View", kRegTypeComponent, k.Bytes.data(), static_cast<int32_t>(k.Bytes.size()));
    bool refused = false;
    Owned<TComponent> stored;
    // The exception is noted rather than asserted here, since one of the three cases may end
    // either way. When it is thrown, stored stays null and passes the last check.
    try {
      stored.reset(GetTableLayout(c, "GUESTS", "View"));
    } catch (const Exception&) {
      refused = true;
    }
    if (k.MustRefuse) EXPECT_TRUE(refused);
    // A flip inside a value may still read: then it is a layout of its kind.
    EXPECT_TRUE(stored == nullptr || As<TTableBrowserLayout>(stored.get()) != nullptr);
  }
}

TEST_F(KsLayouts, OtherConnectionsGetNoAnswer) {
  TCustomConnection other;
  SaveTableLayout(&other, "GUESTS", "View", Layout(500).get());
  EXPECT_EQ(GetTableLayout(&other, "GUESTS", "View"), nullptr);
  // Asking the real database as well shows that the save made through the other connection did not
  // land there.
  EXPECT_EQ(GetTableLayout(db_.Connection(), "GUESTS", "View"), nullptr);
}

TEST_F(KsLayouts, TheTablesWithLayoutsAreListedInTheProgramsCodePage) {
  TMeridDB_Connection* c = db_.Connection();
  Owned<TStringList> none(CreateTablesWithStoredLayouts(c));
  EXPECT_EQ(none->Count(), 0);
  // Each table gets two layouts, yet the list must hold two entries, not four. ГОСТИ is saved
  // first and expected last, so the list does not follow the order of saving.
  for (const char* table : {"ГОСТИ", "GUESTS"}) {
    SaveTableLayout(c, table, "View", Layout(500).get());
    SaveTableLayout(c, table, "", Layout(300).get());
  }
  Owned<TStringList> tables(CreateTablesWithStoredLayouts(c));
  ASSERT_EQ(tables->Count(), 2);
  EXPECT_EQ(tables->Get(0), "GUESTS");
  EXPECT_EQ(tables->Get(1), "ГОСТИ");

  TCustomConnection other;
  Owned<TStringList> foreign(CreateTablesWithStoredLayouts(&other));
  EXPECT_EQ(foreign->Count(), 0);
  TEvent_CreateChoicePresentationForm create{&other, nullptr};
  SendEvent(GetAppEventList(), kEvCreateChoicePresentationForm, &create);
  EXPECT_EQ(create.Form, nullptr) << "another connection class";
}

}  // namespace
