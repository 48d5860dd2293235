// Presentations over the card tables of the browser tests, with a layout
// store in memory: the editor takes the focused window's table and stores
// the desktop (also when that window is gone), asks before replacing, and
// refuses an empty name; a stored presentation written through the desktop
// file reopens its docked windows, fixed in place; the choice of a stored
// presentation (a fixture of the database services' form) edits it.
#include "uiframework/forms/browser/presentation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDockWidget>
#include <QMainWindow>

#include "platform/classes/lists.h"
#include "platform/classes/memory_dataset.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/format.h"
#include "platform/widgets/stdctrls.h"
#include "tests/support/modal_script.h"
#include "tests/support/window_shot.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"
#include "tests/uiframework/forms/layouts/layout_store.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/browser/table_browser_forms.h"
#include "uiframework/forms/browser/table_choice.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/layouts/load_form_by_layout.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/forms/shell/standard_menus.h"
#include "uiframework/shell/desktop_file.h"

namespace {

using browsertest::AddCard;
using browsertest::BrowserTest;
using layouttest::Bytes;
using layouttest::Store;

// A desktop of two browser windows (cards, stations) that went through
// the file form, as a stored presentation does.
Owned<TDesktopFactory> TwoWindows(const std::string& focused) {
  // Builds the description on the stack, sends it through the stored forms and returns the object
  // read back. The argument is the name of a window, CardsWindow or StationsWindow, or empty when
  // none has the focus.
  TDesktopFactory desktop;
  desktop.SetWidth(700);
  desktop.SetHeight(360);
  desktop.SetFocusedWindowName(focused);
  struct Window {
    const char* name;
    const char* table;
    const char* caption;
  } windows[] = {{"CardsWindow", "REGCARDS", "Регистрационные карты"},
                 {"StationsWindow", "stations", "Станции"}};
  for (const Window& w : windows) {
    auto* window = new TTableBrowserFormFactory(&desktop);
    // The factory's own name differs from that of the window it makes; the focused window is given
    // by the latter, the form name.
    window->SetName(std::string(w.name) + "Factory");
    window->SetFormName(w.name);
    window->SetCaption(w.caption);
    window->SetTableName(w.table);
    window->SetWidth(700);
    // Two windows of 180 fill the desktop's height of 360.
    window->SetHeight(180);
  }
  TMemoryStream binary;
  const std::string bytes = DesktopFactoryToBinary(&desktop);
  binary.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  // Writing leaves the position at the end, and reading starts from the current position, so the
  // stream is rewound. The same holds for the second stream.
  binary.SetPosition(0);
  // Goes from the binary form to the file text and back, so whatever the text form could not carry
  // would show up in the tests.
  const std::string back = DesktopFileToBinary(DesktopBinaryToFile(binary));
  TMemoryStream stored;
  stored.WriteBuffer(back.data(), int32_t(back.size()));
  stored.SetPosition(0);
  return Owned<TDesktopFactory>(DesktopFactoryFromBinary(stored));
}

// Adds a layout store in memory and recorded message boxes to the browser fixture. Tests read
// store.saved for the sequence of writes, store.layouts for the bytes kept under table/name, and
// shown for the messages.
class Presentations : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    for (int32_t n = 1; n <= 3; ++n) AddCard(db, n);
    store.Setup(true);
    // The message box procedure is global, so the previous one is kept and TearDown puts it back.
    saved_ = MessageBoxWindowProc;
    // The answer is static and would carry over from an earlier test, so each one starts with Yes.
    answer = kMbResultYes;
    // A lambda can become a plain function pointer only without captures, so it works on static
    // members.
    MessageBoxWindowProc = [](const std::string& text, int, int buttons) {
      shown.push_back(text);
      // Yes/No questions get the test's answer; any other box is simply confirmed with OK.
      return buttons == kMbYesNo ? answer : kMbResultOk;
    };
  }
  void TearDown() override {
    MessageBoxWindowProc = saved_;
    store.Setup(false);
    BrowserTest::TearDown();
  }
  Owned<TPresentationEdit> Editor(const std::string& focused) {
    auto editor = MakeOwned<TPresentationEdit>(nullptr, &connection);
    // The editor takes the desktop over and keeps it as Factory until the form is shown and its
    // windows are docked.
    editor->LoadFromFactory(TwoWindows(focused).release());
    return editor;
  }
  // The message of the error Save raises; empty when it saved.
  static std::string SaveError(TPresentationEdit* editor) {
    try {
      editor->Save();
    } catch (const EError& e) {
      // Only EError becomes a text; any other exception still fails the test.
      return e.Message();
    }
    return "";
  }
  // The stored desktop of table/name, read back.
  Owned<TDesktopFactory> Stored(const std::string& key) {
    // Throws when nothing is stored under the key, so a failed save cannot pass as an empty
    // desktop.
    const std::string& bytes = store.layouts.at(key);
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), int32_t(bytes.size()));
    stream.SetPosition(0);
    return Owned<TDesktopFactory>(As<TDesktopFactory>(ReadStoredLayout(stream)));
  }

  static inline int answer = kMbResultYes;
  Store store;
  dbtest::EngineDb db{&browsertest::BrowserSchema};
  TDBSelectConnection connection{db.db};

 private:
  TMessageBoxWindowProc saved_ = nullptr;
};

