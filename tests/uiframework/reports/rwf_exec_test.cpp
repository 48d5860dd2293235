// The report executor over engine tables through the provider fixture:
// the golden ".RPT" of a three-level report on two pages, page set-up,
// line choice, sub-reports, the document's errors, cancelling and the
// events of a run.
#include "uiframework/reports/rwf_exec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "core/bus/bus.h"
#include "dblayer/records/mem_record.h"
#include "lib/progress/progress_events.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "tests/support/error_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/reports/rec_protocol.h"
#include "uiframework/reports/report_open.h"
#include "uiframework/reports/rwf_build.h"
#include "kalo_test_paths.h"

namespace {

using namespace reporttest;

class RwfExecTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallReportFactoryAnswer(); }

  // Floors, their rooms and the rooms' guests, with a page head, a page
  // foot and a closing line.
  Owned<tFSCol> ThreeLevels(uint8_t pageSize) {
    auto r = MakeOwned<tFSCol>();
    r->PageSize = pageSize;
    tFDItem* floors = AddNode(r.get(), hotel, nullptr, "FLOORS");
    // Each level hangs on the one above by a shared field: rooms are chosen by the FLOOR of the
    // current floor, guests by the ROOM of the current room. Nodes are numbered as they are added
    // after the root, so guests is Item(3), which the event test uses.
    tFDItem* rooms = AddNode(r.get(), hotel, floors, "ROOMS", "FLOOR", "FLOOR");
    tFDItem* guests = AddNode(r.get(), hotel, rooms, "GUESTS", "ROOM", "ROOM");
    AddThreeLevelLines(r.get(), floors, rooms, guests);
    return r;
  }

  // Runs `report` and gives its text.
  std::string Run(tFSCol* report, tRWFExec* exec = nullptr) {
    return RunReport(hotel, report, exec);
  }

  Hotel hotel;
};

TEST_F(RwfExecTest, ThreeLevelsOnTwoPagesEqualTheGoldenText) {
  // Eight lines a page are too few for the whole list, so the text has to break and the page head
  // and foot are printed again.
  Owned<tFSCol> report = ThreeLevels(8);
  const std::string text = Run(report.get());
  const std::string golden = std::string(KALO_FIXTURES_DIR) + "/three_levels.rpt";
  // With KALO_WRITE_FIXTURES set the golden file is rewritten from this very run before it is read
  // back, so the check then compares the text with itself. The new file has to be read by eye
  // before it is kept.
  if (std::getenv("KALO_WRITE_FIXTURES") != nullptr) testsupport::WriteFile(golden, text);
  // Both sides are compared as raw OEM bytes; the conversion serves just the failure message, to
  // make the Cyrillic readable in a UTF-8 terminal.
  EXPECT_EQ(text, testsupport::ReadFile(golden)) << os::Cp1251ToUtf8(os::OemToAnsi(text));
}

TEST_F(RwfExecTest, PageSetUpFollowsTheReport) {
  struct Case {
    const char* name;
    uint16_t flags;
    uint8_t pageSize;
    int footLines;
    bool head;
    // footLine is the page length less the foot lines: 40 - 2 = 38. Without paging the length
    // becomes kUnlimitedPage, yet the foot is still reckoned from the default 66, so one foot line
    // gives 65.
    uint8_t length, footLine;
    uint16_t docFlags;
  };
  // The paged cases expect the full set, even the one without foot lines. Without paging there are
  // no later pages, so what remains is the head at the start, if there are head lines, and the
  // foot at the end.
  const uint16_t all =
      kDocHeadFirst | kDocFootFirst | kDocFootLast | kDocHeadNext | kDocFootNext | kDocFormFeedLine;
  for (const Case& c : std::vector<Case>{
           {"the default page, no foot lines", 0, 0, 0, true, 66, 66, all},
           {"a page of 40 with two foot lines", 0, 40, 2, true, 40, 38, all},
           {"no paging", efNoPaging, 0, 1, true, kUnlimitedPage, 65, kDocHeadFirst | kDocFootLast},
           {"no paging and no head lines", efNoPaging, 0, 0, false, kUnlimitedPage, 66,
            kDocFootLast},
       }) {
    auto r = MakeOwned<tFSCol>();
    r->Flags = c.flags;
    r->PageSize = c.pageSize;
    AddNode(r.get(), hotel, nullptr, "FLOORS");
    if (c.head) AddText(AddLine(r.get(), vPageHlStr), "head");
    for (int i = 0; i < c.footLines; ++i) AddText(AddLine(r.get(), vPageUlStr), "foot");
    tRWFExec exec;
    exec.Connection = &hotel.connection;
    exec.SetReport(r.get(), false);
    // Preparing is enough to fill in the page and the document flags, so nothing is started or
    // printed here. The connection and the report have to be set before it.
    exec.PrepareExec();
    EXPECT_EQ(exec.Document()->Page().Length, c.length) << c.name;
    EXPECT_EQ(exec.Document()->Page().FootLine, c.footLine) << c.name;
    EXPECT_EQ(exec.Document()->Flags(), c.docFlags) << c.name;
    // In this table a nonzero flags value means efNoPaging, and then the form feed setting is 0;
    // the paged cases expect 2.
    EXPECT_EQ(exec.Document()->Page().FormFeed, c.flags != 0 ? 0 : 2) << c.name;
  }
}

