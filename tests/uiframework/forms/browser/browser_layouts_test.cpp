// Browser layouts over engine tables: the stored layout against its golden
// stream and back, the pending grid layout, the default layout, the fields
// the dataset must carry and the rebuild at idle time.
#include "uiframework/forms/browser/browser_layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/idle/idle.h"
#include "descriptions/components/fields_layout.h"
#include "platform/classes/component_text.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "tests/support/file_bytes.h"
#include "tests/support/layout_table_dataset.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/dataset_layout.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/forms/grids/grid_layout.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "kalo_test_paths.h"

namespace {

using browsertest::AddCard;
using browsertest::BrowserSchema;
using browsertest::BrowserTest;

struct Col {
  std::string field;
  int32_t width;
};

// A grid layout of the columns, focused on the last one.
TGridLayout* Layout(const std::vector<Col>& cols) {
  TGridLayout* layout = TGridLayout::CreateEmpty(nullptr);
  for (const Col& c : cols) {
    auto* item = new TColumnItem(layout->Columns());
    item->SetName("Item" + std::to_string(layout->Columns()->ComponentCount()));
    item->SetField(c.field);
    item->SetWidth(c.width);
  }
  layout->SetFocusedColumn(static_cast<int32_t>(cols.size()) - 1);
  layout->SetAutoSizeColumns(false);
  return layout;
}

TSortInfo* SortBy(const std::string& field) {
  auto* sorts = new TSortInfo;
  auto* item = new tSortItem(sorts);
  item->SetField(field);
  item->SetOrder(stDescend);
  return sorts;
}

std::vector<std::string> GridFields(TTableBrowser* browser) {
  std::vector<std::string> fields;
  TMDBGrid* grid = browser->Grid();
  for (int i = 0; i < grid->Columns()->Count(); ++i)
    fields.push_back(grid->Columns()->Items(i)->FieldName());
  return fields;
}

std::string Bytes(TComponent* component) {
  TMemoryStream stream;
  WriteComponentToStream(&stream, component);
  return std::string(stream.Memory(), size_t(stream.Size()));
}

// The golden text form of the stored layout as its binary stream.
std::string Golden(const std::string& name) {
  std::string text = testsupport::ReadFile(std::string(KALO_FIXTURES_DIR) + "/" + name);
  TMemoryStream in, out;
  in.WriteBuffer(text.data(), int32_t(text.size()));
  in.SetPosition(0);
  ObjectTextToBinary(in, out);
  return std::string(out.Memory(), size_t(out.Size()));
}

Owned<TInternalTableBrowserLayout> Read(const std::string& bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  stream.SetPosition(0);
  return Owned<TInternalTableBrowserLayout>(
      As<TInternalTableBrowserLayout>(ReadAllowedComponent(stream, TableBrowserLayoutClasses())));
}

class BrowserLayouts : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    for (int32_t n = 1; n <= 3; ++n) AddCard(db, n);
  }
  // The browser unaligned, at fixed bounds.
  TTableBrowser* OpenAt(int32_t left, int32_t top) {
    Open(&connection, "REGCARDS");
    browser->SetAlign(alNone);
    browser->SetBounds(left, top, 600, 300);
    return browser;
  }
  TIdleDatasetRebuildHandler* Rebuild() {
    return static_cast<TIdleDatasetRebuildHandler*>(browser->IdleRebuild());
  }

  dbtest::EngineDb db{&BrowserSchema};
  TLayoutSelectConnection connection{db.db};
};

TEST_F(BrowserLayouts, StoredLayoutEqualsItsGoldenStreamAndAppliesBack) {
  OpenAt(10, 20);
  SetDataSetSortInfo(browser->GetDataSet(), SortBy("ФАМИЛИЯ"));
  ASSERT_TRUE(InsertGridLayout(browser, Layout({{"ФАМИЛИЯ", 150}, {"КОМНАТА", 80}})));
  Owned<TTableBrowserLayout> snapshot(new TTableBrowserLayout(nullptr, browser));
  EXPECT_EQ(snapshot->Name(), "TableBrowserLayout");
  const std::string bytes = Bytes(snapshot.get());
  EXPECT_EQ(testsupport::Hex(bytes), testsupport::Hex(Golden("table_browser_layout.txt")));

  // Another browser of the table, open, unsorted, elsewhere.
  OpenAt(0, 0);
  Owned<TInternalTableBrowserLayout> back = Read(bytes);
  ASSERT_NE(As<TTableBrowserLayout>(back.get()), nullptr);
  back->Apply(browser);
  EXPECT_EQ(
      (std::vector<int32_t>{browser->Left(), browser->Top(), browser->Width(), browser->Height()}),
      (std::vector<int32_t>{10, 20, 600, 300}));
  EXPECT_TRUE(browser->GetDataSet()->Active()) << "reopened";
  ASSERT_NE(GetDataSetSortInfo(browser->GetDataSet()), nullptr);
  EXPECT_EQ(GetDataSetSortInfo(browser->GetDataSet())->Items().at(0)->Field(), "ФАМИЛИЯ");
  EXPECT_EQ(GridFields(browser), (std::vector<std::string>{"ФАМИЛИЯ", "КОМНАТА"}));
  EXPECT_EQ(browser->Grid()->Columns()->Items(0)->Width(), 150);
  EXPECT_EQ(browser->PendingGridLayout(), nullptr);
  EXPECT_EQ(browser->GetDataSet()->FieldByName("ФАМИЛИЯ")->AsString(), "Гость 3");
}