TEST_F(Presentations, TheEditorStoresTheDesktopUnderTheFocusedWindowsTable) {
  Owned<TPresentationEdit> editor = Editor("CardsWindow");
  // The windows exist before the form is shown; what waits for the showing is their docking.
  ASSERT_EQ(editor->BrowserWindows().size(), 2u);
  EXPECT_EQ(editor->TableName(), "REGCARDS");
  EXPECT_EQ(editor->TableNameEdit()->Text(), "Регистрационные карты (REGCARDS)");
  EXPECT_EQ(editor->Caption(), _SPresentationCaption);
  EXPECT_EQ(editor->ClientWidth(), 700);
  ASSERT_NE(editor->Factory(), nullptr) << "the docking waits for the form to show";
  editor->Show();
  // Showing the form is not enough: the docking happens while events are processed, and the
  // description is then given up.
  QCoreApplication::processEvents();
  EXPECT_EQ(editor->Factory(), nullptr);
  for (TTableBrowserForm* window : editor->BrowserWindows())
    window->Browser()->GetDataSet()->Open();
  editor->PresentationNameEdit()->SetText("Утро");
  QCoreApplication::processEvents();
  WindowShot(editor.get(), "presentation_edit.png");
  // The name was there for the picture; it is cleared again because the first save below has to be
  // refused for an empty name.
  editor->PresentationNameEdit()->SetText("");

  // A window that takes the focus makes its table the presentation's.
  TTableBrowserForm* stations = editor->BrowserWindows()[1];
  stations->Browser()->Grid()->SetFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(editor->TableName(), "stations");
  EXPECT_EQ(editor->TableNameEdit()->Text(), "Станции (stations)");
  editor->BrowserWindows()[0]->Browser()->Grid()->SetFocus();
  QCoreApplication::processEvents();
  ASSERT_EQ(editor->TableName(), "REGCARDS");

  // The refusal comes before the store is asked, so nothing has been written.
  EXPECT_EQ(SaveError(editor.get()), _SEmptyPresentationName);
  EXPECT_TRUE(store.saved.empty());

  editor->PresentationNameEdit()->SetText("Утро");
  editor->Save();
  ASSERT_EQ(store.saved, std::vector<std::string>{"REGCARDS/Утро"});
  Owned<TDesktopFactory> stored = Stored("REGCARDS/Утро");
  ASSERT_NE(stored, nullptr);
  // The stored desktop has one component for each window.
  EXPECT_EQ(stored->ComponentCount(), 2);

  // The same name again: replaced only on Yes.
  shown.clear();
  // The question is shown and answered with No, so the number of writes stays at 1.
  answer = kMbResultNo;
  editor->Save();
  EXPECT_EQ(store.saved.size(), 1u);
  ASSERT_EQ(shown.size(), 1u);
  // Checks that the question names the presentation, without fixing its wording.
  EXPECT_NE(shown[0].find("Утро"), std::string::npos);
  answer = kMbResultYes;
  editor->Save();
  // The list logs writes, not names, so replacing the same presentation makes it two entries.
  EXPECT_EQ(store.saved.size(), 2u);
}

TEST_F(Presentations, AFocusedWindowThatWasRemovedStillStoresTheDesktop) {
  Owned<TPresentationEdit> editor = Editor("CardsWindow");
  editor->Show();
  QCoreApplication::processEvents();
  TTableBrowserForm* cards = editor->BrowserWindows()[0];
  ASSERT_EQ(cards->Name(), "CardsWindow");
  // The window is freed behind the open editor, which must drop it from its list and still know
  // its table.
  FreeObject(cards);
  editor->PresentationNameEdit()->SetText("Вечер");
  editor->Save();
  ASSERT_EQ(store.saved, std::vector<std::string>{"REGCARDS/Вечер"}) << "the table set last";
  // One window is left, so one component is stored, although the table comes from the window that
  // was removed.
  EXPECT_EQ(Stored("REGCARDS/Вечер")->ComponentCount(), 1);
}