TEST_F(RwfExecTest, WithoutPagingNoMarksAndHeadsOnce) {
  // A page of four lines would break this list several times, so its unbroken text shows that
  // efNoPaging overrides PageSize.
  Owned<tFSCol> report = ThreeLevels(4);
  report->Flags = efNoPaging;
  const std::string text = os::OemToAnsi(Run(report.get()));
  EXPECT_EQ(text,
            "Список гостей\r\n"
            "Этаж 1 First   \r\n  Номер 101 \r\n    Ivanov    \r\n    Petrova   \r\n"
            "  Номер 102 \r\nЭтаж 2 Second  \r\n  Номер 201 \r\n    Sidorov   \r\n"
            "-- конец страницы --\r\nКонец списка\r\n");
}

TEST_F(RwfExecTest, AnEmptyConditionalLineIsNeverPrinted) {
  // This guest has no NAME, so its conditional line comes out empty and is dropped whole: four
  // records are read but three names are printed, with no blank line before "end".
  dbtest::EngineDb::Add(hotel.db.Table("GUESTS"), {{"ID", 4}, {"ROOM", 102}});
  auto r = MakeOwned<tFSCol>();
  r->Flags = efNoPaging;
  tFDItem* guests = AddNode(r.get(), hotel, nullptr, "GUESTS");
  tFFStr* line = AddLine(r.get(), vCondRegStr);
  AddValue(line, guests, "NAME", 8);
  AddText(AddLine(r.get(), vUnderLnStr), "end");
  EXPECT_EQ(Run(r.get()), "Ivanov  \r\nPetrova \r\nSidorov \r\nend\r\n");
}

TEST_F(RwfExecTest, DocumentErrorsGiveTheirTexts) {
  {
    auto r = MakeOwned<tFSCol>();
    r->PageSize = 3;
    AddNode(r.get(), hotel, nullptr, "FLOORS");
    // Four head lines on a page of three can never fit, whatever the body holds.
    for (int i = 0; i < 4; ++i) AddText(AddLine(r.get(), vPageHlStr), "head");
    EXPECT_EQ(ErrorText([&] { Run(r.get()); }),
              "Заголовок формы и/или страницы не помещается на странице.");
  }
  {
    // Guest lines keep with the next: the two guests of room 101 and the
    // line of room 102 form one cluster, longer than the two body lines.
    auto r = MakeOwned<tFSCol>();
    r->PageSize = 3;
    tFDItem* rooms = AddNode(r.get(), hotel, nullptr, "ROOMS");
    tFDItem* guests = AddNode(r.get(), hotel, rooms, "GUESTS", "ROOM", "ROOM");
    AddValue(AddLine(r.get(), vRegStr), rooms, "ROOM", 4);
    AddValue(AddLine(r.get(), vRegStr, vKeepWithNext), guests, "NAME", 8);
    AddText(AddLine(r.get(), vUnderLnStr), "end");
    EXPECT_EQ(ErrorText([&] { Run(r.get()); }),
              "Неразрывный текст формы не помещается на странице!");
  }
}

