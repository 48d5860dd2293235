// Report identifiers, creating reports by identifier and reports that take
// a parent report's content and datasets.
#include "dbui/reportsupp/report_id.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "dbui/reportsupp/inheritable_report.h"
#include "dbui/reportsupp/report_datasets.h"
#include "dbui/reportsupp/report_units.h"
#include "platform/rtl/format.h"
#include "tests/platform/widgets/reportpack/report_fixture.h"
#include "tests/support/error_text.h"

namespace {

TEST(ReportId, ParsesTheThreeParts) {
  struct Case {
    const char* id;
    const char* name;
    const char* kind;
    const char* location;
  };
  const Case cases[] = {
      {"A=File:///C:\\r.frm", "A", "File", "C:\\r.frm"},
      {" A = File :/// x ", "A", "File", "x"},
      {"Пустой=BuiltIn:///Empty", "Пустой", "BuiltIn", "Empty"},
      {"B=Object:///tSomeBrowser", "B", "Object", "tSomeBrowser"},
      {"N=:///", "N", "", ""},
      // The ":///" before the "=": no kind, the name holds the ":///".
      {"k:///a=b", "k:///a", "", "a=b"},
  };
  for (const Case& c : cases) {
    const tReportId id = ParseReportId(c.id);
    EXPECT_EQ(id.Name, c.name) << c.id;
    EXPECT_EQ(id.Kind, c.kind) << c.id;
    EXPECT_EQ(id.Location, c.location) << c.id;
  }
  EXPECT_EQ(CreateReportId("A", "File", "C:\\r.frm"), "A=File:///C:\\r.frm");
}

// Without a "=" the name is reported as missing, without a ":///" the location. An absent kind is
// no error.
TEST(ReportId, MalformedIdentifiersNameTheMissingPart) {
  EXPECT_EQ(ErrorText<EError>([] { ParseReportId("File:///x"); }),
            Format(_SBadReportId, "File:///x", "название"));
  EXPECT_EQ(ErrorText<EError>([] { ParseReportId("A=File//x"); }),
            Format(_SBadReportId, "A=File//x", "размещение"));
}

TEST(ReportUnits, PixelsAt96PerInch) {
  EXPECT_NEAR(PixelToCM(378), 10.0013, 1e-4);
  EXPECT_NEAR(PixelToMM(96), 25.4, 1e-9);
  // Conversion to pixels rounds to the nearest whole one: 10 mm is 37.8 pixels and gives 38, 297
  // mm is 1122.5 and gives 1123. The way back keeps the fraction.
  EXPECT_EQ(CMToPixel(2.54), 96);
  EXPECT_EQ(MMToPixel(10), 38);
  EXPECT_EQ(MMToPixel(297), 1123);
}

// Answers one kind with a guest report over a dataset the report owns;
// counts the identifiers it saw.
struct KindAnswer {
  std::string Kind;
  int Seen = 0;
  // The handler carries a plain pointer to this object, so the object must outlive its
  // installation.
  TComEventHandler Handler() {
    return ProcToEventHandler(this, [](void* self, TComEvent& event) {
      auto* answer = static_cast<KindAnswer*>(self);
      auto* data = static_cast<tEvent_CreateReportById*>(event.Data);
      ++answer->Seen;
      // Returning with Handled unset lets the next handler try. Seen was raised before this check,
      // so it also counts identifiers of other kinds.
      if (ParseReportId(data->Id).Kind != answer->Kind) return;
      Owned<TInMemoryDataSet> guests = MakeGuests(3);
      Owned<TfrxReport> report = MakeGuestReport(guests.get());
      // The connector needs the dataset's address first; then ownership moves to the report, so
      // the two are freed together.
      report->InsertComponent(guests.release());
      // From here the sender of the event owns the report. Until this release an exception would
      // still free it.
      data->Report = report.release();
      event.Handled = true;
    });
  }
};

class ReportById : public WidgetsTest {
 protected:
  // The order of installing matters: second_ is the newer handler and is asked before first_.
  void SetUp() override {
    InstallAppEventHandler(kEvCreateReportById, first_.Handler());
    InstallAppEventHandler(kEvCreateReportById, second_.Handler());
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvCreateReportById, second_.Handler());
    RemoveAppEventHandler(kEvCreateReportById, first_.Handler());
  }
  KindAnswer first_{"Old"};
  KindAnswer second_{"New"};
};

TEST_F(ReportById, TheHandlerOfTheKindAnswersAndTheSenderOwnsTheReport) {
  Owned<TfrxReport> report(CreateReportById("R=Old:///x"));
  ASSERT_NE(report, nullptr);
  EXPECT_NE(report->FindObject("MasterData1"), nullptr);
  // The newest handler runs first and lets the identifier pass.
  EXPECT_EQ(second_.Seen, 1);
  EXPECT_EQ(first_.Seen, 1);

  // second_ answers this one itself, so first_ is not asked and its count stays at 1.
  Owned<TfrxReport> newer(CreateReportById("R=New:///x"));
  EXPECT_EQ(first_.Seen, 1);
  EXPECT_EQ(ErrorText<EError>([] { CreateReportById("R=Nobody:///x"); }),
            Format(_SReportNotCreated, "R=Nobody:///x"));
}

TEST_F(ReportById, AnInheritingReportTakesTheParentsContentAndDatasets) {
  Owned<TfrxReport> child(CreateInheritableReport());
  EXPECT_EQ(child->Name(), "Report");
  EXPECT_FALSE(child->EngineOptions()->DestroyForms());
  // Setting the identifier loads the parent at once through the event, here answered by first_.
  // The pages and the dataset are then taken over by the child.
  child->SetParentReport("P=Old:///x");

  EXPECT_NE(child->FindObject("PageFooter1"), nullptr);
  ASSERT_EQ(child->DataSets()->Count(), 1);
  auto* connector = As<TfrxDBDataset>(child->DataSets()->Items(0).DataSet);
  ASSERT_NE(connector, nullptr);
  TDataSet* data = connector->DataSet();
  ASSERT_NE(data, nullptr);
  // The parent is gone; its dataset lives on in the child, marked.
  EXPECT_EQ(data->Owner(), child.get());
  EXPECT_TRUE(DataSetIsAncestor(data));
  // The three rows were held in memory by the parent's dataset, so finding them shows that the
  // dataset itself was moved and not made anew.
  EXPECT_EQ(data->RecordCount(), 3);
  EXPECT_FALSE(DataSetIsAncestor(nullptr));
}

TEST_F(ReportById, AFailedParentCarriesTheLoadPrefix) {
  Owned<TfrxReport> child(CreateInheritableReport());
  // The text is the load prefix followed directly by the error of creating the report, and both
  // parts name the parent's identifier.
  const std::string text = ErrorText<EError>([&] { child->SetParentReport("P=Nobody:///x"); });
  EXPECT_EQ(text, Format(_SParentLoadError, "P=Nobody:///x") +
                      Format(_SReportNotCreated, "P=Nobody:///x"));
}

}  // namespace
