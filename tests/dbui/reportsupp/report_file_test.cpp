// Report files: reports with their datasets written through the report
// factory into ".frm" files and read back over an engine database, the
// stored form byte for byte, and damaged files.
#include "dbui/reportsupp/report_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/bus/bus.h"
#include "dbui/reportsupp/inheritable_report.h"
#include "dbui/reportsupp/report_datasets.h"
#include "dbui/reportsupp/report_factory.h"
#include "dbui/reportsupp/report_id.h"
#include "descriptions/components/fields_layout.h"
#include "kalo_test_paths.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/format.h"
#include "tests/dbui/datasets/guests_schema.h"
#include "tests/platform/widgets/reportpack/report_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/error_text.h"
#include "tests/support/file_bytes.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_text.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// Takes the whole buffer whatever the current position is, so it can be called straight after
// writing.
std::string Bytes(TMemoryStream& s) {
  return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}
// Writing leaves the position at the end, so it is set back to 0 for the reader. An empty string
// gives an empty stream, which the tests of damaged files use.
Owned<TMemoryStream> StreamOf(const std::string& bytes) {
  auto s = MakeOwned<TMemoryStream>();
  s->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  s->SetPosition(0);
  return s;
}
// The report's own stored form, uncompressed, for comparing reports.
std::string ReportXml(TfrxReport* report) {
  // Compressed output would hide the XML. The option is changed in the report itself and stays off
  // after the call, so a test that looks at Compressed must do so before calling this.
  report->ReportOptions()->SetCompressed(false);
  TMemoryStream s;
  report->SaveToStream(s);
  return Bytes(s);
}
// Returns the names in the order the dataset lists them. The list is read in place and not freed
// here.
std::vector<std::string> RequestNames(TDataSet* ds) {
  std::vector<std::string> names;
  TStringList* list = GetIRequests(ds)->GetRequests();
  for (int i = 0; i < list->Count(); ++i) names.push_back(list->Get(i));
  return names;
}

// Supplies an engine database with the guests schema and answers the application event that asks
// for a connection. The tests build a report, store it and read it back; googletest makes a new
// fixture object, and so a new database, for each test.
class ReportFile : public WidgetsTest {
 protected:
  void SetUp() override {
    InstallAppEventHandler(kEvGetDataBaseConnection, Answer());
  }
  // Answer() builds the handler anew, so removal relies on it being equal to the installed one:
  // the same function with the same fixture pointer. It has to go before the fixture does, since
  // the handler reaches db_ through that pointer.
  void TearDown() override { RemoveAppEventHandler(kEvGetDataBaseConnection, Answer()); }
  TComEventHandler Answer() {
    return ProcToEventHandler(this, [](void* self, TComEvent& event) {
      // The connection is lent to whoever sent the event; db_ keeps owning it.
      static_cast<TEvent_GetDataBaseConnection*>(event.Data)->Connection =
          static_cast<ReportFile*>(self)->db_.Connection();
      event.Handled = true;
    });
  }
  // A guest report whose connector shows GUESTS, and a second connector
  // on PHOTOS; requests of three names and a sort on GUESTS.
  Owned<TfrxReport> TwoDataSetReport() {
    // The guest report is made without a dataset, and its connector frxDBDataset1 gets one further
    // down. The datasets are created for the report, so the caller has just the returned report to
    // hold.
    Owned<TfrxReport> report = MakeGuestReport(nullptr);
    auto* guests = CreateReportDataSet(report.get());
    SetTableName(guests, "GUESTS");
    // The three conditions exclude each other, so the row count after loading tells which requests
    // were applied. The names matter as well: UserRequest and AdminRequest are written to the
    // file, OtherRequest is not.
    AddReqStr(guests, "UserRequest", GetSelectStr("ID", slEqual, 1));
    AddReqStr(guests, "AdminRequest", GetSelectStr("ID", slEqual, 2));
    AddReqStr(guests, "OtherRequest", GetSelectStr("ID", slEqual, 3));
    auto* sort = new TSortInfo(nullptr);
    auto* item = new tSortItem(sort);
    item->SetField("NAME");
    item->SetOrder(stDescend);
    SetDataSetSortInfo(guests, sort);
    As<TfrxDBDataset>(report->FindObject("frxDBDataset1"))->SetDataSet(guests);
    auto* photos = CreateReportDataSet(report.get());
    SetTableName(photos, "PHOTOS");
    // The new connector is owned by the "Data" page. It must also be added to DataSets(), because
    // the tests find the datasets through that list, GUESTS at index 0 and PHOTOS at index 1.
    auto* second = new TfrxDBDataset(report->FindObject("Data"));
    second->SetName("frxDBDataset2");
    second->SetUserName("Photos");
    second->SetDataSet(photos);
    report->DataSets()->Add(second);
    return report;
  }

