/*
 * Runs reports from a data set to prepared pages and checks the outcome as text, as positions and
 * as pixels. PrepareReport lays out the bands for each record, PreviewPages then gives the
 * prepared items, and Table flattens these into rows that are easy to compare. Printing,
 * RenderPreparedPage and the preview form are tested on pages prepared beforehand. Separate tests
 * cover expressions and formats, the limit on the number of pages, and the papers a printer
 * offers.
 */
#include "platform/widgets/reportpack/frx_engine.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <tuple>

#include "platform/widgets/qt_text.h"
#include "platform/widgets/reportpack/frx_expr.h"
#include "platform/widgets/reportpack/frx_preview.h"
#include "platform/widgets/reportpack/frx_printers.h"
#include "platform/widgets/reportpack/frx_render.h"
#include "tests/platform/widgets/reportpack/report_fixture.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/temp_dir.h"

namespace {

class FrxEngineTest : public WidgetsTest {};

using Row = std::tuple<int, std::string, std::string>;  // page, band, text

// Keeps the order of the items on each page and drops those that are not text. Pages count from 0
// in the report and from 1 in the rows.
std::vector<Row> Table(const TfrxPreviewPages& pages) {
  std::vector<Row> rows;
  for (int p = 0; p < pages.Count(); ++p) {
    for (const TfrxPreparedItem& item : pages.Page(p).Items) {
      if (item.Kind == pkText) rows.emplace_back(p + 1, item.BandName, item.Text);
    }
  }
  return rows;
}

// Turns 232.5 into "232,50", the form in which the reports print amounts. It relies on snprintf
// writing a decimal point, as it does in the C locale.
std::string Money(double v) {
  char buf[64];
  snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  s[s.find('.')] = ',';
  return s;
}

// The guest report with 40-pixel records and a running total in each.
Owned<TfrxReport> MakeTallGuestReport(TDataSet* data) {
  Owned<TfrxReport> report = MakeGuestReport(data);
  auto* master = report->FindObject("MasterData1");
  // Records this tall force a second page: 30 of them need 1200 pixels, more than the whole height
  // of an A4 sheet.
  master->SetHeight(40);
  // With flag 2 the sum runs on: each record shows the total of all records so far, and a new
  // group does not reset it.
  auto* running = AddMemo(master, "Running", "[SUM(<Guests.\"Amount\">,MasterData1,2)]", 200, 100);
  running->DisplayFormat()->SetKind(fkNumeric);
  running->DisplayFormat()->SetFormatStr("%2.2f");
  running->DisplayFormat()->SetDecimalSeparator(",");
  return report;
}

TEST_F(FrxEngineTest, GroupsRecordsSumsAndPageFootersGiveTheExpectedPages) {
  auto data = MakeGuests(30);
  Owned<TfrxReport> report = MakeTallGuestReport(data.get());
  ASSERT_TRUE(report->PrepareReport());
  ASSERT_EQ(report->PreviewPages()->Count(), 2);

  // A4 has 1122.5 pixels; 10 mm margins and the 20-pixel footer leave room
  // for the title, three groups and 22 records of 40 on the first page.
  std::vector<Row> expected{{1, "ReportTitle1", "Список гостей"}};
  // Builds the expected rows in print order: a header before a group's first record, a footer
  // after its tenth, the page footer after the last record that fits. Record 11 opens group (11 -
  // 1) / 10 + 1 = 2. The amounts are multiples of 0.5 and exact in a double, so adding them in
  // another order cannot change a digit.
  double running = 0;
  for (int id = 1; id <= 30; ++id) {
    int page = id <= 22 ? 1 : 2;
    if ((id - 1) % 10 == 0)
      expected.emplace_back(page, "GroupHeader1", "Группа " + std::to_string((id - 1) / 10 + 1));
    running += id * 1.5;
    expected.emplace_back(page, "MasterData1", std::to_string(id));
    expected.emplace_back(page, "MasterData1", Money(id * 1.5));
    expected.emplace_back(page, "MasterData1", Money(running));
    if (id % 10 == 0) {
      double sum = 0;
      for (int k = id - 9; k <= id; ++k) sum += k * 1.5;
      expected.emplace_back(page, "GroupFooter1", "Итого: " + Money(sum));
    }
    // The first footer already names the total of 2, which is settled only once the last page
    // exists.
    if (id == 22) expected.emplace_back(1, "PageFooter1", "Страница 1 из 2");
  }
  expected.emplace_back(2, "PageFooter1", "Страница 2 из 2");
  EXPECT_EQ(Table(*report->PreviewPages()), expected);

  // Items stand where their bands print them: the footer at the bottom
  // margin, records one under the other.
  const TfrxPreparedPage& first = report->PreviewPages()->Page(0);
  EXPECT_NEAR(first.Height, 1122.52, 0.01);
  const TfrxPreparedItem& footer = *std::find_if(
      first.Items.begin(), first.Items.end(), [](auto& i) { return i.BandName == "PageFooter1"; });
  // 1122.52 less 37.80 for the margin and 20 for the footer itself puts its top at 1064.72.
  EXPECT_NEAR(footer.Top, 1122.52 - MMToFrxPixels(10) - 20, 0.01);
  EXPECT_NEAR(footer.Left, MMToFrxPixels(10) + 400, 0.01);
}

TEST_F(FrxEngineTest, SubreportPrintsItsDetailDataInsideEachMasterRecord) {
  auto guests = MakeGuests(2);
  auto visits = MakeGuests(3, "Visits");
  Owned<TfrxReport> report = MakeGuestReport(guests.get());
  auto* detail = new TfrxDBDataset(report->FindObject("Data"));
  detail->SetName("frxDBDataset2");
  detail->SetUserName("Visits");
  detail->SetDataSet(visits.get());
  report->DataSets()->Add(detail);
  FreeObject(report->FindObject("GroupHeader1"));
  FreeObject(report->FindObject("GroupFooter1"));
  auto* subPage = Add<TfrxReportPage>(report.get(), "Page2", 0, 0);
  auto* detailBand = Add<TfrxDetailData>(subPage, "DetailData1", 0, 15);
  detailBand->SetDataSet(detail);
  // The text names both data sets: the visits advance while the guest has to stay on the master's
  // current record. The visits also start over for the second guest.
  AddMemo(detailBand, "Visit", "визит [Visits.\"ID\"] гостя [Guests.\"ID\"]");
  auto* master = report->FindObject("MasterData1");
  auto* sub = Add<TfrxSubreport>(master, "Subreport1", 20, 10);
  sub->SetLeft(50);
  sub->SetPage(subPage);

  ASSERT_TRUE(report->PrepareReport());
  ASSERT_EQ(report->PreviewPages()->Count(), 1);  // the sub-report's page prints only inside
  std::vector<std::string> texts;
  for (const auto& [page, band, text] : Table(*report->PreviewPages())) {
    // A master record prints its ID and its amount. Amounts contain a decimal comma, and that is
    // how they are left out here.
    if (band == "MasterData1" && text.find(',') == std::string::npos)
      texts.push_back("guest " + text);
    if (band == "DetailData1") texts.push_back(text);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"guest 1", "визит 1 гостя 1", "визит 2 гостя 1",
                                             "визит 3 гостя 1", "guest 2", "визит 1 гостя 2",
                                             "визит 2 гостя 2", "визит 3 гостя 2"}));
  const auto& items = report->PreviewPages()->Page(0).Items;
  auto visit =
      std::find_if(items.begin(), items.end(), [](auto& i) { return i.ObjectName == "Visit"; });
  auto guest =
      std::find_if(items.begin(), items.end(), [](auto& i) { return i.ObjectName == "ID"; });
  // The subreport stands at left 50 and top 20 in the master band, and the items printed through
  // it keep that shift.
  EXPECT_NEAR(visit->Left, guest->Left + 50, 0.01);
  EXPECT_NEAR(visit->Top, guest->Top + 20, 0.01);
}

