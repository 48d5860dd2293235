// The record browser over a real engine table: it follows its master after
// the user's pause, closes with the master and opens again, refuses a bad
// source, scales its report, and keeps its report and joins in its stored
// form.
#include "dbui/forms/browsing/db_record_browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/idle/idle.h"
#include "dbui/forms/browsing/single_page_report_painter.h"
#include "dbui/reportsupp/report_factory.h"
#include "dbui/reportsupp/report_id.h"
#include "descriptions/components/fields_layout.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "tests/dbui/forms/browsing/record_browser_fixture.h"
#include "tests/support/error_text.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_text.h"

namespace {

using recordbrowsertest::RecordBrowserTest;

// What the browser shows: the NAME of its main dataset's only record, or
// "" when it is closed or shows another number of records.
std::string Shown(tDBRecordBrowser* browser) {
  // The order of the checks matters: a missing or closed data set must be ruled out before its
  // records are counted.
  TDataSet* main = browser->GetMainDataSet();
  if (main == nullptr || !main->Active() || main->RecordCount() != 1) return "";
  return main->FieldByName("NAME")->AsString();
}

// Gives one entry for each text object of the report, in the report's own order. An object bound
// to a field is written as "=" and the field's name, so the caption NAME and the value =NAME stay
// distinct.
std::vector<std::string> Texts(TfrxReport* report) {
  std::vector<std::string> texts;
  for (TfrxComponent* object : report->AllObjects()) {
    if (auto* memo = As<TfrxMemoView>(object))
      texts.push_back(memo->DataField().empty() ? memo->Text() : "=" + memo->DataField());
  }
  return texts;
}

// The form owns the browser, so the plain pointer is not deleted here. The form is a member of
// this class and therefore goes before the base fixture's members, the master and its source among
// them.
class RecordBrowser : public RecordBrowserTest {
 protected:
  RecordBrowser() {
    form->SetBounds(0, 0, 420, 140);
    // The master must be open at this point, as the browser builds its report from the master's
    // fields.
    browser = CreateDBRecordBrowserDef(form.get(), source.get());
    browser->SetParent(form.get());
    browser->SetAlign(alClient);
    form->Show();
  }
  Owned<TForm> form = MakeOwned<TForm>();
  tDBRecordBrowser* browser = nullptr;
};

TEST_F(RecordBrowser, AMasterMoveIsShownAfterHalfASecondWithoutInputNotWhileTyping) {
  EXPECT_EQ(browser->Name(), "DBRecordBrowser1");
  EXPECT_EQ(browser->GetMasterDataSource(), source.get());
  EXPECT_EQ(Texts(browser->GetReport()),
            (std::vector<std::string>{"ID", "=ID", "NAME", "=NAME", "ROOM", "=ROOM"}))
      << "SECRET is not shown in details";
  EXPECT_TRUE(browser->UpdateClient()->Enabled) << "the master is open";

  // Input restarts the quiet period. 400 ms later nothing may show yet; 101 more make 501, just
  // past the half second.
  Typed();
  After(400);
  EXPECT_EQ(Shown(browser), "");
  EXPECT_FALSE(browser->Painter()->Visible());
  After(101);
  EXPECT_EQ(Shown(browser), "Иванов Пётр");
  EXPECT_TRUE(browser->Painter()->Visible());
  EXPECT_FALSE(browser->Painter()->Picture().isNull());
  // Once the record is shown no update is waiting, so the timer stays off until the master moves
  // again.
  EXPECT_FALSE(browser->UpdateClient()->Enabled);
  EXPECT_EQ(browser->GetDBC(), db.Connection()) << "the master's connection";
  // Index 0: the browser's request on its own data set is found by name and comes first.
  EXPECT_EQ(GetIRequests(browser->GetMainDataSet())->GetRequests()->IndexOf(kRecordBrowserRequest),
            0);

  // Typing in the master's grid: each key is a move and a new activity.
  for (int i = 0; i < 4; ++i) {
    // Four rounds of 300 ms add up to 1200 ms, well over the pause, yet no single gap reaches 500,
    // so the old record must stay.
    master->Next();
    Typed();
    After(300);
  }
  EXPECT_EQ(Shown(browser), "Иванов Пётр") << "nothing is read while the user types";
  // The last round's 300 ms and these 201 make 501 since the last key; the record shown is the one
  // the master stopped on, with those in between skipped.
  After(201);
  EXPECT_EQ(Shown(browser), "Кузнецов Олег");

  // The report's connector carries the table's title.
  auto* connector = As<TfrxDBDataset>(browser->GetReport()->DataSets()->Items(0).DataSet);
  // The cast gives null for a connector of another type, so this must hold before its name is
  // read.
  ASSERT_NE(connector, nullptr);
  EXPECT_EQ(connector->UserName(), "Гости");
  // The record's lines, cut to their text, scrolled in the box.
  EXPECT_LT(browser->Painter()->Height(), 100);
  Save(form.get(), "record_browser.png");
}

TEST_F(RecordBrowser, ClosingTheMasterHidesThePictureAndReopeningShowsItAgain) {
  After(1000);
  ASSERT_EQ(Shown(browser), "Иванов Пётр");

  // The picture has to vanish at once: no time passes between closing the master and the checks.
  master->Close();
  EXPECT_FALSE(browser->Painter()->Visible());
  EXPECT_FALSE(browser->Opened());
  EXPECT_EQ(browser->GetDBC(), nullptr);
  ComPtr<IDataSetWithConnection> withConnection;
  // The browser's own data set must drop the connection too, or it would hold on to one that the
  // master has given up.
  ASSERT_TRUE(TryGetIDataSetWithConnection(browser->GetMainDataSet(), withConnection));
  EXPECT_EQ(withConnection->GetDBConnection(), nullptr);
  After(1000);
  EXPECT_FALSE(browser->Painter()->Visible()) << "a closed master is not followed";

  master->Open();
  // Opening puts the master on its first record, the one shown before; the step to the second
  // makes it plain that the picture is newly read.
  master->Next();
  After(1000);
  EXPECT_EQ(Shown(browser), "Смирнова Анна");
  EXPECT_TRUE(browser->Painter()->Visible());

  // The master going away closes the browser and forgets it.
  source.reset();
  EXPECT_EQ(browser->GetMasterDataSource(), nullptr);
  EXPECT_FALSE(browser->Opened());
  EXPECT_FALSE(browser->Painter()->Visible());
  // An update still waiting for the destroyed source would run during this time and touch freed
  // memory.
  After(1000);
}

TEST_F(RecordBrowser, AMasterWithoutRecordsShowsNone) {
  // No guest has the ID 99, so the master stays open but empty after the requery.
  AddReqStr(master.get(), "UserRequest", GetSelectStr("ID", slEqual, 99));
  RequeryDataSet(master.get());
  ASSERT_TRUE(master->IsEmpty());
  After(1000);
  // Empty is not closed: the browser opens its data set, finds no record and has no picture to
  // draw.
  EXPECT_TRUE(browser->Opened());
  EXPECT_EQ(browser->GetMainDataSet()->RecordCount(), 0);
  EXPECT_TRUE(browser->Painter()->Picture().isNull());
}

TEST_F(RecordBrowser, ASourceWithoutAnOpenDataSetIsRefused) {
  // Three bad sources are tried in turn: one without a data set, a null pointer, and one whose
  // data set is closed.
  Owned<TDataSource> empty = MakeOwned<TDataSource>(nullptr);
  EXPECT_EQ(ErrorText([&] { CreateDBRecordBrowserDef(form.get(), empty.get()); }),
            _SBadRecordBrowserSource);
  EXPECT_EQ(ErrorText([&] { CreateDBRecordBrowserDef(form.get(), nullptr); }),
            _SBadRecordBrowserSource);
  master->Close();
  // Counted just before the attempt. A new component joins its owner's list as it is constructed,
  // so a refusal that forgot to free the browser would raise the count.
  const int components = form->ComponentCount();
  EXPECT_EQ(ErrorText([&] { CreateDBRecordBrowserDef(form.get(), source.get()); }),
            _SBadRecordBrowserSource);
  EXPECT_EQ(form->ComponentCount(), components) << "no browser is left behind";
}

TEST_F(RecordBrowser, AScaleChangeScalesTheReportsTextsAndShowsTheRecordAgain) {
  After(1000);
  // The texts run ID, =ID, NAME, =NAME, so the fourth one is the value of the second field; its
  // position and width are all non-zero and show the scaling.
  auto* value = As<TfrxMemoView>(browser->GetReport()->FindObject("Memo4"));
  ASSERT_NE(value, nullptr);
  ASSERT_EQ(value->DataField(), "NAME");
  // Must be read before the event, since the scaling changes this same font.
  const int32_t fontSize = value->Font()->Size();
  // Numerator and denominator: everything grows by 3 / 2.
  TEvent_Control_Scale scale{3, 2};
  SendEvent(browser, kEvControlScale, &scale);
  EXPECT_EQ(value->Left(), 152);  // 101 * 3 / 2, rounded
  EXPECT_EQ(value->Top(), 32);    // 21 * 3 / 2
  // 300 * 3 / 2, with nothing to round.
  EXPECT_EQ(value->Width(), 450);
  EXPECT_EQ(value->Font()->Size(), MulDivRound(fontSize, 3, 2));
  // No waiting comes before this check, so the scaling shows the record again by itself and does
  // not leave it to the pause.
  EXPECT_EQ(Shown(browser), "Иванов Пётр");
}

TEST_F(RecordBrowser, TheBaseReportIsGivenForItsOwnIdentifierOnly) {
  // The identifier is put together from the report's name, its kind and the object's name, the
  // same parts the strings further down spell out.
  Owned<TfrxReport> base(CreateReportById(
      CreateReportId(kRecordBrowserBaseReport, kReportKindObject, "tDBRecordBrowser")));
  auto* band = As<TfrxMasterData>(base->FindObject(kRecordBrowserBand));
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->Height(), 40);
  auto* main = As<TDataSet>(base->FindComponent(kRecordBrowserMainDataSet));
  ASSERT_NE(main, nullptr);
  ASSERT_NE(band->DataSet(), nullptr);
  // The band reaches its data through a connector, and that connector must point at the data set
  // inside this very report, not at a stray copy.
  EXPECT_EQ(As<TfrxDBDataset>(band->DataSet())->DataSet(), main);
  EXPECT_EQ(band->DataSet()->UserName(), kRecordBrowserMainDataSet);
  // The first identifier names another object and the second another report; a match in one part
  // must not be enough.
  for (const char* other : {"Базовый для визуализатора=Object:///tOtherBrowser",
                            "Другой=Object:///tDBRecordBrowser"}) {
    SCOPED_TRACE(other);
    // Should a report come back after all, the owning wrapper frees it, so a failing test does not
    // leak.
    EXPECT_THROW(Owned<TfrxReport>(CreateReportById(other)), EError);
  }
}

