// The demo database as the program's windows menu uses it for presentations:
// the guests' desktop of its desk menu saved as a presentation is kept in
// the database, listed by the choice of stored presentations, and reopens
// as a fixed presentation with its browser window. The started libraries'
// duplicate control over the demo: no box when it opens, a unique value
// refused when repeated, a copy's repeat stored.
#include "app/demo_database.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/bus/bus.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/forms/layouts/ks_layouts.h"
#include "platform/classes/lists.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/file.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/demo_database_fixture.h"
#include "tests/support/error_text.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/presentation.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/layouts/layout_manager.h"
#include "uiframework/forms/layouts/load_form_by_layout.h"
#include "uiframework/input/compound_keys.h"
#include "uiframework/input/compound_keys_cache.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/desktop_file.h"

namespace {

class DemoPresentations : public DemoDatabaseTest {
 protected:
  void SetUp() override {
    DemoDatabaseTest::SetUp();
    InstallKsLayoutsSupport(true);
  }
  void TearDown() override {
    InstallKsLayoutsSupport(false);
    DemoDatabaseTest::TearDown();
  }
  // The guests' desktop that the demo's desk menu opens.
  TDesktopFactory* GuestsDesktop() {
    std::string bytes;
    EXPECT_EQ(
        os::ReadWholeFile(*os::CurrentFileSystem(), root_.path() + "/demo/WDS/GUESTS.WDS", &bytes),
        0);
    const std::string binary = DesktopFileToBinary(bytes);
    TMemoryStream stream;
    stream.WriteBuffer(binary.data(), static_cast<int32_t>(binary.size()));
    stream.SetPosition(0);
    return DesktopFactoryFromBinary(stream);
  }
};

TEST_F(DemoPresentations, ADesktopSavedAsAPresentationIsKeptAndReopens) {
  ASSERT_TRUE(LayoutManagementSupported(connection_.get()));
  connection_->GetAuthorization()->LogIn(kDefaultDemoLogin, kDefaultDemoPassword);
  {
    Owned<TPresentationEdit> editor = MakeOwned<TPresentationEdit>(nullptr, connection_.get());
    editor->LoadFromFactory(GuestsDesktop());
    editor->Show();
    QCoreApplication::processEvents();
    ASSERT_EQ(editor->BrowserWindows().size(), 1u);
    TTableBrowser* browser = editor->BrowserWindows()[0]->Browser();
    browser->GetDataSet()->Open();  // the program opens it at idle time
    QCoreApplication::processEvents();
    browser->Grid()->SetFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(editor->TableName(), "GUESTS") << "the window that took the focus";
    editor->PresentationNameEdit()->SetText("Утро");
    editor->Save();
  }
  EXPECT_EQ(GetPersistentClassFromDB(connection_.get(), "GUESTS", "Утро"),
            TDesktopFactory::StaticClass());
  Owned<TStringList> tables(CreateTablesWithStoredLayouts(connection_.get()));
  EXPECT_EQ(tables->Text(), "GUESTS\r\n");

  Owned<TCustomForm> form(GetFormForLayout(connection_.get(), "Утро", "GUESTS", kLayoutKindView));
  auto* presentation = As<TPresentationChoice>(form.get());
  ASSERT_NE(presentation, nullptr);
  EXPECT_EQ(presentation->BrowserWindows().size(), 1u);
  EXPECT_NE(GetBrowser(form.get()), nullptr) << "the guests' browser closes the choice";
}

using LibraryStartOverTheDemo = DemoDatabaseTest;

// The demo keeps the dictionary the duplicate control reads, so it opens
// without a box. A repeated unique key is refused by the control at its
// post; a repeat of a compound key too, unless posted as a copy (marked
// "5H1V820TP").
TEST_F(LibraryStartOverTheDemo, OpensWithoutABoxAndRefusesRepeatsUnlessACopy) {
  EXPECT_EQ(ShownMessages::texts, std::vector<std::string>{});
  TDictionaryCache* cache = nullptr;
  ASSERT_TRUE(FindDictionaryCache(connection_->DBLink(), cache));
  cache->AddStaticRule("SETTINGS",
                       new TCompoundKey({new TCompoundFieldSpec("ЗначТекст", false)}, "SETTINGS"));
  Owned<TMeridDB_Table> settings(connection_->OpenDataSet("SETTINGS", true));
  const int before = settings->RecordCount();
  auto add = [&](const char* key, const char* value, bool copy) {
    settings->Append();
    settings->FieldByName("КлючНастр")->SetAsString(key);
    settings->FieldByName("ЗначТекст")->SetAsString(value);
    if (copy) settings->AddAttr(kNoDuplicateControlAttr);
    try {
      settings->Post();
    } catch (...) {
      settings->DeleteAttr(kNoDuplicateControlAttr);
      settings->Cancel();
      throw;
    }
    settings->DeleteAttr(kNoDuplicateControlAttr);
  };
  add("demo.first", "один", false);
  EXPECT_EQ(ErrorText<ECompoundError>([&] { add("demo.first", "два", false); }),
            "Значение поля \"Ключ настройки\" не может повторяться в таблице \"Настройки\".");
  EXPECT_EQ(ErrorText<ECompoundError>([&] { add("demo.second", "один", false); }),
            "Обнаружено нарушение уникальности составного ключа.\r\nПоля, входящие в составной "
            "ключ: ЗначТекст.");
  EXPECT_NO_THROW(add("demo.second", "один", true));
  settings->Refresh();
  EXPECT_EQ(settings->RecordCount(), before + 2);
  EXPECT_EQ(ShownMessages::texts, std::vector<std::string>{});
}

}  // namespace