TEST_F(RwfExecTest, ACancelStopsTheRun) {
  Owned<tFSCol> report = ThreeLevels(0);
  tProgress progress;
  // Event handlers are plain functions with a context pointer, so these lambdas capture nothing
  // and pass their answer through the event's data record. Setting Handled marks the event as
  // answered.
  auto cancel = [](void*, TComEvent& e) {
    static_cast<tEvent_ProgressUpdate*>(e.Data)->Cancelled = true;
    e.Handled = true;
  };
  auto allowed = [](void*, TComEvent& e) {
    static_cast<tEvent_ProgressSwitch*>(e.Data)->Value = true;
    e.Handled = true;
  };
  InstallEventHandler(&progress, kEvProgressUpdate, ProcToEventHandler(cancel));
  InstallEventHandler(&progress, kEvProgressSwitch2, ProcToEventHandler(allowed));
  // Declared after the progress object it is given, so the executor is destroyed first and does
  // not outlive it.
  tRWFExec exec;
  exec.SetProgress(&progress, false);
  // A cancel leaves the run as EAbort, not as an ordinary error with a text, so ErrorText is not
  // used here.
  EXPECT_THROW(Run(report.get(), &exec), EAbort);
}

tRFReport* AddSubReport(tFFStr* line, tFDItem* node, const std::string& name) {
  auto* f = new tRFReport();
  f->ReportName = name;
  f->SrcNode = node;
  f->ManNode = node;
  // The field is tied to a new record set, not to a new record. That is why a main line over two
  // floors shows its sub-reports once in the test of two uses.
  f->EventType = neNewRecSet;
  line->AddField(f);
  return f;
}

class SubReportTest : public RwfExecTest {
 protected:
  // SUB.RWF numbers the floors; its parameter P has the type given.
  void SaveSub(DataType paramType) {
    auto sub = MakeOwned<tFSCol>();
    tFDItem* floors = AddNode(sub.get(), hotel, nullptr, "FLOORS");
    auto* number = new tRFNumber();
    number->SrcNode = number->ManNode = floors;
    number->EventType = neNewCurRec;
    // One character is enough, because the two floors are numbered 1 and 2.
    number->VisLen = 1;
    AddLine(sub.get(), vRegStr)->AddField(number);
    auto* params = static_cast<tMemRecord*>(sub->Nodes()->ParamRec());
    // The parameter's fields are added first and the record is allocated after them. Main and the
    // refused-parameter test of the run into a folder keep the same order.
    params->AddField(paramType, 0, "P", "P", "");
    params->AllocateRecord();
    SaveReport(sub.get(), dir.path() + "/SUB.RWF");
  }
  // A report in the same folder whose one line holds `uses` fields of
  // SUB.RWF (and P, a long integer parameter).
  Owned<tFSCol> Main(int uses) {
    auto r = MakeOwned<tFSCol>();
    r->Flags = efNoPaging;
    // The sub-report is named without a folder, so the main report needs a file name of its own
    // for SUB.RWF to be found beside it; the error text of the type test shows the full path that
    // results.
    r->FileName = dir.path() + "/MAIN.RWF";
    tFDItem* floors = AddNode(r.get(), hotel, nullptr, "FLOORS");
    tFFStr* line = AddLine(r.get(), vRegStr);
    for (int i = 0; i < uses; ++i) {
      AddText(line, "<");
      AddSubReport(line, floors, "SUB.RWF");
      AddText(line, ">");
    }
    auto* params = static_cast<tMemRecord*>(r->Nodes()->ParamRec());
    // The name P matches the sub-report's parameter and the type is fixed here, so SaveSub's
    // argument alone decides whether the two agree.
    params->AddField(indLongInt, 0, "P", "P", "");
    params->AllocateRecord();
    return r;
  }
  TempDir dir;
};

TEST_F(SubReportTest, TwoUsesInOneLineRunInTwoExecutors) {
  SaveSub(indLongInt);
  Owned<tFSCol> report = Main(2);
  tRWFExec exec;
  int made = 0;
  auto count = [](void* n, TComEvent&) { ++*static_cast<int*>(n); };
  // The address of the counter travels as the handler's context and comes back as its first
  // argument, n.
  InstallEventHandler(&exec, kEvSubExecMade, ProcToEventHandler(&made, count));
  // Each use prints the floor numbers "1" and "2" on two lines between its brackets, giving
  // "<1\r\n2>". The line end after the sub-report's last line is left out, and the one after the
  // final ">" belongs to the main line.
  EXPECT_EQ(Run(report.get(), &exec), "<1\r\n2><1\r\n2>\r\n");
  EXPECT_EQ(made, 2);
}