TEST_F(FrxEngineTest, ExpressionsFormatsAndPlainText) {
  // The expected texts belong to the second guest, with ID 2 and amount 3. "%8.1f" pads to eight
  // places, five blanks and "3,0". A boolean format lists the text for false first, so the nonzero
  // 2 shows "Да". "#n%2,2f" brings a number format along inside the brackets, although the memo's
  // kind is text. The call of IIF, the unknown field and the unclosed bracket are printed as
  // written.
  struct Case {
    const char* text;
    TfrxFormatKind kind;
    const char* format;
    const char* separator;
    const char* shown;
  } cases[] = {
      {"[Guests.\"Amount\"]", fkNumeric, "%2.2f", ",", "3,00"},
      {"[<Guests.\"Amount\">]", fkNumeric, "%8.1f", "", "     3,0"},
      {"[Guests.\"Amount\" #n%2,2f]", fkText, "", "", "3,00"},
      {"[Guests.\"ID\"]", fkNumeric, "%s%s%s", "", "2"},  // no such number format: shown plainly
      {"[Guests.\"Amount\"]", fkNumeric, "%n", "", "3,00"},
      {"[Guests.\"ID\"]", fkBoolean, "Нет,Да", "", "Да"},
      {"Итог [Page#]/[Line#]", fkText, "", "", "Итог 1/2"},
      {"[IIF(1,2,3)] и [Guests.\"Нет\"]", fkText, "", "", "[IIF(1,2,3)] и [Guests.\"Нет\"]"},
      {"[не закрыто", fkText, "", "", "[не закрыто"},
  };
  for (const Case& c : cases) {
    auto data = MakeGuests(2);
    auto report = MakeOwned<TfrxReport>();
    auto* connector = new TfrxDBDataset(Add<TfrxDataPage>(report.get(), "Data"));
    connector->SetName("C");
    // Expressions find the data set by this user name; the component name C plays no part in them.
    connector->SetUserName("Guests");
    connector->SetDataSet(data.get());
    report->DataSets()->Add(connector);
    auto* band = Add<TfrxMasterData>(Add<TfrxReportPage>(report.get(), "P"), "M");
    band->SetDataSet(connector);
    auto* memo = AddMemo(band, "X", c.text);
    memo->DisplayFormat()->SetKind(c.kind);
    memo->DisplayFormat()->SetFormatStr(c.format);
    memo->DisplayFormat()->SetDecimalSeparator(c.separator);
    report->PrepareReport();
    std::vector<Row> rows = Table(*report->PreviewPages());
    ASSERT_EQ(rows.size(), 2u) << c.text;
    EXPECT_EQ(std::get<2>(rows[1]), c.shown) << c.text;
  }
  TfrxAggregateCall call;
  EXPECT_TRUE(ParseAggregate("SUM(<DS.\"F\">,MasterData1,2)", &call));
  EXPECT_EQ(call.Band, "MasterData1");
  EXPECT_EQ(call.Flags, 2);
  // The parser refuses a call as a whole: here for the flags value 7, below for a function that is
  // no aggregate.
  EXPECT_FALSE(ParseAggregate("SUM(<DS.\"F\">,MasterData1,7)", &call));
  EXPECT_FALSE(ParseAggregate("EXEC(<DS.\"F\">,MasterData1)", &call));
}

