// The choice of a stored presentation over the layouts kept in LAYOUTS, on
// the demo tables, reached as the windows menu reaches it.
#include "dbui/forms/layouts/choice_presentation_ks.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>

#include "core/bus/bus.h"
#include "dbui/forms/layouts/ks_layouts.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/kst_file.h"
#include "platform/classes/memory_dataset.h"
#include "platform/rtl/format.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/demo_root.h"
#include "tests/support/engine_connection.h"
#include "tests/support/modal_script.h"
#include "tests/support/shown_messages.h"
#include "tests/support/window_shot.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/browser/table_choice.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/layouts/layout_manager.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/shell/standard_menus.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/shell/desktop_file.h"

namespace {

// The demo description, which keeps its layouts in the registry table
// LAYOUTS, or the same without that table, as a database root of the
// test's folder (the demo resource stays as it is).
std::string DemoWithLayouts(const TempDir& dir, bool Layouts) {
  // Either way the result is the root folder, not the folder of the database inside it.
  if (Layouts) return DemoRoot(dir);
  const std::string folder = dir.path() + "/db";
  std::filesystem::create_directories(folder);
  Owned<TSchemaDef> d(DemoSchema(folder));
  // Removed from the description in memory before it is written, so the database opened over this
  // root has no LAYOUTS in its schema.
  d->RemoveSubSchema(d->FindSubSchemaAddr(kLayoutsTable));
  SchemaDefWrite(folder + "/HOTEL.KST", d.get());
  return dir.path();
}

// A stored presentation: one guests' browser window.
Owned<TDesktopFactory> GuestsDesktop() {
  // A desktop is one of the two kinds of stored layout used here; the other is the plain list
  // layout, TTableBrowserLayout. The tests tell them apart by class.
  auto desktop = MakeOwned<TDesktopFactory>();
  desktop->SetWidth(600);
  desktop->SetHeight(300);
  // Matches the form name set below, not the name of the factory.
  desktop->SetFocusedWindowName("GuestsWindow");
  // Created with the desktop as its owner and not released here; it travels with the returned
  // object.
  auto* window = new TTableBrowserFormFactory(desktop.get());
  window->SetName("GuestsWindowFactory");
  window->SetFormName("GuestsWindow");
  window->SetCaption("Гости");
  window->SetTableName("GUESTS");
  window->SetWidth(600);
  window->SetHeight(300);
  return desktop;
}

// Lets the shown form run its idle work (the program's idle time does).
void Settle() {
  // Events and idle work take turns, so events raised by the idle work of one round are processed
  // in the next.
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::processEvents();
    GetIdleManager(nullptr)->Perform();
  }
}

std::vector<std::string> Names(TDataSet* rows, const char* field) {
  std::vector<std::string> names;
  for (rows->First(); !rows->Eof(); rows->Next())
    names.push_back(rows->FieldByName(field)->AsString());
  // Leaves the rows on the first one, whatever was current before. The tests rely on this: after
  // the names are read, the first table or layout is the chosen one.
  rows->First();
  return names;
}

// Opens a connection over a demo root and installs what the windows menu needs to find it: the
// layouts support and an answer to the application's request for the database connection. The flag
// of the constructor decides whether LAYOUTS exists, and has to be known before the connection is
// made.
class KsPresentations : public WidgetsTest {
 protected:
  explicit KsPresentations(bool Layouts = true)
      : db_(DemoWithLayouts(dir_, Layouts), nullptr, "ST1") {}
  void SetUp() override {
    StartComponentLoader();
    InstallFormsLibrary(true);
    InstallKsLayoutsSupport(true);
    database_ = db_.Connection();
    // The demo's tables as a user of the highest level sees them.
    level_ = UserAccessLevel;
    // A lower number means more rights, so 0 hides no table from the choice. The level is global
    // and goes back in TearDown.
    UserAccessLevel = 0;
    // The menu command is given no connection, so it has to ask for one; this handler supplies the
    // fixture's.
    InstallAppEventHandler(kEvGetDataBaseConnection, DatabaseAnswer());
  }
  void TearDown() override {
    UserAccessLevel = level_;
    RemoveAppEventHandler(kEvGetDataBaseConnection, DatabaseAnswer());
    InstallKsLayoutsSupport(false);
    InstallFormsLibrary(false);
    StopComponentLoader();
  }
  static TComEventHandler DatabaseAnswer() {
    // Built once for the install and once for the removal. The lambda captures nothing, so both
    // handlers refer to the same procedure and the removal finds what was installed.
    return ProcToEventHandler([](void*, TComEvent& event) {
      static_cast<TEvent_GetDataBaseConnection*>(event.Data)->Connection = database_;
      event.Handled = true;
    });
  }
  // The windows menu's command that loads a stored presentation.
  static void LoadAsPresentation() {
    TWindowsMenu menu;
    const int64_t user = UserPrivateCode;
    // A code of 1 stands for a logged-in user while the command is checked and run. It is global,
    // so the old value returns at the end.
    UserPrivateCode = 1;
    const bool enabled = menu.DoActionUpdate("Windows_LoadAsPresentation");
    EXPECT_TRUE(enabled) << "offered to a logged-in user";
    // The dialogs are modal and run inside this call, so a test has to set up its ModalScript
    // before calling LoadAsPresentation and can check the outcome right after.
    if (enabled) menu.DoActionExecute("Windows_LoadAsPresentation");
    UserPrivateCode = user;
  }