TEST_F(SubReportTest, AParameterOfAnotherTypeIsRefused) {
  // The main report declares P as a long integer, so a date under the same name must stop the
  // sub-report from opening.
  SaveSub(indDate);
  Owned<tFSCol> report = Main(1);
  const std::string error = ErrorText([&] { Run(report.get()); });
  EXPECT_EQ(error, "Ошибка при выполнении(открытии) подотчета " + dir.path() +
                       "/SUB.RWF.\rТип параметра \"P\" основного отчета не совпадает с типом "
                       "параметра вложенного отчета.");
}

TEST_F(SubReportTest, AReportThatIncludesItselfStopsAtTheBound) {
  auto self = MakeOwned<tFSCol>();
  tFDItem* floors = AddNode(self.get(), hotel, nullptr, "FLOORS");
  AddSubReport(AddLine(self.get(), vRegStr), floors, "SELF.RWF");
  const std::string path = dir.path() + "/SELF.RWF";
  SaveReport(self.get(), path);
  // The bound is not tied to one executor, so it is put back to 16 before the checks; a lower
  // value left behind would reach later tests. ErrorText turns the error into a string, which lets
  // control arrive at that line.
  SetMaxSubReportDepth(3);
  Owned<tFSCol> opened(OpenRWF(&hotel.connection, path, nullptr));
  const std::string error = ErrorText([&] { Run(opened.get()); });
  SetMaxSubReportDepth(16);
  const std::string prefix = "Ошибка при выполнении(открытии) подотчета " + path + ".\r";
  // Levels 1 to 3 open, the fourth is refused; each level names the file.
  EXPECT_EQ(error,
            prefix + prefix + prefix + prefix + "Вложенность подотчетов превышает 3 уровней.");
}

// Counts every event of a run by id; checks the records as they come.
struct EventLog {
  std::map<std::string, int> count;
  TCustomConnection* connection = nullptr;
  tRWFExec* exec = nullptr;
  // Changed with &= alone, so a single wrong record leaves it false for the rest of the run, and
  // one check at the end covers them all.
  bool recordsRight = true;

  static void Seen(void* self, TComEvent& e) {
    auto* log = static_cast<EventLog*>(self);
    const std::string id = EventId(e);
    ++log->count[id];
    // The item events are sent to listeners on the item, not on the executor. The moment an item
    // is made is therefore used to hook this same function to it, with the same log, before its
    // first prepare or scan.
    if (id == kEvItemMade) {
      auto* d = static_cast<tEvent_ItemMade*>(e.Data);
      log->recordsRight &=
          d->Item != nullptr && d->Item->Exec == log->exec && d->Connection == log->connection;
      for (std::string_view item :
           {kEvItemPrepare, kEvItemBuild, kEvItemScan, kEvItemFree, kEvItemUseField}) {
        InstallEventHandler(d->Item, item, ProcToEventHandler(self, &Seen));
      }
    } else if (id == kEvRunStart || id == kEvItemPrepare || id == kEvItemBuild ||
               id == kEvItemFree) {
      log->recordsRight &= static_cast<tEvent_RunItem*>(e.Data)->Item != nullptr;
    } else if (id == kEvItemUseField) {
      auto* d = static_cast<tEvent_ItemUseField*>(e.Data);
      log->recordsRight &= d->Item != nullptr && !d->FieldName.empty();
    }
  }
};

