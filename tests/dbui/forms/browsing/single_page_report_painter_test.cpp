// A report shown as its first page cut to the text: the size of the cut,
// the page sizes put back after the preparation, and the picture dropped
// when the control hides.
#include "dbui/forms/browsing/single_page_report_painter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "platform/widgets/forms.h"
#include "platform/widgets/reportpack/frx_bands.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "tests/platform/widgets/reportpack/report_fixture.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class SinglePageReportPainter : public WidgetsTest {};

TEST_F(SinglePageReportPainter, ThePictureIsCutToItsTextWithAMargin) {
  // Text from (40, 60) to (500, 300), and a frame beyond it that does not
  // count.
  QFont font("DejaVu Sans");
  font.setPixelSize(20);
  // Where each text's bounds lie when it is drawn at the origin.
  auto alone = [&](const QString& text) {
    QPicture picture;
    QPainter painter(&picture);
    painter.setFont(font);
    painter.drawText(QPointF(0, 0), text);
    painter.end();
    return PictureTextBounds(picture);
  };
  const QString first = "Иванов", last = "Пётр";
  const QRectF firstAlone = alone(first), lastAlone = alone(last);
  ASSERT_FALSE(firstAlone.isEmpty());
  auto draw = [&](QPainter& painter) {
    painter.setFont(font);
    painter.drawRect(5, 5, 700, 700);
    painter.drawText(QPointF(40, 60) - firstAlone.topLeft(), first);
    painter.drawText(QPointF(500, 300) - lastAlone.bottomRight(), last);
  };
  QPicture page;
  {
    QPainter painter(&page);
    draw(painter);
  }
  const QRectF text = PictureTextBounds(page);
  EXPECT_NEAR(text.left(), 40, 0.01);
  EXPECT_NEAR(text.top(), 60, 0.01);
  EXPECT_NEAR(text.right(), 500, 0.01);
  EXPECT_NEAR(text.bottom(), 300, 0.01);

  Owned<TForm> form = MakeOwned<TForm>();
  auto* painter = new tSinglePageReportPainter(form.get());
  painter->SetParent(form.get());
  painter->SetPage(draw);
  EXPECT_EQ(painter->Width(), 480);
  EXPECT_EQ(painter->Height(), 260);
  // The text's corner lands at the margin.
  const QRectF shifted = PictureTextBounds(painter->Picture());
  EXPECT_NEAR(shifted.left(), 10, 0.01);
  EXPECT_NEAR(shifted.top(), 10, 0.01);

  painter->SetPage([](QPainter& p) { p.drawRect(0, 0, 50, 50); });
  EXPECT_TRUE(painter->Picture().isNull()) << "a page without text shows nothing";
}

TEST_F(SinglePageReportPainter, AReportIsPreparedOnTheLargestPageAndItsPaperRestored) {
  auto report = MakeOwned<TfrxReport>();
  report->SetName("Report");
  auto* page = Add<TfrxReportPage>(report.get(), "Page1", 0, 0);
  auto* title = Add<TfrxReportTitle>(page, "ReportTitle1", 0, 60);
  AddMemo(title, "Caption", "Фамилия", 1, 100)->Font()->SetColor(clBlue);
  AddMemo(title, "Value", "Иванов Пётр Сергеевич", 101, 300)->Font()->SetStyle(fsBold);
  page->SetPrintOnPreviousPage(false);

  Owned<TForm> form = MakeOwned<TForm>();
  form->SetBounds(0, 0, 480, 120);
  auto* painter = new tSinglePageReportPainter(form.get());
  painter->SetParent(form.get());
  painter->SetReport(report.get());
  painter->Render();
  EXPECT_FALSE(painter->Busy());
  EXPECT_EQ(page->PaperWidth(), 210);
  EXPECT_EQ(page->PaperHeight(), 297);
  EXPECT_FALSE(page->PrintOnPreviousPage());
  ASSERT_FALSE(painter->Picture().isNull());
  // One line of text from the first memo to the end of the second's text:
  // far narrower than the page, and only as high as the line.
  EXPECT_GT(painter->Width(), 120);
  EXPECT_LT(painter->Width(), 450);
  EXPECT_LT(painter->Height(), 50);

  form->Show();
  QCoreApplication::processEvents();
  TempDir dir;
  const QImage image = form->Widget()->grab().toImage();
  EXPECT_TRUE(image.save(QString::fromStdString(dir / "single_page_report.png")));
  if (const char* keep = std::getenv("KALO_KEEP_PNG_DIR"))
    image.save(QString::fromStdString(std::string(keep) + "/single_page_report.png"));

  painter->SetVisible(false);
  EXPECT_TRUE(painter->Picture().isNull()) << "hidden, the picture goes";
}

}  // namespace