TEST_F(BrowserLayouts, ClosedBrowserKeepsTheGridLayoutPendingAndTheSameOneAgainIsNoChange) {
  OpenAt(0, 0);
  InsertGridLayout(browser, Layout({{"ИМЯ", 90}, {"NOSUCH", 40}, {"ГОРОД", 70}}));
  Owned<TInternalTableBrowserLayout> layout(new TInternalTableBrowserLayout(nullptr, browser));
  TGridLayout* stored = layout->GridLayout();
  browser->GetDataSet()->Close();
  layout->Apply(browser);
  EXPECT_FALSE(browser->GetDataSet()->Active());
  ASSERT_EQ(browser->PendingGridLayout(), stored) << "moved to the browser";
  EXPECT_EQ(layout->GridLayout(), nullptr);
  EXPECT_EQ(stored->Columns()->Items().size(), 2u) << "the unknown field dropped";

  // The pending layout again: nothing happens (and nothing is freed twice).
  SetGridLayout(browser, stored);
  EXPECT_FALSE(InsertGridLayout(browser, stored));
  EXPECT_EQ(browser->PendingGridLayout(), stored);
  EXPECT_EQ(stored->Columns()->Items().size(), 2u);

  browser->GetDataSet()->Open();
  EXPECT_EQ(GridFields(browser), (std::vector<std::string>{"ИМЯ", "ГОРОД"}));
  EXPECT_EQ(browser->PendingGridLayout(), nullptr);
  // On an open dataset a layout applies at once.
  SetGridLayout(browser, Layout({{"КОМНАТА", 50}}));
  EXPECT_EQ(GridFields(browser), (std::vector<std::string>{"КОМНАТА"}));
  EXPECT_EQ(browser->PendingGridLayout(), nullptr);
  EXPECT_FALSE(InsertGridLayout(browser, nullptr));
}

TEST_F(BrowserLayouts, ApplyLayoutEventFallsBackToTheDefaultOnlyWithoutPendingLayout) {
  OpenAt(0, 0);
  SetGridLayout(browser, Layout({{"КОМНАТА", 50}}));
  browser->GetDataSet()->Close();  // the columns wait as the pending layout
  SendApplyLayout(browser, kLayoutKindView);
  browser->GetDataSet()->Open();
  EXPECT_EQ(GridFields(browser), (std::vector<std::string>{"КОМНАТА"}));

  SendApplyLayout(browser, kLayoutKindView);
  const std::vector<std::string> shown = {"ФАМИЛИЯ",  "ИМЯ",     "ОТЧЕСТВО", "ГРАЖДАНСТВ",
                                          "ГОРОД",    "УЛИЦА",   "ТЕЛЕФОН",  "ПРИМЕЧ",
                                          "ДАТАПРИБ", "ДАТАВЫБ", "КОМНАТА"};
  EXPECT_EQ(GridFields(browser), shown);

  // A layout store that answers keeps the default away.
  const TComEventHandler store = ProcToEventHandler([](void*, TComEvent& e) {
    auto* data = static_cast<TEvent_TableBrowser_ApplyLayout*>(e.Data);
    SetGridLayout(data->Browser, Layout({{"ИМЯ", 60}}));
    e.Handled = true;
  });
  InstallAppEventHandler(kEvTableBrowserApplyLayout, store);
  SendApplyLayout(browser, kLayoutKindChoice);
  RemoveAppEventHandler(kEvTableBrowserApplyLayout, store);
  EXPECT_EQ(GridFields(browser), (std::vector<std::string>{"ИМЯ"}));
}