TEST_F(RwfExecTest, EventsGoOnlyToListenersWithTheirRecords) {
  // The identifiers the data provider and the followers of a run answer.
  const std::vector<std::pair<std::string_view, const char*>> ids = {
      {kEvCreateRwfExec, "FZSMWG10P"}, {kEvItemMade, "4ZY3JFLUR"},
      {kEvSubExecMade, "3OHAI3CYR"},   {kEvSubExecRun, "BEJ90EF1F"},
      {kEvRunStart, "4SJK3XG9V"},      {kEvItemPrepare, "2BQ33D5PF"},
      {kEvItemBuild, "2OHH9JNZ7"},     {kEvItemScan, "CLNWOV677"},
      {kEvItemNum, "CYFAV1OGZ"},       {kEvItemRowId, "DNY37EP0J"},
      {kEvItemFree, "DB6P186QR"},      {kEvItemAggregate, "C8WIIONXF"},
      {kEvItemUseField, "CJ3ZMAI31"},  {kEvItemFieldAddr, "5EMCR2U1F"},
      {kEvReportStream, "HW6NJ21MK"}};
  for (auto [id, text] : ids) EXPECT_EQ(id, text);

  // Without listeners the run reads nothing and prints the constant lines.
  {
    Owned<tFSCol> report = ThreeLevels(0);
    report->Flags = efNoPaging;
    // This run is spelled out step by step, without Run, and no data listener is installed:
    // prepare, start, then execute. The page head, the page foot and the closing line appear
    // because they need no record.
    tRWFExec exec;
    exec.Connection = &hotel.connection;
    exec.SetReport(report.get(), false);
    TMemoryStream out;
    exec.Output = &out;
    exec.PrepareExec();
    exec.StartExec();
    exec.Execute();
    EXPECT_EQ(os::OemToAnsi(std::string(out.Memory(), static_cast<size_t>(out.Size()))),
              "Список гостей\r\n-- конец страницы --\r\nКонец списка\r\n");
  }
  Owned<tFSCol> report = ThreeLevels(0);
  report->Flags = efNoPaging;
  // A guest line that tests emptiness of a field registers it as used.
  report->Line(3)->Field(1)->CENode = report->Nodes()->Item(3);
  report->Line(3)->Field(1)->CEFName = "NAME";
  tRWFExec exec;
  // The first braces give an empty map, and recordsRight is left out so that it keeps its default
  // of true.
  EventLog log{{}, &hotel.connection, &exec};
  InstallEventHandler(&exec, kEvItemMade, ProcToEventHandler(&log, &EventLog::Seen));
  InstallEventHandler(&exec, kEvRunStart, ProcToEventHandler(&log, &EventLog::Seen));
  Run(report.get(), &exec);
  EXPECT_TRUE(log.recordsRight);
  struct Count {
    std::string_view id;
    int times;
  };
  // Four nodes (the root without table among them); six record sets: the
  // floors, the rooms of each floor, the guests of each room. Each set reads
  // its rows and then finds none; every set of a chief's record is freed
  // before the chief moves on.
  for (const Count& c : std::vector<Count>{{kEvItemMade, 4},
                                           {kEvRunStart, 4},
                                           {kEvItemPrepare, 4},
                                           {kEvItemBuild, 6},
                                           {kEvItemScan, 6 + 8},  // 8 rows
                                           {kEvItemUseField, 1}}) {
    // Looking up an identifier that never arrived adds it with a count of 0, so a missing event
    // fails as an ordinary mismatch.
    EXPECT_EQ(log.count[std::string(c.id)], c.times) << c.id;
  }
}

// Records the floors handed to the protocol.
class RecordList : public tRecProtocolWriter {
 public:
  void WriteRecord(tFDItemDS* Item) override {
    TObject* table = Item->Node->Table();
    const char* address = Item->FieldAddr(mdbapi::FieldNum(table, "FLOOR"));
    int32_t floor = 0;
    // The field is copied out byte by byte, as its address in the record need not be aligned for
    // an int32_t. A null address leaves floor at 0, which would show up as "FLOORS 0".
    if (address != nullptr) std::memcpy(&floor, address, 4);
    rows.push_back(mdbapi::GetName(table) + " " + std::to_string(floor));
  }
  std::vector<std::string> rows;
};

TEST_F(RwfExecTest, TheProtocolGetsTheRecordsOfTheFirstLevel) {
  Owned<tFSCol> report = ThreeLevels(0);
  auto exec = MakeOwned<tRWFExec>();
  auto writer = MakeOwned<RecordList>();
  new tFDRecProtocol(exec.get(), writer.get());  // dies with the executor
  Run(report.get(), exec.get());
  // The report also reads rooms and guests, yet just the two floors may arrive: the lower levels
  // are not handed to the writer.
  EXPECT_EQ(writer->rows, (std::vector<std::string>{"FLOORS 1", "FLOORS 2"}));
  // The executor goes first, because the protocol that dies with it was given a plain pointer to
  // the writer. Left to the end of the scope, the writer, declared later, would be destroyed
  // before it.
  exec.reset();
  writer.reset();
}

}  // namespace