  // Declared before db_, whose initialiser already writes into this folder.
  TempDir dir_;
  EngineConnection db_;
  // Static because the handler's lambda captures nothing and cannot reach the fixture object.
  static inline TMeridDB_Connection* database_ = nullptr;
  ShownMessages shown_;

 private:
  int32_t level_ = 0;
};

// Tables are offered if they have a stored layout and exist in the schema. GUESTS and VISITS
// qualify; the fourth layout belongs to a table the schema lacks, so it must not add a row.
TEST_F(KsPresentations, TheChoiceListsTheTablesWithLayoutsAndTheLayoutsOfTheCurrentOne) {
  TMeridDB_Connection* c = db_.Connection();
  TTableBrowserLayout list;
  SaveTableLayout(c, "GUESTS", "Утро", GuestsDesktop().get());
  SaveTableLayout(c, "GUESTS", "View", &list);
  SaveTableLayout(c, "VISITS", "Вечер", GuestsDesktop().get());
  SaveTableLayout(c, "НЕТ ТАКОЙ", "Вид", &list);  // no such table in the schema

  TEvent_CreateChoicePresentationForm create{c, nullptr};
  // The form is created by whoever handles this event and comes back in create.Form, which starts
  // as null.
  SendEvent(GetAppEventList(), kEvCreateChoicePresentationForm, &create);
  // Takes the form before the assertions below, which leave the test on failure and would
  // otherwise leak it.
  Owned<TCustomForm> owned(create.Form);
  auto* form = As<TChoicePresentationFormKS>(create.Form);
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->LayoutBrowser(), nullptr) << "the frame's browser";
  EXPECT_EQ(form->LayoutBrowser()->TableName(), "LAYOUTS");
  EXPECT_EQ(Names(form->TableList(), kTableListName),
            (std::vector<std::string>{"GUESTS", "VISITS"}));

  struct TCase {
    bool Next;  // move the table list on first
    std::vector<std::string> Layouts;
    TModalResult Answer;
    TModalResult Result;
  } cases[] = {
      {false, {"View", "Утро"}, mrCancel, mrCancel},
      {false, {"View", "Утро"}, mrOk, mrOk},
      {true, {"Вечер"}, mrOk, mrOk},
  };
  // The same form is shown three times and keeps its place in the table list. The first two rounds
  // stay on GUESTS, and the third steps on to VISITS. Cancel and OK are both tried on the same
  // list, to show that the result follows the answer.
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Layouts.front());
    std::vector<std::string> layouts;
    // Runs while ShowModal waits. The order matters: move the table list, let the idle work filter
    // the layouts, read them, and answer last.
    ModalScript script({[&](TCustomForm* f) {
      if (k.Next) form->TableList()->Next();
      // The list's scroll re-filters the layouts at idle time.
      Settle();
      TDataSet* rows = form->LayoutBrowser()->GetDataSet();
      // If the rows are not open, layouts stays empty and the comparison after ShowModal reports
      // it.
      if (rows->Active()) layouts = Names(rows, "Name");
      if (k.Next) WindowShot(f, "choice_presentation_ks.png");
      f->SetModalResult(k.Answer);
    }});
    EXPECT_EQ(form->ShowModal(), k.Result);
    EXPECT_EQ(layouts, k.Layouts) << "sorted by name";
  }
  // Left by the last round, whose OK chose the only layout of VISITS.
  EXPECT_EQ(form->ChosenTableName, "VISITS");
  EXPECT_EQ(form->ChosenPresentationName, "Вечер");
  EXPECT_FALSE(form->ChosenTableTitle.empty());

  // OK while no layout is listed is no choice.
  form->ApplyName("НЕТ ТАКОЙ ТАБЛИЦЫ");
  ModalScript script({[](TCustomForm* f) { f->SetModalResult(mrOk); }});
  // The script answers mrOk, yet the form returns mrCancel because the unknown table has no
  // layouts to choose from.
  EXPECT_EQ(form->ShowModal(), mrCancel);
}