TEST_F(BrowserLayouts, DataSetCarriesTheFieldsOfThePendingLayoutOrOfTheGrid) {
  OpenAt(0, 0);
  SetGridLayout(browser, Layout({{"ИМЯ", 60}, {"КОМНАТА", 50}}));
  struct Case {
    const char* what;
    bool close, pending, changingView;
    std::vector<std::string> fields;
  } cases[] = {
      {"the grid's columns", false, false, false, {"ИМЯ", "КОМНАТА"}},
      {"the pending layout's known fields", true, true, false, {"ГОРОД"}},
      {"nothing while the view changes", false, false, true, {}},
  };
  for (const Case& c : cases) {
    if (c.close) browser->GetDataSet()->Close();
    if (c.pending) InsertGridLayout(browser, Layout({{"ГОРОД", 60}, {"NOSUCH", 40}}));
    browser->SetChangingView(c.changingView);
    bool filtered = false;
    Owned<TStringList> fields = GetDatasetFieldsEx(browser->GetDataSet(), filtered);
    EXPECT_TRUE(filtered) << c.what;
    std::vector<std::string> names;
    for (int i = 0; i < fields->Count(); ++i) names.push_back(fields->Get(i));
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = c.fields;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << c.what;
    browser->SetChangingView(false);
    if (c.close) browser->GetDataSet()->Open();
  }
}

TEST_F(BrowserLayouts, IdleRebuildRedoesTheColumnsOnlyWhenTheJoinsChanged) {
  OpenAt(0, 0);
  SetGridLayout(browser, Layout({{"ИМЯ", 60}, {"КОМНАТА", 50}}));
  auto* dataSet = static_cast<TLayoutTableDataSet*>(browser->GetDataSet());
  int rebuilt = 0;
  const TComEventHandler count = ProcToEventHandler(&rebuilt, [](void* n, TComEvent& e) {
    ++*static_cast<int*>(n);
    EXPECT_NE(static_cast<TEvent_TableBrowser_ColumnsRebuilt*>(e.Data)->Browser, nullptr);
  });
  InstallEventHandler(browser, kEvTableBrowserColumnsRebuilt, count);
  EXPECT_FALSE(Rebuild()->Client()->Enabled);

  // A sort: rebuilt, the columns stay, nothing announced.
  SetDataSetSortInfo(dataSet, SortBy("КОМНАТА"));
  EXPECT_TRUE(Rebuild()->Client()->Enabled);
  bool needUpdate = false;
  SendEvent(dataSet, kEvDetailNeedUpdate, &needUpdate);
  EXPECT_TRUE(needUpdate) << "a detail waits for the pending rebuild";
  Rebuild()->IdleRequery();
  EXPECT_EQ(dataSet->Rebuilds, 1);
  EXPECT_EQ(dataSet->GetState(), 0);
  EXPECT_FALSE(Rebuild()->Client()->Enabled);
  EXPECT_EQ(GridFields(browser), (std::vector<std::string>{"ИМЯ", "КОМНАТА"}));
  EXPECT_EQ(rebuilt, 0);
  EXPECT_EQ(dataSet->FieldByName("КОМНАТА")->AsInteger(), 103) << "sorted";

  // Joins: the pending columns come and the browser says so once.
  SetDataSetJoinInfo(dataSet, new TJoinInfo);
  InsertGridLayout(browser, Layout({{"ГОРОД", 60}}));
  Rebuild()->IdleRequery();
  EXPECT_EQ(dataSet->Rebuilds, 2);
  EXPECT_EQ(GridFields(browser), (std::vector<std::string>{"ГОРОД"}));
  EXPECT_EQ(rebuilt, 1);

  // Asked to open a closed dataset at idle time.
  dataSet->Close();
  Rebuild()->NeedOpen();
  Rebuild()->IdleRequery();
  EXPECT_TRUE(dataSet->Active());
  EXPECT_EQ(dataSet->Rebuilds, 2);
  RemoveEventHandler(browser, kEvTableBrowserColumnsRebuilt, count);

  // Another connection frees the dataset before the browser names the next.
  TLayoutSelectConnection other{db.db};
  browser->SetConnection(&other);
  Rebuild()->Client()->Enabled = false;
  SetDataSetSortInfo(browser->GetDataSet(), SortBy("ИМЯ"));
  EXPECT_TRUE(Rebuild()->Client()->Enabled);
  browser->SetConnection(nullptr);
}

}  // namespace
