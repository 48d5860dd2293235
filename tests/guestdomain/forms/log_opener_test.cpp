#include "guestdomain/forms/log_opener.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextBlock>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "guestdomain/common/log_writer.h"
#include "guestdomain/export/export_run.h"
#include "guestdomain/import/answer_importer.h"
#include "platform/classes/stream.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/safe_free.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"
#include "uiframework/forms/controls/spage_control.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/forms/shell/library_defaults.h"
#include "uiframework/forms/text/standard_viewer.h"
#include "uiframework/input/idle_vcl.h"

namespace {

class LogOpenerTest : public WidgetsTest {
 protected:
  void SetUp() override {
    InstallFormDefaults(true);
    main_ = MakeOwned<TForm>();
    main_->SetBounds(0, 0, 720, 420);
    auto* pages = new TSPageControl(main_.get());
    pages->SetParent(main_.get());
    pages->SetAlign(alClient);
    container_ = MakeOwned<TMultiTabbedDesktopsContainer>(pages);
    InstallAppEventHandler(kEvGetDesktopsContainer, Container());
    main_->Show();
  }
  void TearDown() override {
    InstallLogOpener(false);
    RemoveAppEventHandler(kEvGetDesktopsContainer, Container());
    container_.reset();
    main_.reset();
    InstallFormDefaults(false);
  }
  TComEventHandler Container() {
    return TComEventHandler::Bind<&LogOpenerTest::hnd_Container>(this);
  }
  void hnd_Container(TComEvent& e) {
    *static_cast<TDesktopsContainer**>(e.Data) = container_.get();
    e.Handled = true;
  }
  // The viewers of all desktops.
  std::vector<TForm_ATViewer*> Viewers() {
    std::vector<TForm_ATViewer*> found;
    for (int i = 0; i < container_->GetDesktopCount(); ++i)
      for (TCustomForm* window : container_->GetDesktops(i)->GetWindows())
        if (auto* viewer = As<TForm_ATViewer>(window)) found.push_back(viewer);
    return found;
  }
  void Idle() {
    GetIdleManager(nullptr)->Perform();
    FreePendingAtTopLevel();
  }

  TempDir dir_;
  Owned<TForm> main_;
  Owned<TMultiTabbedDesktopsContainer> container_;
};

void Append(const std::string& File, const std::string& Header, const std::string& Item) {
  TLogWriter log(File);
  log.Open();
  log.WriteHeader(Header);
  log.WriteItem(Item);
  log.Close();
}

TEST_F(LogOpenerTest, AtIdleTheLogShowsFromWhereTheRunBeganInPlaceOfItsEarlierViewer) {
  const std::string log = dir_ / "IMP_TER.TXT";
  Append(log, "Импорт ответов", "Принято файлов: 3");
  // An earlier run's viewer of the same protocol, and a window of another file.
  auto* earlier = new TForm_ATViewer(nullptr);
  ASSERT_TRUE(earlier->OpenFileAt(log, 0));
  PlaceOnNewDesktop(earlier, "Протокол");
  const std::string other = dir_ / "other.txt";
  Append(other, "Другой", "файл");
  auto* kept = new TForm_ATViewer(nullptr);
  ASSERT_TRUE(kept->OpenFileAt(other, 0));
  PlaceOnNewDesktop(kept, "Другой");

  const int64_t position = CalcEndFile(log);
  Append(log, "Импорт ответов", "Ошибка чтения принимаемого файла answer_17.xml");
  InstallLogOpener(true);
  ASSERT_NE(global_OpenImportLogOnPosition, nullptr);
  ASSERT_TRUE(global_OpenExportLogOnPosition);
  global_OpenImportLogOnPosition(log, position);
  EXPECT_EQ(Viewers().size(), 2u) << "nothing before the idle pass";
  Idle();

  const std::vector<TForm_ATViewer*> viewers = Viewers();
  ASSERT_EQ(viewers.size(), 2u) << "the earlier viewer of the protocol is closed";
  EXPECT_EQ(viewers[0], kept);
  TForm_ATViewer* shown = viewers[1];
  EXPECT_EQ(shown->Caption(), log);
  EXPECT_EQ(shown->DragKind(), dkDock);
  EXPECT_EQ(container_->GetActiveDesktop()->GetWindows()[0], shown);
  QPlainTextEdit* text = shown->Viewer()->Viewer();
  // The protocol's first run wrote two lines; the cursor starts the third.
  EXPECT_EQ(text->textCursor().blockNumber(), 2);
  EXPECT_EQ(text->textCursor().positionInBlock(), 0);
  EXPECT_EQ(FromQString(text->textCursor().block().text().trimmed()), "Импорт ответов");
  WindowShot(main_.get(), "log_opener.png");
  Idle();
  EXPECT_EQ(Viewers().size(), 2u) << "an opener runs once";
}

TEST_F(LogOpenerTest, ALogThatCannotBeReadRaisesAndLeavesNoViewer) {
  InstallLogOpener(true);
  global_OpenExportLogOnPosition(dir_ / "EXP_TER.TXT", 0);
  EXPECT_THROW(Idle(), EFOpenError);
  FreePendingAtTopLevel();
  EXPECT_TRUE(Viewers().empty());
  Idle();  // the failed opener is gone
  InstallLogOpener(false);
  EXPECT_EQ(global_OpenImportLogOnPosition, nullptr);
  EXPECT_FALSE(global_OpenExportLogOnPosition);
}

}  // namespace