TEST_F(RecordBrowser, TheStoredFormKeepsTheReportAndTheMainDataSetsJoins) {
  After(1000);
  // Created without an owner and handed to the data set on the next line.
  auto* joins = new TJoinInfo(nullptr);
  SetDataSetJoinInfo(browser->GetMainDataSet(), joins);
  // Taken before the writing, to compare with what the reading brings back.
  const std::vector<std::string> texts = Texts(browser->GetReport());

  TMemoryStream stream;
  WriteComponentToStream(&stream, browser);
  EXPECT_EQ(browser->FindComponent(kReportFactoryName), nullptr) << "the children were for writing";
  EXPECT_EQ(browser->FindComponent(kRecordBrowserJoinsName), nullptr);
  // Writing leaves the position at the end; reading would find nothing without going back to the
  // start.
  stream.SetPosition(0);
  Owned<tDBRecordBrowser> read = MakeOwned<tDBRecordBrowser>(nullptr);
  ReadComponentFromStream(&stream, read.get());

  EXPECT_EQ(Texts(read->GetReport()), texts);
  EXPECT_EQ(read->ComponentCount(), 1) << "only the painter: the factory and joins are used up";
  ASSERT_NE(read->GetMainDataSet(), nullptr);
  EXPECT_NE(GetDataSetJoinInfo(read->GetMainDataSet()), nullptr);
  EXPECT_EQ(read->GetMasterDataSource(), nullptr) << "the master lies outside the stream";

  // A browser read from a stream has no master, so it must be given one, and a parent to be shown
  // in, before it can follow and draw a record.
  read->SetMasterDataSource(source.get());
  read->SetParent(form.get());
  After(1000);
  EXPECT_EQ(Shown(read.get()), "Иванов Пётр");
}

}  // namespace
