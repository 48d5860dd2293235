/*
 * Saves a desktop to a file in a temporary folder, closes it and opens it again, first by a direct
 * call and then through loaders that wait for an idle pass. The fixture answers two application
 * events, one with the desktop container and one with the storage folder, so the loading code can
 * be given a bare file name. Each test frees the desktop it saved before loading, so the counts
 * that follow start from zero. `LoadNewDesktopFromFile` acts at once, while a `TIdleDesktopLoader`
 * does nothing until the idle manager runs.
 */
#include "guestdomain/forms/desktop_file.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "core/sys/identity.h"
#include "guestdomain/forms/idle_desktop_loader.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/comctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/shell/desktop_test_factory.h"
#include "uiframework/forms/controls/spage_control.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/input/idle_vcl.h"

namespace {

class DesktopFileTest : public WidgetsTest {
 protected:
  void SetUp() override {
    main_ = MakeOwned<TForm>();
    main_->SetBounds(0, 0, 640, 420);
    auto* pages = new TSPageControl(main_.get());
    pages->SetParent(main_.get());
    pages->SetAlign(alClient);
    container_ = MakeOwned<TMultiTabbedDesktopsContainer>(pages);
    InstallAppEventHandler(kEvGetDesktopsContainer, Container());
    InstallAppEventHandler(kEvGetStorageDir, Storage());
    main_->Show();
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvGetStorageDir, Storage());
    RemoveAppEventHandler(kEvGetDesktopsContainer, Container());
    // The container was built on a page control that `main_` owns, so it goes first; the other
    // order would leave it with a destroyed control.
    container_.reset();
    main_.reset();
  }
  TComEventHandler Container() {
    return TComEventHandler::Bind<&DesktopFileTest::hnd_Container>(this);
  }
  TComEventHandler Storage() { return TComEventHandler::Bind<&DesktopFileTest::hnd_Storage>(this); }
  // Lends a raw pointer through the event data; `container_` keeps the ownership.
  void hnd_Container(TComEvent& e) {
    *static_cast<TDesktopsContainer**>(e.Data) = container_.get();
    e.Handled = true;
  }
  void hnd_Storage(TComEvent& e) {
    auto* data = static_cast<TEvent_GetStorageDir*>(e.Data);
    // Logs the kind of each request with a semicolon, so a test can check both kind and number:
    // "WDS;" is exactly one request, two would read "WDS;WDS;".
    kinds_ += data->Kind + ";";
    data->Dir = dir_.path();
    e.Handled = true;
  }

  TempDir dir_;
  std::string kinds_;
  Owned<TForm> main_;
  Owned<TMultiTabbedDesktopsContainer> container_;
};

TEST_F(DesktopFileTest, OpensASavedDesktopOfTheStorageFolderOnANewDesktop) {
  PlaceOnNewDesktop(NewPlainForm(main_.get(), "Guests", "Гости"), "Приём");
  auto* desk = static_cast<TDockingDesktop*>(container_->GetActiveDesktop());
  {
    // The inner block closes the stream, so the file is complete and released before it's opened
    // for loading.
    TFileStream file(dir_ / "приём.wds", fmCreate);
    desk->SaveToFileStream(&file);
  }
  desk->Free();
  TDesktop* loaded = LoadNewDesktopFromFile(nullptr, "приём.wds", "Заезд");
  EXPECT_EQ(kinds_, "WDS;");
  // The caller's title replaces "Приём", under which the desktop was saved.
  EXPECT_EQ(loaded->Title(), "Заезд");
  EXPECT_EQ(loaded->FileName(), dir_ / "приём.wds");
  ASSERT_EQ(loaded->GetWindowCount(), 1);
  EXPECT_EQ(loaded->GetWindows()[0]->Caption(), "Гости");
  // A missing file throws, and the count below is still 1: the failed load leaves no empty desktop
  // behind.
  EXPECT_THROW(LoadNewDesktopFromFile(nullptr, "нет.wds", ""), EFOpenError);
  EXPECT_EQ(container_->GetDesktopCount(), 1);
}

TEST_F(DesktopFileTest, TheSameDesktopFileLoadedAtIdleTwiceLeavesOneDesktop) {
  // Unnamed: the windows of two desktops of one file live side by side.
  PlaceOnNewDesktop(NewPlainForm(main_.get(), "", "Гости"), "Приём");
  {
    TFileStream file(dir_ / "приём.wds", fmCreate);
    container_->GetActiveDesktop()->SaveToFileStream(&file);
  }
  container_->GetActiveDesktop()->Free();

  new TIdleDesktopLoader(nullptr, "приём.wds", "Заезд");
  EXPECT_EQ(container_->GetDesktopCount(), 0) << "nothing before the idle pass";
  GetIdleManager(nullptr)->Perform();
  ASSERT_EQ(container_->GetDesktopCount(), 1);

  ShownMessages boxes;
  // The loader can still be set up after construction, because it does its work in the idle pass.
  // `Message` and `ClosePrevious` must be set before `Perform`.
  auto* again = new TIdleDesktopLoader(nullptr, "приём.wds", "Снова");
  again->Message = "Проверьте регистрации.";
  GetIdleManager(nullptr)->Perform();
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Проверьте регистрации."});
  ASSERT_EQ(container_->GetDesktopCount(), 1) << "the earlier desktop of the file is closed";
  EXPECT_EQ(container_->GetDesktops(0)->Title(), "Снова");

  auto* keep = new TIdleDesktopLoader(nullptr, "приём.wds", "Ещё");
  // With closing switched off, the desktop titled "Снова" stays and the count goes from 1 to 2;
  // the loader before this one, left at its default, kept it at 1.
  keep->ClosePrevious = false;
  GetIdleManager(nullptr)->Perform();
  EXPECT_EQ(container_->GetDesktopCount(), 2);
  // An idle pass with no new loader: a loader that stayed registered would load again or close a
  // desktop here.
  GetIdleManager(nullptr)->Perform();
  EXPECT_EQ(container_->GetDesktopCount(), 2) << "each loader loads once";
}

// The windows of a desktop file keep their stored names: the desktop the
// file opened before goes before the file opens again, so the names never
// meet.
TEST_F(DesktopFileTest, TheSameDesktopFileOfNamedWindowsOpensAgainInPlaceOfTheFirst) {
  PlaceOnNewDesktop(NewPlainForm(main_.get(), "Guests", "Гости"), "Приём");
  {
    TFileStream file(dir_ / "приём.wds", fmCreate);
    container_->GetActiveDesktop()->SaveToFileStream(&file);
  }
  container_->GetActiveDesktop()->Free();
  ShownMessages boxes;
  // The first round loads with no desktop open, the second while the first round's desktop of the
  // same file still holds a window named "Guests". The second is where two equal names could
  // clash.
  for (const char* title : {"Заезд", "Снова"}) {
    new TIdleDesktopLoader(nullptr, "приём.wds", title);
    GetIdleManager(nullptr)->Perform();
    ASSERT_EQ(container_->GetDesktopCount(), 1) << title;
    EXPECT_EQ(container_->GetDesktops(0)->Title(), title);
    ASSERT_EQ(container_->GetDesktops(0)->GetWindowCount(), 1) << title;
    // The name is the stored one, so the clash wasn't avoided by renaming the window.
    EXPECT_EQ(container_->GetDesktops(0)->GetWindows()[0]->Name(), "Guests");
  }
  // No loader here was given a message, so any box would be an unexpected report, such as a failed
  // load.
  EXPECT_EQ(boxes.texts, std::vector<std::string>{});
}

}  // namespace
