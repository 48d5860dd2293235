// The full-information window over a real engine table: its browser and
// menu, the designer's command, closing with the master, and the round trip
// through a desktop file.
#include "dbui/forms/browsing/full_info.h"

#include <gtest/gtest.h>

#include "core/refs/safe_ref.h"
#include "dbui/forms/browsing/db_record_browser.h"
#include "dbui/forms/browsing/single_page_report_painter.h"
#include "dbui/reportsupp/design_report.h"
#include "platform/classes/actions.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "tests/dbui/forms/browsing/record_browser_fixture.h"
#include "tests/support/error_text.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/shell/desktop_file.h"

namespace {

using recordbrowsertest::RecordBrowserTest;

struct Designed {
  TfrxReport* Report = nullptr;
  TCustomConnection* Connection = nullptr;
  int Calls = 0;
};
Designed gDesigned;
void RecordDesign(TfrxReport* Report, TCustomConnection* Connection) {
  // The old count is read before the assignment replaces the record, so Calls grows by one while
  // the two pointers are those of the latest call.
  gDesigned = {Report, Connection, gDesigned.Calls + 1};
}

// Builds the window's handler around a browser on the fixture's source. windows owns the handler,
// and alive tells whether it still exists, so a test can see the window go without touching a
// dangling pointer.
class FullInfoWindow : public RecordBrowserTest {
 protected:
  FullInfoWindow() {
    // This runs for each test in the process, so registering must bear being repeated.
    RegisterFullInfoWindows();
    handler = new tFullInfoFormHandler(windows.get());
    alive->set_Instance(handler);
    // The browser is created without an owner; from here on the window's form owns it.
    handler->SetBrowser(CreateDBRecordBrowserDef(nullptr, source.get()));
  }
  // The designer is a process-wide setting. Left in place it would break the check that the
  // command is disabled while none is registered.
  ~FullInfoWindow() override { SetDesignReportProc(nullptr); }

  Owned<TComponent> windows = MakeOwned<TComponent>(nullptr);
  tFullInfoFormHandler* handler = nullptr;
  Owned<TSafeRef> alive = MakeOwned<TSafeRef>();
};

TEST_F(FullInfoWindow, HoldsTheBrowserOffersItsDesignerAndClosesWithTheMaster) {
  TForm* form = handler->Form();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Owner(), windows.get());
  EXPECT_EQ(form->Caption(), " ");
  EXPECT_EQ(form->BorderStyle(), bsSizeToolWin);
  EXPECT_EQ(form->PopupMenu(), handler->Popup()->PopupMenu());
  tDBRecordBrowser* browser = handler->Browser();
  // Owner and parent differ: the form frees the browser, while the popup's frame is the control
  // that displays it.
  EXPECT_EQ(browser->Owner(), form);
  EXPECT_EQ(browser->Parent(), handler->Popup()->Frame());
  EXPECT_EQ(handler->Popup()->Browser(), browser);

  TPopupMenu* menu = handler->Popup()->PopupMenu();
  ASSERT_EQ(menu->Items()->Count(), 2);
  EXPECT_EQ(menu->Items()->Items(0)->Caption(), "Изменить");
  EXPECT_EQ(menu->Items()->Items(1)->Caption(), "Изменить (Fast Report)");
  TAction* edit = handler->Popup()->Action_Edit();
  // 8192 is the Shift flag and 115 the key code of F4, added up to one shortcut value.
  EXPECT_EQ(edit->ShortCut(), 8192 + 115) << "Shift+F4";
  // Enabled is worked out by Update, so it has to be called before each look at the state.
  edit->Update();
  EXPECT_FALSE(edit->Enabled()) << "no designer is registered";
  EXPECT_FALSE(handler->Popup()->Action_Edit_FR()->Enabled());

  form->SetBounds(0, 0, 420, 140);
  form->Show();
  After(1000);
  ASSERT_TRUE(browser->Painter()->Visible());
  Save(form, "full_info.png");

  SetDesignReportProc(&RecordDesign);
  // Clears the count, so that the 1 expected below belongs to this test's command.
  gDesigned = {};
  edit->Update();
  EXPECT_TRUE(edit->Enabled());
  EXPECT_TRUE(edit->Execute());
  EXPECT_EQ(gDesigned.Calls, 1);
  EXPECT_EQ(gDesigned.Report, browser->GetReport());
  EXPECT_EQ(gDesigned.Connection, db.Connection());
  // The timer had stopped when the record was shown; that it runs again means the record will be
  // drawn with the edited report.
  EXPECT_TRUE(browser->UpdateClient()->Enabled) << "the browser shows the edited report";
  EXPECT_FALSE(handler->Popup()->Action_Edit_FR()->Execute()) << "nothing is bound to it";