// OK on the editor counts as saved only when the store gives the desktop
// back; otherwise the user is told and the editor stays open. Without a
// table nothing is offered to the store at all.
TEST_F(Presentations, ADesktopTheStoreDidNotKeepIsReportedAndTheEditorStaysOpen) {
  {
    Owned<TPresentationEdit> untabled = Editor("");  // no window gave its table yet
    // A name is filled in, so the refusal can only concern the table.
    untabled->PresentationNameEdit()->SetText("REGCARDS");
    EXPECT_EQ(SaveError(untabled.get()), _SPresentationWithoutTable);
    EXPECT_TRUE(store.saved.empty());
  }
  // In each case a name and a table are set; the cases differ in what the store does with the
  // desktop.
  struct TCase {
    const char* what;
    bool answering;  // a store answers the layout events at all
    bool drop;       // it passes over what it is given
    bool older;      // a presentation of that name is stored already
    bool stored;
  } cases[] = {
      {"nobody stores", false, false, false, false},
      {"the store passes over it", true, true, false, false},
      {"an older one of that name stays", true, true, true, false},
      {"the store keeps it", true, false, true, true},
  };
  const std::string notStored = Format(_SPresentationNotStored, "Утро", "REGCARDS");
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.what);
    store.layouts.clear();
    store.saved.clear();
    // The older desktop has StationsWindow in focus and the editor's has CardsWindow. The key is
    // therefore present after a dropped save, but with other contents, so looking for the key
    // alone would not reveal the failure.
    if (k.older) store.layouts["REGCARDS/Утро"] = Bytes(TwoWindows("StationsWindow").get());
    store.drop = k.drop;
    // Switches the store off for this case. It is switched on again right after ShowModal, so the
    // next case and TearDown find it as SetUp left it.
    if (!k.answering) store.Setup(false);
    Owned<TPresentationEdit> editor = Editor("CardsWindow");
    std::string error;
    TModalResult afterClick = mrNone;
    ModalScript script({[&](TCustomForm* form) {
      editor->PresentationNameEdit()->SetText("Утро");
      try {
        editor->OkButton()->Click();  // the user's way: Save raises through it
      } catch (const EError& e) {
        // Caught inside the step, so that the form can still be closed in order and the modal loop
        // ends normally.
        error = e.Message();
      }
      // Taken before the step closes the form itself: mrNone here means that OK left the editor
      // open.
      afterClick = form->ModalResult();
      if (afterClick == mrNone) form->SetModalResult(mrCancel);
    }});
    const TModalResult result = editor->ShowModal();
    if (!k.answering) store.Setup(true);
    EXPECT_EQ(script.Done(), 1u);
    EXPECT_EQ(error, k.stored ? "" : notStored);
    EXPECT_EQ(afterClick, k.stored ? mrOk : mrNone) << "the editor stays open";
    // A failed save gives mrNone after the click and mrCancel from the forced close; a successful
    // one gives mrOk in both places.
    EXPECT_EQ(result, k.stored ? mrOk : mrCancel);
  }
  store.drop = false;
}

TEST_F(Presentations, AStoredPresentationReopensItsDockedWindowsFixed) {
  Owned<TDesktopFactory> desktop = TwoWindows("StationsWindow");
  // Stored under REGCARDS while the focused window shows stations, so the two possible sources of
  // table and caption can be told apart below.
  store.layouts["REGCARDS/Утро"] = Bytes(desktop.get());
  Owned<TCustomForm> form(GetFormForLayout(&connection, "Утро", "REGCARDS", kLayoutKindView));
  auto* choice = As<TPresentationChoice>(form.get());
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->Caption(), "Станции") << "the focused window's caption";
  ASSERT_EQ(choice->BrowserWindows().size(), 2u);
  TTableBrowser* browser = GetBrowser(form.get());
  ASSERT_NE(browser, nullptr);
  // The presentation's browser is the one over the requested table, although the other window has
  // the focus.
  EXPECT_EQ(browser->TableName(), "REGCARDS");
  form->Show();
  QCoreApplication::processEvents();
  // The dock widgets are looked up only after the form was shown and events were processed, since
  // docking waits for that.
  const QList<QDockWidget*> docks = choice->DockPanel()->Site()->findChildren<QDockWidget*>();
  ASSERT_EQ(docks.size(), 2);
  // With no features set, a docked window cannot be closed, moved or floated.
  for (QDockWidget* dock : docks) EXPECT_EQ(dock->features(), QDockWidget::NoDockWidgetFeatures);
  for (TTableBrowserForm* window : choice->BrowserWindows())
    window->Browser()->GetDataSet()->Open();
  QCoreApplication::processEvents();
  // The three cards added in SetUp.
  EXPECT_EQ(browser->GetDataSet()->RecordCount(), 3);
  WindowShot(form.get(), "presentation_choice.png");

  // One never shown goes with its windows and the description it kept.
  Owned<TCustomForm> unseen(GetFormForLayout(&connection, "Утро", "REGCARDS", kLayoutKindView));
  ASSERT_NE(As<TPresentation>(unseen.get())->Factory(), nullptr);
  unseen.reset();
}

