// The pop-up menu of export targets (drawn off screen to a PNG): captions
// in order, one set apart between separators, the clicked index answered.
#include "uiframework/forms/reports/export_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class ExportMenuTest : public WidgetsTest {};

TEST_F(ExportMenuTest, TheClickedTargetIsAnswered) {
  TempDir dir;
  static std::string png;
  static QStringList shown;
  png = dir.path() + "/export_menu.png";
  shown.clear();
  // Looks for the menu until it shows, then clicks its last item.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&poll] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* menu = qobject_cast<QMenu*>(w);
      if (menu == nullptr || !menu->isVisible()) continue;
      poll.stop();
      menu->grab().save(QString::fromStdString(png));
      for (QAction* a : menu->actions())
        shown << (a->isSeparator() ? QStringLiteral("--") : a->text());
      menu->setActiveAction(menu->actions().at(3));
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(menu, &enter);
    }
  });
  poll.start(10);
  EXPECT_EQ(PopupExportMenu({"&Файл", "Буфер обмена &Windows", "-Принтер"}), 2);
  EXPECT_EQ(shown, (QStringList{QString::fromUtf16(u"&Файл"),
                                QString::fromUtf16(u"Буфер обмена &Windows"), QStringLiteral("--"),
                                QString::fromUtf16(u"Принтер"), QStringLiteral("--")}));
  EXPECT_GT(QImage(QString::fromStdString(png)).width(), 0);
}

}  // namespace
