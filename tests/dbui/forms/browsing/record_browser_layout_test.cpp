// The default report of a record browser: which fields get a line, where
// the lines stand, and the record they show once prepared.
#include "dbui/forms/browsing/record_browser_layout.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/forms/browsing/single_page_report_painter.h"
#include "platform/classes/fields.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/reportpack/frx_bands.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/platform/widgets/reportpack/report_fixture.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/temp_dir.h"

namespace {

void Describe(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* t = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  dbtest::Use(t, field("ID", indLongInt, 11), kSfMain | kSfUnique | kSfShowInDetails);
  dbtest::Use(t, field("NAME", indASCII, 30), kSfData | kSfShowInDetails);
  // The engine's memo is a text of its own length, read as a string.
  dbtest::Use(t, field("NOTE", indMemo, 200), kSfData | kSfShowInDetails);
  // The one field without kSfShowInDetails. It gets a value in the test too, so it is the flag and
  // not an empty text that keeps it out of the report.
  dbtest::Use(t, field("SECRET", indASCII, 10), kSfData);
  dbtest::Use(t, field("ROOM", indASCII, 6), kSfData | kSfShowInDetails);
}

class RecordBrowserLayout : public WidgetsTest {};

TEST_F(RecordBrowserLayout, FieldsShownInDetailsGetALineEachBelowTheOther) {
  EngineConnection db{&Describe};
  Owned<TMeridDB_Table> guests(db.Connection()->OpenDataSet("GUESTS", true));
  guests->Append();
  guests->FieldByName("ID")->SetAsInteger(7);
  guests->FieldByName("NAME")->SetAsString("Иванов Пётр");
  guests->FieldByName("SECRET")->SetAsString("тайна");
  guests->FieldByName("NOTE")->SetAsString("Поздний заезд");
  guests->FieldByName("ROOM")->SetAsString("204");
  guests->Post();

  // The report is built by hand in the shape the layout works on: a data page holding the
  // connector to the table, and a report page whose master band reads from that connector.
  auto report = MakeOwned<TfrxReport>();
  report->SetName("Report");
  auto* dataPage = Add<TfrxDataPage>(report.get(), "Data");
  auto* connector = new TfrxDBDataset(dataPage);
  connector->SetName("MainDataSetWrapper");
  connector->SetUserName("Гости");
  connector->SetDataSet(guests.get());
  // The connector is also listed among the report's own datasets, besides being placed on the data
  // page.
  report->DataSets()->Add(connector);
  auto* page = Add<TfrxReportPage>(report.get(), "Page1", 0, 0);
  auto* band = Add<TfrxMasterData>(page, "Main", 30, 40);
  band->SetDataSet(connector);

  // Fills the empty band with two memos per shown field, a caption and a value bound to the
  // connector. The band's own position and height are set as well, as checked below.
  LayOutRecordLines(band, guests.get(), connector);
  struct Line {
    std::string Text;
    double Left, Top, Height;
  };
  // The band's contents are copied into plain rows, in the order they were added. A value memo is
  // written as "=" and its field, so "NAME" is the caption and "=NAME" the value beside it.
  std::vector<Line> lines;
  for (int i = 0; i < band->ComponentCount(); ++i) {
    auto* view = dynamic_cast<TfrxMemoView*>(band->Components(i));
    // Stops the test before the pointer is used if the band holds anything but memos.
    ASSERT_NE(view, nullptr);
    lines.push_back({view->DataField().empty() ? view->Text() : "=" + view->DataField(),
                     view->Left(), view->Top(), view->Height()});
  }
  // A font of 10 points is 13 pixels high: lines of 20 (19.5 to even).
  const std::vector<Line> expected = {
      {"ID", 1, 1, 20},    {"=ID", 101, 1, 20},    {"NAME", 1, 21, 20}, {"=NAME", 101, 21, 20},
      {"NOTE", 1, 41, 20}, {"=NOTE", 101, 41, 20}, {"ROOM", 1, 61, 20}, {"=ROOM", 101, 61, 20}};
  std::string shown;
  for (const Line& l : lines) shown += l.Text + " ";
  ASSERT_EQ(lines.size(), expected.size()) << "SECRET, not shown in details, gets no line: " << shown;
  // The sizes were asserted equal above, so one index serves both lists. Captions stand at 1 and
  // values at 101, and line i starts at 1 + 20 * i: ROOM, with i = 3, is at 61.
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(expected[i].Text);
    EXPECT_EQ(lines[i].Text, expected[i].Text);
    EXPECT_EQ(lines[i].Left, expected[i].Left);
    EXPECT_EQ(lines[i].Top, expected[i].Top);
    EXPECT_EQ(lines[i].Height, expected[i].Height);
  }
  // The band was made with 30 and 40, so both numbers are the layout's work. The height ends at
  // the last line: 61 + 20 = 81.
  EXPECT_EQ(band->Top(), 0);
  EXPECT_EQ(band->Height(), 81);

  // Prepared, the record shows as its lines cut to their text.
  Owned<TForm> form = MakeOwned<TForm>();
  form->SetBounds(0, 0, 360, 130);
  // The form owns the painter and is declared after the report, so the painter goes before the
  // report it shows.
  auto* painter = new tSinglePageReportPainter(form.get());
  painter->SetParent(form.get());
  painter->SetReport(report.get());
  // Prepares the report at once, so the picture can be checked before the form is shown.
  painter->Render();
  ASSERT_FALSE(painter->Picture().isNull());
  // The lines take up to 81 pixels, and the painter leaves a margin of 10 around the text, about
  // 101 in all. A picture not cut to its text would have the height of a whole page.
  EXPECT_LT(painter->Height(), 110);
  form->Show();
  QCoreApplication::processEvents();
  TempDir dir;
  const QImage image = form->Widget()->grab().toImage();
  EXPECT_TRUE(image.save(QString::fromStdString(dir / "record_lines.png")));
  // Keeps a copy for looking at when the variable names a folder; the test's own folder is
  // temporary.
  if (const char* keep = std::getenv("KALO_KEEP_PNG_DIR"))
    image.save(QString::fromStdString(std::string(keep) + "/record_lines.png"));
}

}  // namespace