  EngineConnection db_{dbuitest::DescribeGuests};
};

// Saves to a stream, reads back over the same database and compares the two reports, first as XML
// and then dataset by dataset. The dataset settings are compared on their own: table, name, sort
// order and whether it is open.
TEST_F(ReportFile, AReportWithTwoDatasetsComesBackEqual) {
  dbuitest::AddGuests(db_.Connection(), 1, {"Анна", "Борис"});
  Owned<TfrxReport> report = TwoDataSetReport();
  TMemoryStream file;
  SaveReportToStream(report.get(), &file);
  const std::string text = Bytes(file);
  EXPECT_EQ(text.find("OtherRequest"), std::string::npos);
  EXPECT_NE(text.find("stDescend"), std::string::npos);
  // Saving left the position at the end; without this step the loader would find nothing to read.
  file.SetPosition(0);
  Owned<TfrxReport> back(LoadReportFromStream(&file, db_.Connection()));

  EXPECT_EQ(ReportXml(back.get()), ReportXml(report.get()));
  const char* tables[] = {"GUESTS", "PHOTOS"};
  for (int i = 0; i < 2; ++i) {
    TDataSet* original = As<TfrxDBDataset>(report->DataSets()->Items(i).DataSet)->DataSet();
    TDataSet* read = As<TfrxDBDataset>(back->DataSets()->Items(i).DataSet)->DataSet();
    ASSERT_NE(read, nullptr) << i;
    // The datasets that were read belong to the new report and are freed with it.
    EXPECT_EQ(read->Owner(), back.get());
    EXPECT_EQ(read->Name(), original->Name());
    EXPECT_EQ(GetTableName(read), tables[i]);
    EXPECT_TRUE(read->Active());
    EXPECT_TRUE(SameSortInfo(GetDataSetSortInfo(read), GetDataSetSortInfo(original)));
  }
  TDataSet* guests = As<TfrxDBDataset>(back->DataSets()->Items(0).DataSet)->DataSet();
  // UserRequest was added first but AdminRequest is listed first, so the expected order is that of
  // the names and not of adding.
  EXPECT_EQ(RequestNames(guests), (std::vector<std::string>{"AdminRequest", "UserRequest"}));
  // Both requests apply: nobody has ID 1 and ID 2 at once.
  EXPECT_EQ(guests->RecordCount(), 0);
}

// The fixture still answers the connection event here, yet a null connection given to the loader
// leaves the dataset closed. The dataset itself is made and attached to its connector all the
// same.
TEST_F(ReportFile, WithoutConnectionTheDatasetsStayClosed) {
  Owned<TfrxReport> report = TwoDataSetReport();
  auto file = StreamOf(ReportFileBytes(report.get()));
  Owned<TfrxReport> back(LoadReportFromStream(file.get(), nullptr));
  TDataSet* read = As<TfrxDBDataset>(back->DataSets()->Items(0).DataSet)->DataSet();
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->Active());
}