// One menu command leads through three modal forms. Choosing View, a list layout, brings a message
// that this kind is not supported, and the choice is offered again. Choosing Утро, a desktop,
// opens the editor with its name, its table and its one window.
TEST_F(KsPresentations, TheWindowsMenuEditsTheChosenStoredPresentation) {
  TMeridDB_Connection* c = db_.Connection();
  TTableBrowserLayout list;
  SaveTableLayout(c, "GUESTS", "View", &list);
  SaveTableLayout(c, "GUESTS", "Утро", GuestsDesktop().get());
  std::string name, table;
  size_t windows = 0;
  ModalScript script({[](TCustomForm* f) {
                        // The layouts are filtered at idle time, so an answer given before this
                        // could meet a list that is not filled yet.
                        Settle();
                        f->SetModalResult(mrOk);  // View: a list layout
                      },
                      [](TCustomForm* f) {
                        Settle();
                        auto* choice = As<TChoicePresentationFormKS>(f);
                        // The layouts are sorted by name, View before Утро, so the last row is the
                        // desktop.
                        choice->LayoutBrowser()->GetDataSet()->Last();  // Утро
                        f->SetModalResult(mrOk);
                      },
                      [&](TCustomForm* f) {
                        auto* editor = As<TPresentationEdit>(f);
                        // On failure this leaves the lambda alone; the checks after the command
                        // then fail on the empty name and table.
                        ASSERT_NE(editor, nullptr);
                        name = editor->PresentationNameEdit()->Text();
                        table = editor->TableNameEdit()->Text();
                        windows = editor->BrowserWindows().size();
                        // A new name, so that the lookup at the end finds what the editor saved
                        // and not the layout stored at the start.
                        editor->PresentationNameEdit()->SetText("Утро 2");
                        editor->Save();
                      }});
  LoadAsPresentation();
  EXPECT_EQ(script.Done(), 3u);
  EXPECT_EQ(shown_.texts, std::vector<std::string>{_SPresentationKindNotSupported});
  EXPECT_EQ(name, "Утро");
  // The field holds more than the bare table name, so the name is looked for in brackets inside
  // the text.
  EXPECT_NE(table.find("(GUESTS)"), std::string::npos) << table;
  EXPECT_EQ(windows, 1u);
  EXPECT_EQ(GetPersistentClassFromDB(c, "GUESTS", "Утро 2"), TDesktopFactory::StaticClass())
      << "the edited presentation is stored";
}

// Passes false so that the base constructor opens the database without LAYOUTS; the rest of the
// set-up is shared.
class KsPresentationsWithoutLayouts : public KsPresentations {
 protected:
  KsPresentationsWithoutLayouts() : KsPresentations(false) {}
};

TEST_F(KsPresentationsWithoutLayouts, NoChoiceIsOfferedAndSavingADesktopFails) {
  TEvent_CreateChoicePresentationForm create{db_.Connection(), nullptr};
  SendEvent(GetAppEventList(), kEvCreateChoicePresentationForm, &create);
  EXPECT_EQ(create.Form, nullptr) << "no LAYOUTS, nothing to choose from";
  // Not expected to run. Should a dialog open after all, the script cancels it and the count below
  // is no longer 0.
  ModalScript script({[](TCustomForm* f) { f->SetModalResult(mrCancel); }});
  // The command is still offered to the user, as the helper checks; without LAYOUTS it just opens
  // no form.
  LoadAsPresentation();
  EXPECT_EQ(script.Done(), 0u);

  // Made directly, because without a choice the menu does not lead to the editor.
  Owned<TPresentationEdit> editor = MakeOwned<TPresentationEdit>(nullptr, db_.Connection());
  // The editor takes over the desktop, hence the release.
  editor->LoadFromFactory(GuestsDesktop().release());
  editor->PresentationNameEdit()->SetText("Утро");
  // Caught by hand because the message is checked too: it has to name both the presentation and
  // its table. A Save that returns normally is reported as a failure.
  try {
    editor->Save();
    ADD_FAILURE() << "nothing could be stored";
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), Format(_SPresentationNotStored, "Утро", "GUESTS"));
  }
}

}  // namespace
