// Browser layouts kept in the database's registry table LAYOUTS.
#include "dbui/forms/layouts/ks_layouts.h"

#include <QCoreApplication>
#include <QImage>
#include <cstdlib>

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "core/registry/reg_def.h"
#include "core/registry/reg_types.h"
#include "dbui/forms/layouts/choice_presentation_ks.h"
#include "platform/widgets/stdctrls.h"
#include "tests/support/modal_script.h"
#include "uiframework/forms/browser/table_browser.h"
#include "dblayer/registry/db_reg.h"
#include "dbui/datasets/mdb_connection.h"
#include "platform/os/codepage.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/registry_table_schema.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/layouts/layout_manager.h"

namespace {

// LAYOUTS as the data layer keeps a registry in a table.
void DescribeLayouts(TSchemaDef* d) { DescribeRegistryTable(d, "LAYOUTS", "Представления"); }

class KsLayouts : public WidgetsTest {
 protected:
  KsLayouts() {
    InstallTableBrowserLayouts(true);
    InstallKsLayoutsSupport(true);
  }
  ~KsLayouts() override {
    InstallKsLayoutsSupport(false);
    InstallTableBrowserLayouts(false);
  }
  static Owned<TTableBrowserLayout> Layout(int width) {
    auto layout = MakeOwned<TTableBrowserLayout>();
    layout->SetWidth(width);
    return layout;
  }
  static int Width(TComponent* stored) {
    auto* layout = As<TTableBrowserLayout>(stored);
    return layout != nullptr ? layout->Width() : -1;
  }
  EngineConnection db_{&DescribeLayouts};
};

TEST_F(KsLayouts, LayoutsAreStoredAndFoundByTableAndName) {
  TMeridDB_Connection* c = db_.Connection();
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
  for (const TCase& k : cases) SaveTableLayout(c, k.Table, k.Name, Layout(k.Width).get());
  for (const TCase& k : cases) {
    SCOPED_TRACE(std::string(k.Table) + "/" + k.Asked);
    Owned<TComponent> stored(GetTableLayout(c, k.Table, k.Asked));
    EXPECT_EQ(Width(stored.get()), k.Width);
  }
  Owned<TComponent> unnamed(GetTableLayout(c, "GUESTS", ""));
  EXPECT_EQ(Width(unnamed.get()), 300) << "no name is Choice";
  EXPECT_EQ(GetTableLayout(c, "GUESTS", "Other"), nullptr);
  EXPECT_EQ(GetTableLayout(c, "ROOMS", "View"), nullptr);
  EXPECT_EQ(GetPersistentClassFromDB(c, "GUESTS", "View"), TTableBrowserLayout::StaticClass());

  // The Cyrillic table name is stored in 866.
  Owned<tRegNode> node(CreateDBReg(c->DBMS(), kLayoutsTable));
  EXPECT_TRUE(node->TryOpenNode(os::AnsiToOem("\\Layouts\\ГОСТИ")));
  tRegItemDef item;
  EXPECT_TRUE(node->FindItemDef("View", item, 0));
}

TEST_F(KsLayouts, DamagedStoredBytesGiveTheReadersError) {
  TMeridDB_Connection* c = db_.Connection();
  SaveTableLayout(c, "GUESTS", "View", Layout(500).get());
  TEvent_GetTableLayoutStream data{c, "GUESTS", "View", nullptr};
  SendEvent(GetAppEventList(), kEvGetTableLayoutStream, &data);
  Owned<TStream> stream(data.Stream);
  ASSERT_NE(stream, nullptr);
  std::string good(static_cast<size_t>(stream->Size()), '\0');
  stream->ReadBuffer(good.data(), static_cast<int32_t>(good.size()));
  ASSERT_EQ(good.substr(0, 4), "TPF0");
  std::string flipped = good;
  flipped[flipped.size() / 2] = static_cast<char>(0xFF);
  struct TCase {
    std::string Bytes;
    bool MustRefuse;
  } cases[] = {{good.substr(0, good.size() / 2), true}, {good.substr(0, 5), true}, {flipped, false}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Bytes.size());
    Owned<tRegNode> node(CreateDBReg(c->DBMS(), kLayoutsTable));
    node->OpenNode("\\Layouts\\GUESTS", false);
    node->PutData("View", kRegTypeComponent, k.Bytes.data(), static_cast<int32_t>(k.Bytes.size()));
    bool refused = false;
    Owned<TComponent> stored;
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
  EXPECT_EQ(GetTableLayout(db_.Connection(), "GUESTS", "View"), nullptr);
}

TEST_F(KsLayouts, ThePresentationIsChosenFromTheStoredLayouts) {
  TMeridDB_Connection* c = db_.Connection();
  for (const char* table : {"GUESTS", "ГОСТИ"}) SaveTableLayout(c, table, "View", Layout(500).get());
  struct TEvent_Create {
    TCustomConnection* Connection;
    TCustomForm* Result;
  } create{c, nullptr};
  SendEvent(GetAppEventList(), "CW9C9O7R1", &create);
  Owned<TCustomForm> owned(create.Result);
  auto* form = As<TChoicePresentationFormKS>(create.Result);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->NameList()->Items()->Count(), 1);
  EXPECT_EQ(form->NameList()->Items()->Get(0), "Layouts") << "the sections: rows without a parent";

  // Nothing chosen yet: OK gives Cancel.
  {
    ModalScript script({[](TCustomForm* f) { f->SetModalResult(mrOk); }});
    form->ApplyName("Нет такого");
    EXPECT_EQ(form->ShowModal(), mrCancel);
  }
  form->NameList()->SetItemIndex(0);
  form->ApplyName("Layouts");
  TDataSet* rows = form->Browser()->GetDataSet();
  std::vector<std::string> names;
  for (rows->First(); !rows->Eof(); rows->Next()) names.push_back(rows->FieldByName("Name")->AsString());
  EXPECT_EQ(names, (std::vector<std::string>{"GUESTS", "ГОСТИ"})) << "sorted by name";
  rows->First();
  form->Show();
  QCoreApplication::processEvents();
  const QImage image = form->Widget()->grab().toImage();
  if (const char* keep = getenv("KALO_KEEP_PNG_DIR"))
    image.save(QString::fromStdString(std::string(keep) + "/choice_presentation.png"));
  form->Hide();
  ModalScript script({[](TCustomForm* f) { f->SetModalResult(mrOk); }});
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(form->Section(), "Layouts");
  EXPECT_EQ(form->LayoutName(), rows->FieldByName("Name")->AsString());

  TCustomConnection other;
  create = {&other, nullptr};
  SendEvent(GetAppEventList(), "CW9C9O7R1", &create);
  EXPECT_EQ(create.Result, nullptr) << "another connection class";
}

}  // namespace
