#include "dbui/forms/time_checks_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

#include "core/bus/bus.h"
#include "dbui/periodic/time_zone_check.h"
#include "platform/widgets/qt_text.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/picture_ink.h"
#include "tests/support/temp_dir.h"
#include "tests/support/visual_idle.h"
#include "uiframework/input/idle_vcl.h"

namespace {

class TimeChecksUI : public WidgetsTest {};

TEST_F(TimeChecksUI, TheTimeZoneDialogDrawsItsTextsAndButtons) {
  std::unique_ptr<QMessageBox> box = CreateTimeZoneDialog();
  EXPECT_EQ(FromQString(box->text()), "Обнаружено изменение часового пояса");
  EXPECT_NE(FromQString(box->informativeText()).find("Напомнить через 5 минут"), std::string::npos);
  ASSERT_EQ(box->buttons().size(), 2);
  EXPECT_EQ(FromQString(box->defaultButton()->text()), "Закрыть программу");

  box->show();
  QCoreApplication::processEvents();
  QImage image = box->grab().toImage();
  TempDir dir;
  ASSERT_TRUE(image.save(QString::fromStdString(dir / "time_zone_dialog.png")));
  if (const char* keep = getenv("KALO_KEEP_PNG")) image.save(QString::fromUtf8(keep));
  for (QAbstractButton* b : box->buttons()) {
    EXPECT_TRUE(Inked(image, QRect(b->mapTo(box.get(), QPoint(0, 0)), b->size())));
  }
}

TEST_F(TimeChecksUI, TheButtonChosenIsTheAnswer) {
  SetupTimeChecksUI(true);
  for (int wanted : {kTimeZoneClose, kTimeZoneLater}) {
    QTimer::singleShot(0, [wanted] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      for (QAbstractButton* b : box->buttons()) {
        if (b->property("kaloButton").toInt() == wanted) b->click();
      }
    });
    EXPECT_EQ(ShowTimeZoneDialog(), wanted);
  }
  SetupTimeChecksUI(false);
}

// The checks run from the application's start to its end.
TEST_F(TimeChecksUI, TheChecksStartWhenTheApplicationRuns) {
  // Counted on a root of its own: windows of earlier tests may have left
  // clients on the application's.
  FreeApplicationIdleControllers();
  TIdleManager* idle = GetIdleManager(nullptr);
  const int before = idle->ClientCount();
  SendEvent(GetAppEventList(), kEvAppRunning, nullptr);
  EXPECT_EQ(idle->ClientCount(), before) << "not wired";
  SetupTimeChecksUI(true);
  SendEvent(GetAppEventList(), kEvAppRunning, nullptr);
  SetupTimeChecksUI(false);
  EXPECT_EQ(idle->ClientCount(), before + 3)
      << "the maintenance watch, the synchroniser and the lock checker";
  StopWidgets();
  StartWidgets();
  EXPECT_EQ(GetIdleManager(nullptr)->ClientCount(), before) << "gone with the application";
}

}  // namespace