// The factory wraps the report for writing and gives every stored dataset a child factory. A
// persistent name is the path by which the file refers to a component, here the child factory's
// name followed by the component's role.
TEST_F(ReportFile, PersistentNamesOfStoredDatasets) {
  Owned<TfrxReport> report = TwoDataSetReport();
  Owned<tReportFactory> factory(CreateReportFactory(report.get()));
  EXPECT_EQ(factory->Name(), "ReportFactory");
  // The factory does not own the report, so both Owned pointers can free their objects without a
  // double delete.
  EXPECT_FALSE(factory->OwnsReport());
  EXPECT_TRUE(report->ReportOptions()->Compressed());
  ASSERT_EQ(factory->ComponentCount(), 2);
  auto* first = As<tDataSetFactory>(factory->Components(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Name(), "DataSetFactory1");
  EXPECT_EQ(first->DataConnectorName(), "frxDBDataset1");
  EXPECT_EQ(first->TableName(), "GUESTS");
  TEvent_Component_GetPersistentName name{first->DataSet(), nullptr, ""};
  SendEvent(first->DataSet(), kEvGetPersistentName, &name);
  EXPECT_EQ(name.Name, "DataSetFactory1.DataSet");
  // The event is filled again with an empty name, so the answer to the previous question cannot
  // pass for this one.
  name = {first->DataSource(), nullptr, ""};
  SendEvent(first->DataSource(), kEvGetPersistentName, &name);
  EXPECT_EQ(name.Name, "DataSetFactory1.DataSource");
  EXPECT_EQ(GetReportDataSource(first->DataSet()), first->DataSource());
  EXPECT_EQ(ErrorText<EError>([] { GetReportDataSource(nullptr); }), _SNoDataSetForSource);
  EXPECT_EQ(ErrorText<EReportFactory>([&] { factory->PushReportForSave(nullptr); }),
            _SNoReportToPush);
  EXPECT_EQ(ErrorText<EError>([] { ExtractReport(nullptr, nullptr); }), _SNoFactoryToExtract);
}

// A child report takes its datasets from a parent file, so its own file holds just the parent's
// identifier for them. Reading the child loads the parent again, which needs the parent file in
// place and the loader alive until the end of the test.
TEST_F(ReportFile, AncestorDatasetsAreNotStoredAndComeBackFromTheParent) {
  const std::string dir = testing::TempDir() + "/report_file_parent";
  std::filesystem::create_directories(dir);
  const std::string parentFile = dir + "/parent.frm";
  // The loader is not called directly: while it exists it answers the "File" identifiers that
  // SetParentReport and the later load ask for.
  tFileReportLoader loader(db_.Connection());
  {
    // The parent report is freed at the end of this block, so whatever the child shows must have
    // come from the file.
    Owned<TfrxReport> parent = TwoDataSetReport();
    SaveReportToFile(parent.get(), parentFile);
  }
  Owned<TfrxReport> child(CreateInheritableReport());
  child->SetParentReport(CreateReportId("P", "File", parentFile));
  TDataSet* inherited = As<TfrxDBDataset>(child->DataSets()->Items(0).DataSet)->DataSet();
  ASSERT_NE(inherited, nullptr);
  EXPECT_TRUE(DataSetIsAncestor(inherited));
  Owned<tReportFactory> factory(CreateReportFactory(child.get()));
  EXPECT_EQ(factory->ComponentCount(), 0);
  TEvent_Component_GetPersistentName name{inherited, nullptr, ""};
  SendEvent(inherited, kEvGetPersistentName, &name);
  // An inherited dataset has no child factory to be named by, so its path goes through the report.
  // Its data source is named below the dataset.
  EXPECT_EQ(name.Name, "ReportFactory.Report." + inherited->Name());
  TDataSource* source = GetReportDataSource(inherited);
  name = {source, nullptr, ""};
  SendEvent(source, kEvGetPersistentName, &name);
  EXPECT_EQ(name.Name, "ReportFactory.Report." + inherited->Name() + ".DataSource");
  factory.reset();

  auto file = StreamOf(ReportFileBytes(child.get()));
  EXPECT_EQ(Bytes(*file).find("tDataSetFactory"), std::string::npos);
  Owned<TfrxReport> back(LoadReportFromStream(file.get(), db_.Connection()));
  EXPECT_EQ(back->ParentReport(), child->ParentReport());
  TDataSet* again = As<TfrxDBDataset>(back->DataSets()->Items(0).DataSet)->DataSet();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(DataSetIsAncestor(again));
  EXPECT_EQ(GetTableName(again), "GUESTS");
}

TEST_F(ReportFile, TheFileLoaderAnswersFileIdentifiersInsideTheirFolders) {
  const std::string dir = testing::TempDir() + "/report_file_loader";
  std::filesystem::create_directories(dir + "/a");
  Owned<TfrxReport> report = MakeGuestReport(nullptr);
  SaveReportToFile(report.get(), dir + "/a/r.frm");
  tFileReportLoader loader(nullptr);
  Owned<TfrxReport> read(CreateReportById("R=File:///" + dir + "/a/r.frm"));
  EXPECT_NE(read->FindObject("MasterData1"), nullptr);
  // This path leads to the same file that was just read, but it is refused for the ".." step in
  // its text, and the error repeats the location as given.
  const std::string escaping = dir + "/a/../a/r.frm";
  EXPECT_EQ(ErrorText<EError>([&] { CreateReportById("R=File:///" + escaping); }),
            Format(_SBadReportLocation, escaping.c_str()));
  EXPECT_EQ(ErrorText<ESaveReportError>([&] { SaveReportToStream(report.get(), nullptr); }),
            _SNoSaveStream);
  EXPECT_EQ(ErrorText<ESaveReportError>([&] { SaveReportToFile(report.get(), ""); }),
            _SNoSaveFile);
}

// A small report without datasets: its file is fixed byte for byte.
Owned<TfrxReport> SmallReport() {
  auto report = MakeOwned<TfrxReport>();
  report->SetName("Report");
  auto* page = Add<TfrxReportPage>(report.get(), "Page1", 0, 0);
  auto* title = Add<TfrxReportTitle>(page, "ReportTitle1", 0, 30);
  AddMemo(title, "Title", "Список гостей");
  return report;
}

// The stored form is compared with a fixture file, so a change in the writer or in SmallReport
// shows up here. The golden bytes are also loaded, which proves that they can be read and not just
// written.
TEST_F(ReportFile, TheFileOfASmallReportIsFixed) {
  Owned<TfrxReport> report = SmallReport();
  const std::string bytes = ReportFileBytes(report.get());
  const std::string golden = ReadFile(std::string(KALO_FIXTURES_DIR) + "/small_report.frm");
  EXPECT_EQ(bytes, golden);
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Report>\r\n  <Container", 0),
            0u);
  auto file = StreamOf(golden);
  Owned<TfrxReport> back(LoadReportFromStream(file.get(), nullptr));
  EXPECT_EQ(ReportXml(back.get()), ReportXml(report.get()));

  // Another root name is accepted; the "Container" below it is what counts.
  std::string renamed = golden;
  renamed.replace(renamed.find("<Report>"), 8, "<Other>");
  // The closing tag of the root is the last one, hence rfind. The numbers 8 and 9 are the lengths
  // of the two tags replaced; the new tags may be shorter.
  renamed.replace(renamed.rfind("</Report>"), 9, "</Other>");
  auto other = StreamOf(renamed);
  Owned<TfrxReport> fromOther(LoadReportFromStream(other.get(), nullptr));
  EXPECT_NE(fromOther->FindObject("Title"), nullptr);
}