TEST_F(FrxEngineTest, AStoredReportCannotRunTheEngineWithoutEnd) {
  // A band with no connector prints RowCount times; a damaged file may ask
  // for billions.
  auto report = MakeOwned<TfrxReport>();
  auto* band = Add<TfrxMasterData>(Add<TfrxReportPage>(report.get(), "P"), "M", 0, 400);
  band->SetRowCount(INT32_MAX);
  AddMemo(band, "X", "[Line#]");
  // Preparation ends with an error at the page limit instead of working through two billion
  // records, and the pages made up to then stay available.
  EXPECT_THROW(report->PrepareReport(), EfrxEngineError);
  EXPECT_EQ(report->PreviewPages()->Count(), kFrxMaxPreparedPages);
}

TEST_F(FrxEngineTest, PrintersOfferTheirPapersByWindowsNumber) {
  // This machine has no printer: the virtual one stands in.
  std::vector<TfrxPrinter> printers = frxPrinters();
  ASSERT_FALSE(printers.empty());
  const TfrxPrinter& printer = printers.front();
  if (!printer.IsVirtual()) GTEST_SKIP() << "a system printer is installed";
  EXPECT_EQ(printer.Name(), kFrxVirtualPrinterName);
  double w = 0, h = 0;
  ASSERT_TRUE(printer.PaperSize(kPaperA4, &w, &h));
  EXPECT_NEAR(w, 210, 0.5);
  EXPECT_NEAR(h, 297, 0.5);
  // Custom paper has no size to report, so the call fails. It is also the last entry of the list
  // and the answer for a name that is not known.
  EXPECT_FALSE(printer.PaperSize(kPaperCustom, &w, &h));
  std::vector<TfrxPaper> papers = printer.Papers();
  EXPECT_EQ(papers.back().Number, kPaperCustom);
  EXPECT_EQ(papers.back().Name, "другой");
  EXPECT_EQ(printer.PaperNumber(printer.PaperName(kPaperA4)), kPaperA4);
  EXPECT_EQ(printer.PaperNumber("нет такой"), kPaperCustom);
}

// Counts pixels darker than mid-grey. QRect's bottom() and right() are the last row and column
// inside it, hence the <=. An area may reach past the far edges of the image, but it has to start
// at 0 or above.
int DarkPixels(const QImage& image, QRect area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y)
    for (int x = area.left(); x <= area.right() && x < image.width(); ++x)
      n += qGray(image.pixel(x, y)) < 128;
  return n;
}

