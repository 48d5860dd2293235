// Desktops on the tabs of a page control: placing windows, saving and
// loading through the desktop file with the tests' own window kind, closing
// tabs safely, the guard against clearing inside a command, and the focus
// each tab gives back.
#include "uiframework/forms/shell/desktops.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include "core/streams/stream_routines.h"
#include "core/sys/message_box.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/extctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/mouse_input.h"
#include "tests/support/tabbed_desktops.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/shell/desktop_test_factory.h"
#include "uiframework/forms/controls/spage_control.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/forms/shell/status_line.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/shell/login_road.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

// Runs on a main window whose desktops are the pages of a tab control. The tests see the same
// state from two sides, through container_ with its desktops in order and through pages_ with the
// tabs that show them, and the two have to agree. Closing a tab and loading into the current
// desktop are deferred to idle time, so a test looks once before calling Idle, to see that nothing
// has happened yet, and once after it.
class DesktopsTest : public WidgetsTest, public TabbedDesktopsHost {
 protected:
  void SetUp() override {
    OpenDesktops();
    // Qt gives the keyboard focus to a widget only while its window is active, and the tests of
    // current windows and remembered controls depend on real focus.
    QApplication::setActiveWindow(main_->Widget());
  }
  void TearDown() override { CloseDesktops(); }
  static void Idle() {
    // Drives the idle manager by hand, so that a deferred action runs at a known point of the
    // test. Three passes in a row also reach work that an earlier pass leaves queued.
    for (int i = 0; i < 3; ++i) GetIdleManager(nullptr)->Perform();
  }
  std::vector<std::string> Titles() {
    std::vector<std::string> out;
    for (int i = 0; i < container_->GetDesktopCount(); ++i)
      out.push_back(container_->GetDesktops(i)->Title());
    return out;
  }
  // Runs Step inside a running event loop, as a command handler runs.
  static void InsideLoop(const std::function<void()>& Step) {
    // The zero timer can fire only once exec is running, so Step executes one event loop deep, and
    // quit then lets exec return. Step has to catch its own exceptions: one that escaped would
    // pass through Qt's event dispatch and skip the quit.
    QEventLoop loop;
    QTimer::singleShot(0, [&] {
      Step();
      loop.quit();
    });
    loop.exec();
  }
};

TEST_F(DesktopsTest, PlacingWindowsOpensDesktopsOnlyWhenNeeded) {
  PlaceOnCurrentDesktop(NewPlainForm(main_.get(), "Guests", "Гости"));
  ASSERT_EQ(container_->GetDesktopCount(), 1);  // none yet: one made
  // PlaceOnCurrentDesktop leaves the new desktop without a name, although its window is captioned;
  // PlaceOnNewDesktop below takes the window's caption as the title.
  EXPECT_EQ(Titles(), std::vector<std::string>{"(Без имени)"});
  TDesktop* first = container_->GetActiveDesktop();
  EXPECT_EQ(first->GetWindowCount(), 1);

  // The new desktop is active and empty at once, which is the state PlaceOnNewDesktop reuses
  // instead of adding a page.
  TDesktop* second = container_->NewDesktop();
  PlaceOnNewDesktop(NewPlainForm(main_.get(), "Rooms", "Номера"));
  EXPECT_EQ(container_->GetDesktopCount(), 2);  // the empty active one was used
  EXPECT_EQ(container_->GetActiveDesktop(), second);
  EXPECT_EQ(second->Title(), "Номера");
  // The active desktop now holds a window, so this call does add a third one. The title passed in
  // wins over the window's caption and appears on the tab as well.
  PlaceOnNewDesktop(NewPlainForm(main_.get(), "Bills", "Счета"), "Касса");
  EXPECT_EQ(Titles(), (std::vector<std::string>{"(Без имени)", "Номера", "Касса"}));
  EXPECT_EQ(pages_->Pages(2)->Caption(), "Касса");

  // A control on a docked window finds the window's desktop.
  TWinControl* onDesk = container_->GetActiveDesktop()->GetWindows()[0];
  // The panel lies inside the docked window and not directly on the desktop, so the lookup has to
  // climb through more than one parent.
  auto* inner = new TPanel(onDesk);
  inner->SetParent(onDesk);
  TDesktop* found = nullptr;
  EXPECT_TRUE(TryGetParentDeskTop(inner, found));
  EXPECT_EQ(found, container_->GetActiveDesktop());
  // No control at all and a form that was never docked both get a plain false, not an exception.
  EXPECT_FALSE(TryGetParentDeskTop(nullptr, found));
  EXPECT_FALSE(IsPlacedOnDesktop(NewUnsavableForm(main_.get(), "Вне стола")));
  container_->NextDesktop();
  EXPECT_EQ(container_->GetActiveDesktop(), first);  // wraps around
  // From index 0 the step back wraps as well, to index 2, the last of three.
  container_->PrevDesktop();
  EXPECT_EQ(container_->GetActiveDesktop()->Title(), "Касса");
}