  tFullInfoFormHandler* asked = nullptr;
  // Asked through the master's source, the window following it writes itself into the pointer
  // passed along.
  SendEvent(source.get(), kEvGetFullInfoHandler, &asked);
  EXPECT_EQ(asked, handler);

  // Destroying the source must take the whole window with it: the reference empties and windows
  // has no component left, neither handler nor form.
  source.reset();
  EXPECT_FALSE(alive->Assigned()) << "the window went with its master";
  EXPECT_EQ(windows->ComponentCount(), 0);
}

TEST_F(FullInfoWindow, ADesktopKeepsTheWindowWithItsSizeCaptionAndBrowser) {
  TForm* form = handler->Form();
  form->SetCaption("Гость");
  // Four different numbers, so that swapped coordinates or sizes would be noticed after the round
  // trip.
  form->SetBounds(40, 50, 430, 150);
  After(1000);
  // The number of these objects is compared later; the pointers themselves belong to the live
  // report.
  const std::vector<TfrxComponent*> views = handler->Browser()->GetReport()->AllObjects();

  auto desktop = MakeOwned<TDesktopFactory>();
  TEvent_CreateWindowFactory ask{desktop.get()};
  // The form is asked by event and answers with Result once it has added its factory to the
  // desktop.
  SendEvent(form, kEvCreateWindowFactory, &ask);
  ASSERT_TRUE(ask.Result);
  EXPECT_EQ(handler->Browser()->Owner(), form) << "the browser is back with its window";
  TMemoryStream binary;
  const std::string bytes = DesktopFactoryToBinary(desktop.get());
  // Checked a second time because writing the factory also needs the browser, and the live window
  // must have it back afterwards.
  EXPECT_EQ(handler->Browser()->Owner(), form);
  binary.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  binary.SetPosition(0);
  // Goes from binary to the desktop file's form and back, so both conversions are covered, not
  // just the streaming.
  const std::string back = DesktopFileToBinary(DesktopBinaryToFile(binary));
  TMemoryStream stored;
  stored.WriteBuffer(back.data(), static_cast<int32_t>(back.size()));
  stored.SetPosition(0);
  Owned<TDesktopFactory> read(DesktopFactoryFromBinary(stored));
  ASSERT_EQ(read->ComponentCount(), 1);
  auto* factory = As<tFullInfoBrowserFormFactory>(read->Components(0));
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->Caption(), "Гость");

  Owned<TComponent> restored = MakeOwned<TComponent>(nullptr);
  Owned<TPanel> host = MakeOwned<TPanel>(nullptr);
  TEvent_CreateDesktopWindow make;
  make.Owner = restored.get();
  make.Parent = host.get();
  make.Connection = db.Connection();
  SendEvent(factory, kEvCreateDesktopWindow, &make);
  // Sent twice on purpose: the second event must not produce another window.
  SendEvent(factory, kEvCreateDesktopWindow, &make);
  ASSERT_EQ(restored->ComponentCount(), 1) << "a factory hands its window over once";
  auto* window = As<TForm>(restored->Components(0));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Name(), factory->FormName());
  EXPECT_EQ(window->Caption(), "Гость");
  EXPECT_EQ(window->Left(), 40);
  EXPECT_EQ(window->Top(), 50);
  EXPECT_EQ(window->Width(), 430);
  EXPECT_EQ(window->Height(), 150);
  tDBRecordBrowser* browser = nullptr;
  // Looks through the form's components because the stored browser is not reachable by a pointer
  // here; the loop ends at the first one found.
  for (int i = 0; i < window->ComponentCount() && browser == nullptr; ++i)
    browser = As<tDBRecordBrowser>(window->Components(i));
  ASSERT_NE(browser, nullptr) << "the stored browser came back";
  EXPECT_EQ(browser->GetReport()->AllObjects().size(), views.size());

  // Following a master again, it shows the record.
  browser->SetMasterDataSource(source.get());
  // The restored browser has no master of its own; once it is given one, the usual pause has to
  // pass before it draws.
  After(1000);
  EXPECT_TRUE(browser->Painter()->Visible());
  EXPECT_FALSE(browser->Painter()->Picture().isNull());

  // A stored factory without its browser is refused, leaving no window.
  auto empty = MakeOwned<tFullInfoBrowserFormFactory>(nullptr);
  // The request of the successful case is used again, so the missing browser is the one thing that
  // differs.
  EXPECT_EQ(ErrorText([&] { SendEvent(empty.get(), kEvCreateDesktopWindow, &make); }),
            _SFullInfoBrowserNotRestored);
  // Still the one window from before: a refused factory must remove whatever it had begun to
  // build.
  EXPECT_EQ(restored->ComponentCount(), 1);
}

}  // namespace