// The windows menu's "save as presentation" edits the current desktop's
// windows, with the focused one's table.
TEST_F(Presentations, TheWindowsMenuEditsTheCurrentDesktop) {
  // The host, the dock site, the desktop and the window are declared in this order so that they
  // are destroyed in reverse, the window first.
  TForm host;
  host.SetBounds(0, 0, 700, 400);
  TDockSite site(&host);
  site.SetParent(&host);
  site.SetAlign(alClient);
  TDockingDesktop desktop(&site);
  host.Show();
  Owned<TCustomForm> window(
      BuildTableBrowserForm(&connection, "REGCARDS", kLayoutKindView, omForceOpen));
  ASSERT_TRUE(DockFormInto(window.get(), &site));
  QCoreApplication::processEvents();
  // The editor takes its table from the focused window, so the docked one is given the focus
  // before the menu entry is called.
  ASSERT_TRUE(FocusDockedForm(window.get()));
  QCoreApplication::processEvents();
  size_t windows = 0;
  std::string table;
  ModalScript script({[&](TCustomForm* form) {
    auto* editor = As<TPresentationEdit>(form);
    ASSERT_NE(editor, nullptr);
    windows = editor->BrowserWindows().size();
    table = editor->TableName();
    form->SetModalResult(mrCancel);
  }});
  // The entry is a pointer that has to be filled in before it can be called.
  ASSERT_NE(MenuEntryPoints().PresentationEdit, nullptr);
  MenuEntryPoints().PresentationEdit(&connection, &desktop);
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(windows, 1u);
  EXPECT_EQ(table, "REGCARDS");
  EXPECT_TRUE(store.saved.empty()) << "cancelled";
  // The editor worked on windows of its own: after cancelling, the original one is still docked.
  ASSERT_EQ(site.DockClients().size(), 1u) << "the desktop keeps its own window";
  EXPECT_EQ(site.DockClients()[0], window.get());
}

// The database services' choice, as a fixture: the tables with stored
// layouts, a frame with the layout browser, and the name the script picks.
class TFixtureChoiceForm : public TCommonChoicePresentationForm {
  KALO_CLASS(TFixtureChoiceForm, TCommonChoicePresentationForm)
 public:
  TFixtureChoiceForm(TCustomConnection* Connection, Store* Layouts)
      : TCommonChoicePresentationForm(Connection), layouts_(Layouts) {
    // Called here because layouts_ is now set and virtual calls reach this class;
    // CreateTablesWithLayouts needs both.
    Prepare();
  }
  // Only counts the calls, so the test can see when the form asks for the layouts again.
  void RequeryLayouts() override { ++requeries; }
  std::string GetLayoutFrameId() override { return kFrame; }
  TStringList* CreateTablesWithLayouts() override {
    auto* tables = new TStringList;
    // Duplicates are ignored only in a sorted list, so sorting is set before the first Add.
    // Several layouts of one table then give one entry.
    tables->SetSorted(true);
    tables->SetDuplicates(dupIgnore);
    // The part before the slash is the table: REGCARDS/Утро gives REGCARDS.
    for (const auto& [key, bytes] : layouts_->layouts) tables->Add(key.substr(0, key.find('/')));
    return tables;
  }
  TModalResult ShowModal() override {
    // Accepting without a picked name counts as cancelling, and the chosen values are then left
    // untouched.
    if (TCommonChoicePresentationForm::ShowModal() != mrOk || pick.empty()) return mrCancel;
    // The table comes from the current row of the list, so the script selects a table by moving
    // the list.
    ChosenTableName = TableList()->FieldByName(kTableListName)->AsString();
    ChosenTableTitle = TableList()->FieldByName(kTableListTitle)->AsString();
    ChosenPresentationName = pick;
    return mrOk;
  }

  static inline const char kFrame[] = "{TEST-LAYOUT-BROWSER-FRAME}";
  std::string pick;
  int requeries = 0;