TEST_F(DesktopsTest, ClosingATabTwiceBeforeIdleClosesItOnceAndActivatesThePrevious) {
  for (const char* name : {"A", "B", "C"}) PlaceOnNewDesktop(NewPlainForm(main_.get(), name, name));
  ASSERT_EQ(pages_->ActivePageIndex(), 2);
  TDesktop* last = container_->GetActiveDesktop();
  // Both requests name the same desktop while the first is still pending. Were two closes carried
  // out, the second would meet a desktop that is already gone, so the count must fall from 3 to 2
  // and no further.
  SafeCloseTab(last);
  SafeCloseTab(last);
  EXPECT_TRUE(TSafeDesktopCloseAction::IsPending(last));
  EXPECT_EQ(container_->GetDesktopCount(), 3);  // nothing before idle time
  Idle();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(pages_->ActivePageIndex(), 1);  // the previous tab

  // The close box asks the container, which closes at idle time too.
  QApplication::processEvents();
  // Layout and painting are brought up to date first, so that the close box read next belongs to
  // the two tabs that are left.
  pages_->Widget()->repaint();
  // The rectangle is in the page control's coordinates, because the click is sent to that widget.
  // Page 0 is A, so B is the one that remains after idle time.
  TRect box = static_cast<TSTabSheet*>(pages_->Pages(0))->CloseRect();
  ClickAt(pages_->Widget(), QPoint((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2));
  EXPECT_EQ(container_->GetDesktopCount(), 2);
  EXPECT_TRUE(TSafeDesktopCloseAction::IsPending(container_->GetDesktops(0)));
  Idle();
  EXPECT_EQ(Titles(), std::vector<std::string>{"B"});
}

TEST_F(DesktopsTest, TheLogOutsRequestClosesEveryDesktop) {
  for (const char* name : {"A", "B"}) PlaceOnNewDesktop(NewPlainForm(main_.get(), name, name));
  ASSERT_EQ(container_->GetDesktopCount(), 2);
  SendClearAllDesktops();  // nobody listens yet
  EXPECT_EQ(container_->GetDesktopCount(), 2);
  InstallClearAllDesktops(true);
  // No Idle call follows: unlike SafeCloseTab, this request empties the container without waiting
  // for idle time.
  SendClearAllDesktops();
  // Switched off before the check, so that the handler is no longer installed when TearDown closes
  // the desktops.
  InstallClearAllDesktops(false);
  EXPECT_EQ(container_->GetDesktopCount(), 0);
}

TEST_F(DesktopsTest, ADoubleClickBesideTheTabsOpensANewDesktop) {
  PlaceOnNewDesktop(NewPlainForm(main_.get(), "A", "Первый"));
  // Both double clicks share the tab's middle height and differ only in x: 10 pixels inside the
  // left edge is on the tab, 80 past the right edge is on the empty strip. One reading of the
  // rectangle serves both, since the first double click changes nothing.
  const TRect tab = pages_->TabRect(0);
  DoubleClickAt(pages_->Widget(), QPoint(tab.Left + 10, (tab.Top + tab.Bottom) / 2));
  EXPECT_EQ(container_->GetDesktopCount(), 1);  // on a tab: nothing
  DoubleClickAt(pages_->Widget(), QPoint(tab.Right + 80, (tab.Top + tab.Bottom) / 2));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Первый", "(Без имени)"}));
  EXPECT_EQ(pages_->ActivePageIndex(), 1);
}

TEST_F(DesktopsTest, ClearingInsideACommandIsRefusedButNotFromAnIdleAction) {
  PlaceOnNewDesktop(NewPlainForm(main_.get(), "A", "A"));
  TDesktop* desk = container_->GetActiveDesktop();
  std::string refused;
  // The exception is caught inside the step and its text carried out in refused; a string still
  // empty afterwards means that SafeClear did not refuse.
  InsideLoop([&] {
    try {
      desk->SafeClear();
    } catch (const EClearDesktopException& e) {
      refused = e.what();
    }
  });
  EXPECT_EQ(refused, "Вызывать очистку рабочего стола напрямую запрещено!");
  InsideLoop([&] { EXPECT_THROW(desk->Clear(), EClearDesktopException); });
  // Both refusals come before anything is removed, so the window is still there.
  EXPECT_EQ(desk->GetWindowCount(), 1);

  // The loop is as deep as in the refused calls above. What differs is the caller: here the idle
  // action closes the desktop, and that is allowed.
  InsideLoop([&] {
    SafeCloseTab(desk);
    Idle();  // the deferred step runs here, inside the loop
  });
  EXPECT_EQ(container_->GetDesktopCount(), 0);
  // The old pointer names the desktop just closed, so it is replaced before the next use.
  desk = container_->NewDesktop();
  desk->Clear();  // an empty desktop may be cleared anywhere
  InsideLoop([&] { desk->Clear(); });
}

TEST_F(DesktopsTest, DesktopFileRoundTripRestoresWindowsAndFocus) {
  PlaceOnNewDesktop(NewPlainForm(main_.get(), "Guests", "Гости"), "Приём");
  PlaceOnCurrentDesktop(NewPlainForm(main_.get(), "Rooms", "Номера"));
  auto* desk = static_cast<TDockingDesktop*>(container_->GetActiveDesktop());
  // Control 0 is the window's edit, and focusing it makes the second window current. A load that
  // merely picked the first window would therefore fail the check further down.
  static_cast<TWinControl*>(desk->GetWindows()[1]->Controls(0))->SetFocus();
  ASSERT_EQ(desk->GetCurrentWindow(), desk->GetWindows()[1]);

  TMemoryStream file;
  desk->SaveToFileStream(&file);
  file.SetPosition(0);
  // Copied out of the stream because the same bytes are loaded twice below, each time through a
  // new stream.
  const std::string text(file.Memory(), size_t(file.Size()));
  // What is written is factories and not forms: one for the desktop, with those of its windows,
  // which make the forms again on loading.
  EXPECT_NE(text.find("name=\"Workspace\" class=\"TDesktopFactory\""), std::string::npos);
  EXPECT_NE(text.find("class=\"TPlainFormFactory\""), std::string::npos);

  desk->Free();  // the windows' names are free again
  // The stream has to outlive the call it is passed to when the load is deferred, as the second
  // load below is, so it is no local object.
  auto* copy = new TMemoryStream;
  copy->WriteBuffer(text.data(), int32_t(text.size()));
  copy->SetPosition(0);
  // True asks for a new desktop, and the load happens within the call. The data comes from the
  // stream, so the path is merely remembered as the file name and need not exist.
  LoadDesktopFromFileStream(nullptr, copy, true, "", "/srv/desks/приём.wds");
  TDesktop* loaded = container_->GetActiveDesktop();
  ASSERT_EQ(container_->GetDesktopCount(), 1);
  EXPECT_EQ(loaded->Title(), "Гости");  // its window's caption, not the file's name
  EXPECT_EQ(loaded->FileName(), "/srv/desks/приём.wds");
  ASSERT_EQ(loaded->GetWindowCount(), 2);
  EXPECT_EQ(loaded->GetWindows()[0]->Caption(), "Гости");
  EXPECT_EQ(loaded->GetCurrentWindow(), loaded->GetWindows()[1]);  // focus back
  // The current window is index 1 of two, so the next one wraps to 0, and the step back from 0
  // wraps to 1.
  loaded->SelectNextWindow();
  EXPECT_EQ(loaded->GetCurrentWindow(), loaded->GetWindows()[0]);  // after the last, the first
  loaded->SelectPrevWindow();
  EXPECT_EQ(loaded->GetCurrentWindow(), loaded->GetWindows()[1]);

  // Loading into the current desktop waits for idle time and replaces.
  auto* again = new TMemoryStream;
  again->WriteBuffer(text.data(), int32_t(text.size()));
  again->SetPosition(0);
  // False means the current desktop, whose old title stands until idle time. The title given here
  // then wins over the window's caption.
  LoadDesktopFromFileStream(nullptr, again, false, "Снова", "");
  EXPECT_EQ(loaded->Title(), "Гости");
  Idle();
  EXPECT_EQ(container_->GetDesktopCount(), 1);
  EXPECT_EQ(loaded->Title(), "Снова");
  // Still 2 and not 4: the old windows are gone before the loaded ones take their places.
  EXPECT_EQ(loaded->GetWindowCount(), 2);
}

// The dialogs answer with the file the test names.
std::string gChosen;
// One entry for each dialog asked for: extension, filter, then the word save or open.
std::vector<std::string> gDialogs;
bool ChooseFile(TOpenSaveDialog& Dialog) {
  // Takes the place of the real dialog through OpenSaveDialogProc. An empty gChosen acts as
  // Cancel, because the result is then false.
  gDialogs.push_back(Dialog.DefaultExt + " " + Dialog.Filter + (Dialog.Save ? " save" : " open"));
  Dialog.FileName = gChosen;
  return !gChosen.empty();
}

TEST_F(DesktopsTest, SavedAndLoadedWithTheDialogsAndABadFileKeepsTheWindows) {
  TempDir dir;
  gChosen = dir / "desk.wds";
  gDialogs.clear();
  // The hook is shared by the whole program, so the previous one is kept here and put back at the
  // end.
  const TOpenSaveDialogProc saved = OpenSaveDialogProc;
  OpenSaveDialogProc = &ChooseFile;
  PlaceOnNewDesktop(NewPlainForm(main_.get(), "Guests", "Гости"));
  TDesktop* desk = container_->GetActiveDesktop();
  ASSERT_TRUE(SaveDesktopToFileWithDialog());
  EXPECT_EQ(desk->FileName(), gChosen);
  // Saving renames the desktop after the file, whereas loading the same file below titles it by
  // its window's caption.
  EXPECT_EQ(desk->Title(), "desk.wds");
  desk->Free();
  ASSERT_TRUE(LoadDesktopFromFileWithDialog(nullptr, true));
  EXPECT_EQ(Titles(), std::vector<std::string>{"Гости"});
  EXPECT_EQ(container_->GetActiveDesktop()->GetWindows()[0]->Caption(), "Гости");
  EXPECT_EQ(gDialogs, (std::vector<std::string>{".wds Сохранённый рабочий стол|*.wds save",
                                                ".wds Сохранённый рабочий стол|*.wds open"}));

  // A damaged file is refused before the desktop loses a window.
  TMemoryStream bad;
  // The XML is well formed; it is the content that cannot be loaded, so the error comes from
  // making the objects and not from parsing.
  Print(&bad, "<DeskTop><Container is=\"serialized object\" class=\"TStrange\"/></DeskTop>");
  bad.SetPosition(0);
  TDesktop* current = container_->GetActiveDesktop();
  EXPECT_THROW(current->LoadFromFileStream(nullptr, &bad), EObjectXML);
  EXPECT_EQ(current->GetWindowCount(), 1);

  gChosen.clear();  // cancelled
  EXPECT_FALSE(LoadDesktopFromFileWithDialog(nullptr, true));
  EXPECT_FALSE(SaveDesktopToFileWithDialog());
  OpenSaveDialogProc = saved;
}

TEST_F(DesktopsTest, WindowFactoriesAreScaledFromTheSavedSite) {
  TDockSite site(main_.get());
  site.SetParent(main_.get());
  site.SetBounds(0, 0, 500, 400);
  // Declared after its site and so destroyed before it.
  TDockingDesktop desk(&site);
  // The site is 500 by 400. A desktop saved at 1000 by 800 gives 500/1000 = 0.5 and 400/800 = 0.5;
  // a saved size of 0 has no ratio, and the scale stays 1.0.
  for (auto [w, h, sx, sy] : {std::tuple{1000, 800, 0.5, 0.5}, std::tuple{0, 0, 1.0, 1.0}}) {
    TPlainFormFactory::Scales().clear();
    TDesktopFactory stored;
    // Owns the two factories made below, which go with it at the end of each pass.
    stored.SetWidth(w);
    stored.SetHeight(h);
    (new TPlainFormFactory(&stored))->SetName("One");
    (new TPlainFormFactory(&stored))->SetName("Two");
    desk.LoadFromFactory(nullptr, &stored, true);
    // One entry per window, both equal: the scale comes from the whole site and not from the space
    // left after the first window is docked.
    EXPECT_EQ(TPlainFormFactory::Scales(),
              (std::vector<std::pair<double, double>>{{sx, sy}, {sx, sy}}));
    // Empties the desktop for the next pass. No event loop is running here, so the guard against
    // clearing does not object.
    desk.Clear();
  }
}

TEST_F(DesktopsTest, UnsavableAndEmptyDesktopsAreNotSaved) {
  TDesktop* desk = container_->NewDesktop();
  std::vector<std::string> shown;
  static std::vector<std::string>* gShown;
  // A static can be used in a lambda without a capture, so the hook below stays stateless and
  // still reaches this run's list.
  gShown = &shown;
  const TMessageBoxWindowProc saved = MessageBoxWindowProc;
  MessageBoxWindowProc = [](const std::string& text, int, int) {
    gShown->push_back(text);
    return kMbResultOk;
  };
  TMemoryStream out;
  // The user is told by the message box, and EAbort then only ends the operation.
  EXPECT_THROW(desk->SaveToStream(&out), EAbort);
  EXPECT_EQ(shown, std::vector<std::string>{"Сохранять нечего."});
  // This form has no handler for kEvCreateWindowFactory, so nobody answers the request for its
  // factory. The error names the window by its caption.
  desk->Add(NewUnsavableForm(main_.get(), "Черновик"));
  try {
    desk->SaveToStream(&out);
    ADD_FAILURE();
  } catch (const ECantCreateFactory& e) {
    EXPECT_STREQ(e.what(),
                 "Операция не может быть выполнена, поскольку рабочий стол содержит\r\nне "
                 "сохраняемые элементы: \"Черновик\".");
  }
  // Neither refused save wrote a byte: the windows are asked for their factories before output
  // starts.
  EXPECT_EQ(out.Size(), 0);
  MessageBoxWindowProc = saved;
}

TEST_F(DesktopsTest, TwoDesktopsWithDockedWindowsAndTheStatusLineRender) {
  auto* bar = new TStatusBar(main_.get());
  bar->SetName("MainStatusBar");
  bar->SetBounds(0, 398, 640, 22);
  bar->SetParent(main_.get());
  bar->SetAlign(alBottom);
  DBStationName = "СТОЙКА-1";
  // Gets the main form and not the bar, so the named bar and the station name are set up before it
  // is made.
  new TMainFormStatusBar(main_.get());
  PlaceOnNewDesktop(NewPlainForm(main_.get(), "Rooms", "Номера"), "Размещение");
  PlaceOnNewDesktop(NewPlainForm(main_.get(), "Guests", "Гости"), "Приём");
  PlaceOnCurrentDesktop(NewPlainForm(main_.get(), "Bills", "Счета"));
  QApplication::processEvents();
  QImage shot = main_->Widget()->grab().toImage();
  TempDir dir;
  ASSERT_TRUE(shot.save(QString::fromStdString(dir / "desktops.png")));
  // Two tabs above, two docked windows with their title bars, the panels
  // below: the picture is not blank in any of the three bands.
  auto inked = [&](int top, int bottom) {
    // The pixel at the band's top left counts as background, and one sampled pixel of another
    // colour is enough; a band in one flat colour gives false.
    const QRgb first = shot.pixel(5, top);
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < shot.width(); x += 3)
        if (shot.pixel(x, y) != first) return true;
    return false;
  };
  EXPECT_TRUE(inked(0, 30));
  EXPECT_TRUE(inked(40, 380));
  EXPECT_TRUE(inked(398, 420));
  EXPECT_EQ(container_->GetActiveDesktop()->GetWindowCount(), 2);
}