TEST_F(FrxEngineTest, PrintedPdfAndPreviewShowThePreparedPages) {
  TempDir dir;
  auto data = MakeGuests(30);
  Owned<TfrxReport> report = MakeTallGuestReport(data.get());
  ASSERT_TRUE(report->PrepareReport());

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir / "report.pdf"));
  report->PrintTo(printer);
  // The printer object is still alive here, so PrintTo must have completed the file by itself. At
  // 96 per inch a pixel of the PNG matches a pixel of the report, so the report's coordinates
  // serve for the areas below.
  ASSERT_TRUE(PdfToPng(dir / "report.pdf", dir / "page", 96));
  QImage first(QString::fromStdString(dir / "page-1.png"));
  QImage second(QString::fromStdString(dir / "page-2.png"));
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(second.isNull());
  EXPECT_NEAR(first.width(), 794, 2);  // A4 at 96 per inch
  // Ink in the title, the first record's framed amount and the footer;
  // none between the last record of the second page and its footer.
  int margin = static_cast<int>(MMToFrxPixels(10));
  EXPECT_GT(DarkPixels(first, QRect(margin, margin, 200, 20)), 20);
  EXPECT_GT(DarkPixels(first, QRect(margin + 80, margin + 52, 100, 18)), 100);
  EXPECT_GT(DarkPixels(first, QRect(margin + 400, 1122 - margin - 20, 200, 20)), 20);
  // Page 2 holds records 23 to 30: eight of 40 pixels end near 358, the group's footer follows,
  // and the page footer starts near 1065. Rows 420 to 1019 lie between and must stay blank.
  EXPECT_EQ(DarkPixels(second, QRect(0, 420, second.width(), 600)), 0);

  // The same page painted into a picture is the preview's and the
  // benchmark's way.
  QImage painted = RenderPreparedPage(*report->PreviewPages(), 0);
  EXPECT_EQ(painted.size(), QSize(794, 1123));
  EXPECT_GT(DarkPixels(painted, QRect(margin + 80, margin + 52, 100, 18)), 100);

  report->PreviewOptions()->SetButtons(PreviewButton(pbPrint) | PreviewButton(pbLoad) |
                                       PreviewButton(pbSave) | PreviewButton(pbZoom) |
                                       PreviewButton(pbFind) | PreviewButton(pbOutline) |
                                       PreviewButton(pbPageSetup) | PreviewButton(pbNavigator));
  TfrxPreviewForm form(report.get());
  form.resize(700, 600);
  form.show();
  QCoreApplication::processEvents();
  std::vector<std::string> buttons;
  for (QAction* a : form.ToolBar()->actions()) {
    if (!a->text().isEmpty()) buttons.push_back(FromQString(a->text()));
  }
  // Zoom gives three buttons and the navigator four. The close button comes without being asked
  // for, while pbLoad, pbSave and pbOutline add none.
  EXPECT_EQ(buttons,
            (std::vector<std::string>{"Печать", "Увеличить", "Уменьшить", "По ширине", "Найти",
                                      "Параметры страницы", "<<", "<", ">", ">>", "Закрыть"}));
  EXPECT_EQ(form.Preview()->PageCount(), 2);
  // Records 11 to 20 add up to 155, and 155 * 1.5 is 232,50: the footer of the second group, on
  // page 1. The next search has its match on page 2, and PageNo shows that Find moves the preview
  // there.
  EXPECT_TRUE(form.Preview()->Find("Итого: 232,50"));
  EXPECT_EQ(form.Preview()->PageNo(), 1);
  EXPECT_TRUE(form.Preview()->Find("Страница 2"));
  EXPECT_EQ(form.Preview()->PageNo(), 2);
  form.Preview()->First();
  QCoreApplication::processEvents();
  QImage window = form.grab().toImage();
  ASSERT_TRUE(window.save(QString::fromStdString(dir / "preview.png")));
  // The top 40 rows are left out so that the captions of the tool bar do not count as ink of the
  // page.
  EXPECT_GT(DarkPixels(window, QRect(0, 40, window.width(), window.height() - 40)), 100);
  // The variable names a directory that has to exist already, since QImage::save creates none.
  if (const char* keep = getenv("KALO_KEEP_PNG")) {
    // Kept for a person to look at; tests never write there otherwise.
    window.save(QString(keep) + "/preview.png");
    first.save(QString(keep) + "/pdf-page-1.png");
    second.save(QString(keep) + "/pdf-page-2.png");
  }
}

}  // namespace
