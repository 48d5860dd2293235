// The browser's copy commands on a framework grid: the clipboard text read
// from the grid's visible columns and the ruled table in the print preview.
#include "uiframework/forms/grids/grid_copy.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/bus/bus.h"
#include "platform/os/clipboard.h"
#include "tests/support/window_shot.h"
#include "tests/uiframework/forms/grids/grid_fixture.h"
#include "uiframework/forms/browser/browser_services.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/preview/preview_doc_form.h"
#include "uiframework/forms/preview/preview_window.h"

namespace {

class GridCopyTest : public GridTest {
 protected:
  static void SetUpTestSuite() {
    GridTest::SetUpTestSuite();
    TarqCommon_Registration(true);
  }
};

TEST_F(GridCopyTest, TheClipboardCommandCopiesTheVisibleColumns) {
  MakeGrid(3);
  form_->SetCaption("Гости");
  grid_->Columns()->Items(3)->SetVisible(false);
  ds_->MoveBy(1);
  InstallGridCopy(true);
  TEvent_GridCopy data{grid_, false, _SCopyingToClipboard};
  SendEvent(GetAppEventList(), kEvGridCopy, &data);
  InstallGridCopy(false);
  std::string clip;
  ASSERT_TRUE(os::CurrentClipboard()->Get(os::kClipboardText, &clip));
  EXPECT_EQ(clip, std::string("\tГости\r\nName\tNum\tCnt\r\nГость 1\t1\t1\r\nГость 2\t2\t2\r\n"
                              "Гость 3\t3\t3\r\n") +
                      '\0');
  EXPECT_EQ(ds_->RecNo(), 2);
}

TEST_F(GridCopyTest, ThePrinterCopyShowsTheRuledTableInThePreview) {
  MakeGrid(12, 400);
  ds_->Last();
  TPreviewWindow* window = CopyToPrinter(grid_, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ds_->RecNo(), 12);
  window->SetBounds(0, 0, 700, 800);
  QCoreApplication::processEvents();
  WindowShot(window, "grid_copy_print_preview.png");
  window->Free();
}

}  // namespace