// The edit of a plain window (NewPlainForm).
QWidget* EditOf(TCustomForm* Window) {
  // The edit is the one control NewPlainForm puts on the form, so index 0 is valid only until that
  // edit is freed.
  return static_cast<TWinControl*>(Window->Controls(0))->Widget();
}

TEST_F(DesktopsTest, EachTabGivesTheFocusBackToTheControlThatHadItLast) {
  TForm* guests = NewPlainForm(main_.get(), "Guests", "Гости");
  TForm* bills = NewPlainForm(main_.get(), "Bills", "Счета");
  PlaceOnNewDesktop(guests, "Приём");
  PlaceOnCurrentDesktop(bills);
  TForm* rooms = NewPlainForm(main_.get(), "Rooms", "Номера");
  PlaceOnNewDesktop(rooms, "Размещение");
  // A control of the main window beside the tabs.
  pages_->SetAlign(alNone);
  // With the alignment off, the page control can start at y = 30 and leave the strip above it to
  // the search edit, which is 24 high.
  pages_->SetBounds(0, 30, 640, 390);
  auto* search = new TEdit(main_.get());
  search->SetParent(main_.get());
  search->SetBounds(0, 0, 200, 24);
  QApplication::processEvents();
  TDesktop* reception = container_->GetDesktops(0);
  TDesktop* placing = container_->GetDesktops(1);

  container_->SetActiveDesktop(reception);
  EditOf(bills)->setFocus();  // the second window of the tab, not its first
  container_->SetActiveDesktop(placing);
  EditOf(rooms)->setFocus();
  container_->SetActiveDesktop(reception);
  EXPECT_EQ(QApplication::focusWidget(), EditOf(bills));
  container_->NextDesktop();
  EXPECT_EQ(QApplication::focusWidget(), EditOf(rooms));

  // From a control outside the tabs, the next tab's own control gets the
  // focus.
  search->SetFocus();
  container_->SetActiveDesktop(reception);
  EXPECT_EQ(QApplication::focusWidget(), EditOf(bills));

  // A remembered control that is gone: the page control takes the focus
  // (its tab bar), no control of a tab.
  container_->SetActiveDesktop(placing);
  // Freed while its tab is in the background, so the control that tab remembers no longer exists
  // when the tab comes back.
  bills->Controls(0)->Free();
  search->SetFocus();
  container_->SetActiveDesktop(reception);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(focus == pages_->Widget() || pages_->Widget()->isAncestorOf(focus));
  // The check above would also accept a control on one of the sheets, as they lie inside the page
  // control; this loop rules that out.
  for (TDesktop* desktop : {reception, placing})
    EXPECT_FALSE(static_cast<TTabDesktop*>(desktop)->Sheet()->Widget()->isAncestorOf(focus));
}

}  // namespace