// The cases are a root without children, a root with the wrong child, a tag cut short and an empty
// stream. They share one error that names the stream class, while a damaged file read through the
// loader gives an error with the file's path.
TEST_F(ReportFile, FilesWithoutAReportFactoryAreRefused) {
  const std::string streamError = Format(_SLoadFromStreamFailed, "TMemoryStream");
  const std::string golden = ReadFile(std::string(KALO_FIXTURES_DIR) + "/small_report.frm");
  std::string wrongClass = golden;
  const size_t at = wrongClass.find("tReportFactory");
  // Had the name not been found, replace would throw out_of_range, so the test stops here first.
  ASSERT_NE(at, std::string::npos);
  wrongClass.replace(at, 14, "tDataSetFactory");
  const std::string cases[] = {
      "<?xml version=\"1.0\"?><Report/>",
      "<?xml version=\"1.0\"?><Report><Other/></Report>",
      "<Report><Container",
      "",
  };
  for (const std::string& text : cases) {
    auto s = StreamOf(text);
    EXPECT_EQ(ErrorText<ELoadReportError>([&] { LoadReportFromStream(s.get(), nullptr); }),
              streamError)
        << text;
  }
  // Another class of the allowed ones at the root: the stream reader refuses
  // the report's property before any report is made.
  auto wrong = StreamOf(wrongClass);
  // Any error will do, as ErrorText returns "<no error>" when nothing is thrown.
  EXPECT_NE(ErrorText([&] { LoadReportFromStream(wrong.get(), nullptr); }), "<no error>");
  const std::string dir = testing::TempDir() + "/report_file_refused";
  std::filesystem::create_directories(dir);
  {
    Owned<TfrxReport> report = SmallReport();
    SaveReportToFile(report.get(), dir + "/broken.frm");
  }
  std::string broken = ReadFile(dir + "/broken.frm");
  // Half of a valid file begins well and then breaks off, so the failure comes in the middle of
  // reading.
  broken.resize(broken.size() / 2);
  WriteFile(dir + "/broken.frm", broken);
  tFileReportLoader loader(nullptr);
  EXPECT_EQ(ErrorText<ELoadReportError>([&] { loader.LoadReportFromFile(dir + "/broken.frm"); }),
            Format(_SLoadFromFileFailed, (dir + "/broken.frm").c_str()));
}

// Every cut and many flipped bytes of a file with datasets: a clean error
// or a report, never a crash or a leak.
TEST_F(ReportFile, TruncatedAndMutatedFilesNeverCrash) {
  Owned<TfrxReport> report = TwoDataSetReport();
  const std::string bytes = ReportFileBytes(report.get());
  // A report that does load is freed at once. Just the library's Exception is swallowed; an
  // exception of another type leaves the lambda and fails the test.
  auto attempt = [&](const std::string& text) {
    auto s = StreamOf(text);
    try {
      Owned<TfrxReport> read(LoadReportFromStream(s.get(), db_.Connection()));
    } catch (const Exception&) {
    }
  };
  // The cuts fall at 0, 97, 194 and so on, starting with the empty file.
  for (size_t n = 0; n < bytes.size(); n += 97) attempt(bytes.substr(0, n));
  uint32_t seed = 12345;
  for (int i = 0; i < 300; ++i) {
    std::string mutated = bytes;
    // The seed is fixed, so a failing round can be repeated. The unsigned product wraps modulo
    // 2^32: the first round turns 12345 into 3554416254, whose top byte 211 is written at position
    // 13884438 modulo the size.
    seed = seed * 1103515245u + 12345u;
    mutated[(seed >> 8) % mutated.size()] = static_cast<char>(seed >> 24);
    attempt(mutated);
  }
}

}  // namespace