 private:
  // Points to the fixture's store, which must outlive the form; it is not owned here.
  Store* layouts_;
};

void AnswerLayoutFrame(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetComponentStream*>(event.Data);
  // Requests for other layouts are left unhandled, so that other handlers can answer them.
  if (data->LayoutId != TFixtureChoiceForm::kFrame) return;
  data->Result = FormStream(
                     "object LayoutFrame: TFrame\r\n  Width = 180\r\n  Height = 300\r\n"
                     "  inline LayoutBrowser: TTableBrowser\r\n    Align = alClient\r\n"
                     "    TableName = 'stations'\r\n    Connection = EXTERNAL.DBC\r\n  end\r\n"
                     "end\r\n")
                     .release();
  // Set only after Result has been filled, to tell the sender that the stream is there.
  event.Handled = true;
}

TEST_F(Presentations, EditLayoutEditsTheChosenDesktopAndSkipsOtherKinds) {
  store.layouts["REGCARDS/Утро"] = Bytes(TwoWindows("CardsWindow").get());
  TTableBrowserLayout other;
  // A list layout, not a desktop: it gives PERSON an entry in the table list that the presentation
  // editor cannot open.
  store.layouts["PERSON/Вид"] = Bytes(&other);
  InstallAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerLayoutFrame));
  TFixtureChoiceForm* made = nullptr;
  // The store goes in as the handler's first argument, because the lambda itself captures nothing.
  const TComEventHandler create = ProcToEventHandler(&store, [](void* layouts, TComEvent& event) {
    auto* data = static_cast<TEvent_CreateChoicePresentationForm*>(event.Data);
    data->Form = new TFixtureChoiceForm(data->Connection, static_cast<Store*>(layouts));
    event.Handled = true;
  });
  InstallAppEventHandler(kEvCreateChoicePresentationForm, create);

  std::vector<std::string> listed;
  std::string editedName, editedTable;
  int requeriesOnOpen = 0;
  // The three functions answer three modal forms in turn: the choice with a layout of the wrong
  // kind, the same choice again, and the editor.
  ModalScript script({[&](TCustomForm* form) {
                        made = As<TFixtureChoiceForm>(form);
                        TDataSet* list = made->TableList();
                        for (list->First(); !list->Eof(); list->Next())
                          listed.push_back(list->FieldByName(kTableListName)->AsString());
                        list->First();  // PERSON: its layout is a list layout
                        made->pick = "Вид";
                        made->LayoutBrowser()->GetDataSet()->Open();
                        // Recorded right after the opening, so that a later request for the
                        // layouts does not blur the count.
                        requeriesOnOpen = made->requeries;
                        QCoreApplication::processEvents();
                        WindowShot(form, "presentation_choice_form.png");
                        form->SetModalResult(mrOk);
                      },
                      [&](TCustomForm* form) {
                        // The form is the same object, still on the PERSON row where the first
                        // step left it, so one step forward reaches REGCARDS.
                        made->TableList()->Next();  // REGCARDS
                        made->pick = "Утро";
                        form->SetModalResult(mrOk);
                      },
                      [&](TCustomForm* form) {
                        auto* editor = As<TPresentationEdit>(form);
                        ASSERT_NE(editor, nullptr);
                        editedName = editor->PresentationNameEdit()->Text();
                        editedTable = editor->TableNameEdit()->Text();
                        // Cancels the editor, which ends EditLayout.
                        form->SetModalResult(mrCancel);
                      }});
  shown.clear();
  TPresentationEdit::EditLayout(&connection);
  EXPECT_EQ(script.Done(), 3u);
  EXPECT_EQ(listed, (std::vector<std::string>{"PERSON", "REGCARDS"}));
  EXPECT_EQ(requeriesOnOpen, 1) << "the layout browser's first opening shows the presentations";
  // The unsupported kind gives one message, after which the choice is offered again instead of
  // ending the call.
  EXPECT_EQ(shown, std::vector<std::string>{_SPresentationKindNotSupported});
  EXPECT_EQ(editedName, "Утро");
  EXPECT_EQ(editedTable, "РЕГИСТРАЦИОННЫЕ КАРТЫ (REGCARDS)");

  // Without a service nothing opens.
  RemoveAppEventHandler(kEvCreateChoicePresentationForm, create);
  // With the handler gone nobody supplies a choice form. The script's count stays at 3, so no
  // further form was shown.
  TPresentationEdit::EditLayout(&connection);
  EXPECT_EQ(script.Done(), 3u);
  // This handler is registered for the whole application too, so it must not stay behind for later
  // tests.
  RemoveAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerLayoutFrame));
}

}  // namespace
