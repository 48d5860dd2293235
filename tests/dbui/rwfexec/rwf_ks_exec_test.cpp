// Report runs over an engine database through the executors made here: the
// three-level hotel report gives the same golden text as over the report
// layer's own fixture provider; single-record links, nodes whose chief has
// no records, sort orders, row identifiers and aggregates; the outside set
// and the order (also by a merged table's field) of a caller's dataset; the
// application events answered only for engine
// connections and engine datasets.
#include "dbui/rwfexec/rwf_ks_exec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/bus/bus.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/ks_handler.h"
#include "dblayer/tables/ks_table.h"
#include "dbui/rwfexec/fdks_builder.h"
#include "dbui/rwfexec/scan_codes.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/schema_def.h"
#include "kalo_test_paths.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/error_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/reports/rwf_events.h"
#include "uiframework/reports/rwf_exec.h"
#include "uiframework/reports/rwf_executor.h"
#include "uiframework/reports/rwf_flags.h"

namespace {

using namespace reporttest;
using testsupport::AddRow;

// The text `report` prints with an executor made for Connection; `before`
// sees the executor first.
std::string RunReport(TMeridDB_Connection* Connection, tFSCol* report,
                      const std::function<void(tRWFExec*)>& before = {}) {
  Owned<tRWFExec> exec(CreateRWFExec(Connection));
  exec->SetReport(report, false);
  TMemoryStream out;
  exec->Output = &out;
  if (before) before(exec.get());
  exec->PrepareExec();
  exec->StartExec();
  exec->Execute();
  return std::string(out.Memory(), static_cast<size_t>(out.Size()));
}

class RwfKsExecTest : public ::testing::Test {
 protected:
  RwfKsExecTest() : db_(AddHotelTables) {}
  void SetUp() override {
    InstallReportFactoryAnswer();
    TMeridDB_Connection* c = db_.Connection();
    AddRow(c, "FLOORS", {{"FLOOR", 1}, {"TITLE", "First"}});
    AddRow(c, "FLOORS", {{"FLOOR", 2}, {"TITLE", "Second"}});
    for (auto [room, floor] : {std::pair{101, 1}, {102, 1}, {201, 2}}) {
      AddRow(c, "ROOMS", {{"ROOM", room}, {"FLOOR", floor}});
    }
    int id = 0;
    for (auto [room, name] : {std::pair{101, "Ivanov"}, {101, "Petrova"}, {201, "Sidorov"}}) {
      AddRow(c, "GUESTS", {{"ID", ++id}, {"ROOM", room}, {"NAME", name}});
    }
  }

  TObject* Table(const std::string& name) {
    return mdbapi::GetTableDescr(db_.Connection()->GetDBSchemaSpecObject(), name);
  }
  // A node on `table` below `chief` (nil: below the root), linked by
  // `chiefField` = `field`.
  tFDItem* Node(tFSCol* report, tFDItem* chief, const std::string& table,
                const std::string& chiefField = "", const std::string& field = "") {
    return AddNode(report, Table(table), chief, chiefField, field);
  }
  // Runs `report` with an executor made for the connection.
  // The guests' names, each followed by a formula over the node "Гости".
  Owned<tFSCol> GuestNamesWith(const std::string& Formula) {
    auto r = MakeOwned<tFSCol>();
    r->Flags = efNoPaging;
    tFDItem* guests = Node(r.get(), nullptr, "GUESTS");
    guests->Name = os::AnsiToOem("Гости");
    tFFStr* line = AddLine(r.get(), vRegStr);
    AddRecordValue(line, guests, "NAME", 8);
    auto* formula = new tRFCalc();
    formula->StrData = os::AnsiToOem(Formula);
    line->AddField(formula);
    return r;
  }
  std::string Run(tFSCol* report, const std::function<void(tRWFExec*)>& before = {}) {
    return os::Cp1251ToUtf8(os::OemToAnsi(RunReport(db_.Connection(), report, before)));
  }

  EngineConnection db_;
};

TEST_F(RwfKsExecTest, ThreeLevelsEqualTheReportLayersGoldenText) {
  auto r = MakeOwned<tFSCol>();
  r->PageSize = 8;
  tFDItem* floors = Node(r.get(), nullptr, "FLOORS");
  tFDItem* rooms = Node(r.get(), floors, "ROOMS", "FLOOR", "FLOOR");
  tFDItem* guests = Node(r.get(), rooms, "GUESTS", "ROOM", "ROOM");
  AddThreeLevelLines(r.get(), floors, rooms, guests);
  const std::string golden = os::Cp1251ToUtf8(
      os::OemToAnsi(testsupport::ReadFile(std::string(KALO_FIXTURES_DIR) + "/three_levels.rpt")));
  EXPECT_EQ(Run(r.get()), golden);
}

TEST_F(RwfKsExecTest, GuestsWithTheirRoomReadByKey) {
  AddRow(db_.Connection(), "GUESTS", {{"ID", 4}, {"ROOM", 999}, {"NAME", "Nobody"}});
  auto r = MakeOwned<tFSCol>();
  tFDItem* guests = Node(r.get(), nullptr, "GUESTS");
  tFDItem* room = Node(r.get(), guests, "ROOMS", "ROOM", "ROOM");
  tFFStr* guest = AddLine(r.get(), vRegStr);
  AddValue(guest, guests, "NAME", 8);
  tFFStr* line = AddLine(r.get(), vRegStr);
  AddText(line, " floor ");
  AddValue(line, room, "FLOOR", 2);
  std::vector<int64_t> counts;  // of the room node after each build
  const std::string text = Run(r.get(), [&](tRWFExec* exec) {
    InstallEventHandler(
        exec, kEvItemMade, ProcToEventHandler(&counts, [](void* s, TComEvent& e) {
          PassEvent(e);
          tFDItemDS* item = static_cast<tEvent_ItemMade*>(e.Data)->Item;
          if (item->Node->Chief == nullptr || item->Node->Chief->Chief == nullptr) return;
          InstallEventHandler(
              item, kEvItemBuild, ProcToEventHandler(s, [](void* s, TComEvent& e) {
                PassEvent(e);
                auto* data = static_cast<tEvent_RunItem*>(e.Data);
                static_cast<std::vector<int64_t>*>(s)->push_back(data->Item->ItemNum());
              }));
        }));
  });
  // The guest of a missing room has no floor line.
  EXPECT_EQ(text,
            "Ivanov  \r\n floor 1 \r\nPetrova \r\n floor 1 \r\nSidorov \r\n floor 2 \r\n"
            "Nobody  \r\n#FFD#\r\n");
  EXPECT_EQ(counts, (std::vector<int64_t>{1, 1, 1, 0}));
}

// A node read by key reads its whole table once in a run when its chief's
// records are many against the table's, else each record by key (those
// reads go through the table's key cache): both print the same, a run
// after a change reads the table again, and an empty table has no records.
TEST_F(RwfKsExecTest, ANodeReadByKeyPrintsTheSameWhetherItsTableIsReadWholeOrByKey) {
  TMeridDB_Connection* c = db_.Connection();
  AddRow(c, "GUESTS", {{"ID", 4}, {"ROOM", 999}, {"NAME", "Nobody"}});
  auto r = MakeOwned<tFSCol>();
  r->Flags = efNoPaging;
  tFDItem* guests = Node(r.get(), nullptr, "GUESTS");
  tFDItem* room = Node(r.get(), guests, "ROOMS", "ROOM", "ROOM");
  tFDItem* photo = Node(r.get(), guests, "PHOTOTAB", "ID", "ID");
  tFFStr* line = AddLine(r.get(), vRegStr);
  AddRecordValue(line, guests, "NAME", 8);
  AddRecordValue(line, room, "FLOOR", 2);
  AddRecordValue(line, photo, "ID", 2);
  Owned<tRWFExec> exec(CreateRWFExec(c));
  exec->SetReport(r.get(), false);
  exec->PrepareExec();
  auto* rooms = dynamic_cast<TKsHandler*>(static_cast<tASubd*>(c->DBMS())->SubSchemaOpen("ROOMS"));
  ASSERT_NE(rooms, nullptr);
  // The text of a run and whether it read rooms by key.
  auto run = [&] {
    rooms->KeyCache().ClearCache();
    TMemoryStream out;
    exec->Output = &out;
    exec->StartExec();
    exec->Execute();
    return std::pair{std::string(out.Memory(), static_cast<size_t>(out.Size())),
                     rooms->KeyCache().Count() > 0};
  };
  // Two guests share room 101; room 999 is missing until it is added.
  const std::string before = "Ivanov  1   \r\nPetrova 1   \r\nSidorov 2   \r\nNobody      \r\n";
  const std::string after = "Ivanov  1   \r\nPetrova 1   \r\nSidorov 2   \r\nNobody  9   \r\n";
  EXPECT_EQ(run(), std::pair(before, false));
  AddRow(c, "ROOMS", {{"ROOM", 999}, {"FLOOR", 9}});
  EXPECT_EQ(run(), std::pair(after, false));
  // Rooms no guest lives in make the table large against four guests.
  for (int n = 0; n < 80; ++n) AddRow(c, "ROOMS", {{"ROOM", 1000 + n}, {"FLOOR", 5}});
  EXPECT_EQ(run(), std::pair(after, true));
}

// A name written through a dataset is stored in 866 and prints as itself,
// both as a record value and to a formula reading it from its node.
TEST_F(RwfKsExecTest, ACyrillicNameWrittenThroughADatasetPrintsAsItself) {
  AddRow(db_.Connection(), "GUESTS", {{"ID", 4}, {"ROOM", 201}, {"NAME", "Ёлкина"}});
  Owned<tFSCol> r = GuestNamesWith("nodevalue('Гости', 'NAME').value.upper()");
  EXPECT_EQ(os::Utf8ToCp1251(Run(r.get())),
            "Ivanov  IVANOV\r\nPetrova PETROVA\r\nSidorov SIDOROV\r\nЁлкина  ЁЛКИНА\r\n");
}

// A formula asks the schema's closed-field rule before it reads a node's
// field, and is refused with the schema's own message.
TEST_F(RwfKsExecTest, AFormulaCannotReadAClosedField) {
  Owned<tFSCol> r = GuestNamesWith("nodevalue('Гости', 'ROOM').value");
  TSchemaDef* schema = db_.Connection()->DBMS()->Schema();
  const TComEventHandler closed = ProcToEventHandler([](void*, TComEvent& event) {
    auto* data = static_cast<TEvent_SchemaDef_IsSecretField*>(event.Data);
    data->Answer = data->TableName == "GUESTS" && data->FieldName == "ROOM";
    event.Handled = true;
  });
  InstallEventHandler(schema, kEvIsSecretField, closed);
  const std::string error = ErrorText([&] { Run(r.get()); });
  RemoveEventHandler(schema, kEvIsSecretField, closed);
  EXPECT_NE(error.find("Запрещен доступ к полю GUESTS.ROOM."), std::string::npos) << error;
  EXPECT_EQ(Run(r.get()), "Ivanov  101\r\nPetrova 101\r\nSidorov 201\r\n");
}

TEST_F(RwfKsExecTest, NodesSortByTheirFieldsAndTotalOverTheGroupsSet) {
  AddRow(db_.Connection(), "FLOORS", {{"FLOOR", 3}, {"TITLE", "Third"}});
  auto r = MakeOwned<tFSCol>();
  r->Flags = efNoPaging;
  tFDItem* floors = Node(r.get(), nullptr, "FLOORS");
  tFDItem* rooms = Node(r.get(), floors, "ROOMS", "FLOOR", "FLOOR");
  tFDItem* guests = Node(r.get(), rooms, "GUESTS", "ROOM", "ROOM");
  floors->SortList = NewFieldList(Table("FLOORS"), 1);
  floors->SortList->Fields[0] = static_cast<int16_t>(-mdbapi::FieldNum(Table("FLOORS"), "FLOOR"));
  tFFStr* floor = AddLine(r.get(), vRegStr);
  AddRecordValue(floor, floors, "TITLE", 7);
  // The guests of the floor's rooms, and of every floor.
  for (tFDItem* group : {rooms, floors}) {
    auto* total = new tRFGroupTotal();
    total->SrcNode = guests;
    total->SrcFName = "ID";
    total->ManNode = floors;
    total->GrpNode = group;
    total->FuncType = fCount;
    total->EventType = neNewCurRec;
    total->VisLen = 2;
    floor->AddField(total);
  }
  // Floor 3 has no rooms: its total is not computed and prints empty.
  EXPECT_EQ(Run(r.get()), "Third    3 \r\nSecond 1 3 \r\nFirst  2 3 \r\n");
}

}  // namespace

namespace {

// The application events answered while the handlers are installed.
class RwfKsHandlersTest : public RwfKsExecTest {
 protected:
  void SetUp() override {
    RwfKsExecTest::SetUp();
    InstallRWFHandlers(true);
  }
  void TearDown() override { InstallRWFHandlers(false); }

  // Two top nodes over GUESTS, the first with `nodeFlags` (an outside set)
  // and given to `first` when asked.
  Owned<tFSCol> TwoGuestLists(uint16_t flags, uint16_t nodeFlags = nfExtUse,
                              tFDItem** first = nullptr) {
    auto r = MakeOwned<tFSCol>();
    r->Flags = flags | efNoPaging;
    tFDItem* outside = Node(r.get(), nullptr, "GUESTS");
    outside->Flags |= nodeFlags;
    if (first != nullptr) *first = outside;
    tFDItem* all = Node(r.get(), nullptr, "GUESTS");
    AddValue(AddLine(r.get(), vRegStr), outside, "NAME", 8);
    tFFStr* line = AddLine(r.get(), vRegStr);
    AddText(line, "* ");
    AddValue(line, all, "NAME", 8);
    return r;
  }
  // Runs `report` the way the report runner does with `dataset` as the
  // caller's dataset.
  std::string RunWith(tFSCol* report, TObject* dataset) {
    TRWFExecutor executor;
    executor.Connection = db_.Connection();
    TEvent_RwfDataset use{dataset, &executor, true};
    SendEvent(GetAppEventList(), kEvUseExtRwfParam, &use);
    Owned<tRWFExec> exec(CreateDataBaseRwfExec(db_.Connection()));
    EXPECT_NE(exec.get(), nullptr);
    if (exec == nullptr) return "";
    exec->SetReport(report, false);
    TMemoryStream out;
    exec->Output = &out;
    SendEventEx(&executor, kEvRwfRun, exec.get(), ProcToEventHandler([](void*, TComEvent& e) {
      auto* run = static_cast<tRWFExec*>(e.Data);
      run->PrepareExec();
      run->StartExec();
      run->Execute();
    }));
    return std::string(out.Memory(), static_cast<size_t>(out.Size()));
  }
};

TEST_F(RwfKsHandlersTest, TheCallersDatasetNarrowsOnlyOutsideSetNodes) {
  Owned<TMeridDB_Table> guests(db_.Connection()->OpenDataSet("GUESTS", true));
  guests->First();
  guests->Next();
  ASSERT_EQ(guests->RecNo(), 2);
  const std::string others = "* Ivanov  \r\n* Petrova \r\n* Sidorov \r\n";
  struct Case {
    uint16_t flags;
    TObject* dataset;
    std::string text;
  } cases[] = {
      // The current record only.
      {efRecord, guests.get(), "Petrova \r\n" + others},
      // The dataset's whole selection.
      {0, guests.get(), "Ivanov  \r\nPetrova \r\nSidorov \r\n" + others},
      // No engine dataset: nothing narrows.
      {efRecord, db_.Connection(), "Ivanov  \r\nPetrova \r\nSidorov \r\n" + others},
  };
  for (const Case& c : cases) {
    Owned<tFSCol> report = TwoGuestLists(c.flags);
    EXPECT_EQ(RunWith(report.get(), c.dataset), c.text) << c.flags;
  }
}

TEST_F(RwfKsHandlersTest, AnEmptyDatasetAsksForNoRecordRestriction) {
  // A dataset over GUESTS with nothing selected: no current record to keep.
  Owned<TMeridDB_Table> guests(db_.Connection()->OpenDataSet("GUESTS", true));
  const int32_t zero = 0;
  guests->Selection()->KeySelect(opAnd, ftEqual, "", &zero);
  ASSERT_EQ(guests->Selection()->tItemNum(), 0);
  Owned<tFSCol> report = TwoGuestLists(efRecord);
  EXPECT_EQ(RunWith(report.get(), guests.get()), "* Ivanov  \r\n* Petrova \r\n* Sidorov \r\n");
}

// A sorted dataset orders the externally ordered nodes; a node's own sort
// field wins over the dataset's key on the same field.
TEST_F(RwfKsHandlersTest, ASortedDatasetOrdersTheExternallyOrderedNodes) {
  Owned<TMeridDB_Table> guests(db_.Connection()->OpenDataSet("GUESTS", true));
  const int16_t name = static_cast<int16_t>(mdbapi::FieldNum(Table("GUESTS"), "NAME"));
  guests->Selection()->SetSortFieldByNum(name, stDescend);
  guests->Selection()->Sort();
  ASSERT_TRUE(guests->Selection()->Sorted);
  struct Case {
    bool ownSort;
    std::string text;
  } cases[] = {
      {false, "Sidorov \r\nPetrova \r\nIvanov  \r\n* Ivanov  \r\n* Petrova \r\n* Sidorov \r\n"},
      {true, "Ivanov  \r\nPetrova \r\nSidorov \r\n* Ivanov  \r\n* Petrova \r\n* Sidorov \r\n"},
  };
  for (const Case& c : cases) {
    tFDItem* ordered = nullptr;
    Owned<tFSCol> report = TwoGuestLists(0, nfExtSort, &ordered);
    if (c.ownSort) {
      ordered->SortList = NewFieldList(Table("GUESTS"), 1);
      ordered->SortList->Fields[0] = name;
    }
    EXPECT_EQ(RunWith(report.get(), guests.get()), c.text) << c.ownSort;
  }
}

// A dataset sorted by a field of a table merged into its rows orders the
// externally ordered nodes too: the node's table takes the same merge
// first, as its own rows lack that field.
TEST_F(RwfKsHandlersTest, ADatasetSortedByAMergedFieldGivesTheNodesTheMerge) {
  Owned<TMeridDB_Table> guests(db_.Connection()->OpenDataSet("GUESTS", true));
  tTabSelect* selection = guests->Selection();
  tAHandler* handler =
      mdbapi::GetOwnDataBase(selection)->SubSchemaOpen(selection->Record()->DataFName());
  ASSERT_NE(handler, nullptr);
  // The guests' rows followed by their room's ROOM and FLOOR.
  handler->fnMergePrimitive(
      selection, static_cast<int16_t>(mdbapi::FieldNum(Table("GUESTS"), "ROOM")), 1, "ROOMS", "");
  tIARecord* record = selection->Record();
  ASSERT_TRUE(record->IsCompaund());
  const int16_t floor = static_cast<int16_t>(record->GetOwnRecFromNum(1)->FieldNum() + 2);
  const int16_t name = static_cast<int16_t>(mdbapi::FieldNum(Table("GUESTS"), "NAME"));
  // By floor, and on one floor by name from the end.
  selection->SetSortFieldByNum(floor, stAscend);
  selection->SetSortFieldByNum(name, stDescend);
  selection->Sort();
  ASSERT_TRUE(selection->Sorted);
  Owned<tFSCol> report = TwoGuestLists(0, nfExtSort);
  EXPECT_EQ(RunWith(report.get(), guests.get()),
            "Petrova \r\nIvanov  \r\nSidorov \r\n* Ivanov  \r\n* Petrova \r\n* Sidorov \r\n");
}

TEST_F(RwfKsHandlersTest, ExecutorsOnlyForEngineConnections) {
  EXPECT_EQ(CreateDataBaseRwfExec(nullptr), nullptr);
  Owned<tRWFExec> exec(CreateDataBaseRwfExec(db_.Connection()));
  ASSERT_NE(exec.get(), nullptr);
  EXPECT_EQ(exec->Connection, db_.Connection());
  EXPECT_EQ(exec->Flag, 0);
}

}  // namespace

namespace {

// A sub-report over FLOORS run from a field of the main report's floors.
class RwfKsSubReportTest : public RwfKsExecTest {
 protected:
  std::string RunMain(bool forNode, uint16_t subNodeFlags) {
    auto sub = MakeOwned<tFSCol>();
    sub->Flags = efNoPaging;
    tFDItem* subFloors = Node(sub.get(), nullptr, "FLOORS");
    subFloors->Flags |= subNodeFlags;
    AddRecordValue(AddLine(sub.get(), vRegStr), subFloors, "TITLE", 6);
    SaveReport(sub.get(), dir_.path() + "/SUB.RWF");
    auto r = MakeOwned<tFSCol>();
    r->Flags = efNoPaging;
    r->FileName = dir_.path() + "/MAIN.RWF";
    tFDItem* floors = Node(r.get(), nullptr, "FLOORS");
    tFFStr* line = AddLine(r.get(), vRegStr);
    AddText(line, "<");
    auto* f = new tRFReport();
    f->ReportName = "SUB.RWF";
    f->SrcNode = f->ManNode = floors;
    f->EventType = neNewCurRec;
    f->ExecForNode = forNode;
    line->AddField(f);
    AddText(line, ">");
    return Run(r.get());
  }
  TempDir dir_;
};

TEST_F(RwfKsSubReportTest, OutsideSetNodesReadTheRowOrTheSetOfTheirParent) {
  // Row mode: each run reads the parent's current floor only.
  EXPECT_EQ(RunMain(false, nfExtUse), "<First >\r\n<Second>\r\n");
  // Set mode: the parent's whole set.
  EXPECT_EQ(RunMain(true, nfExtUse), "<First \r\nSecond>\r\n<First \r\nSecond>\r\n");
  // A node that is no outside set reads its table.
  EXPECT_EQ(RunMain(false, 0), "<First \r\nSecond>\r\n<First \r\nSecond>\r\n");
}

}  // namespace

namespace {

// A codifier CODES (CODE of 4 levels, SIGN, NOTE) and ITEMS whose CODE
// points into it.
void DescribeCodedItems(TSchemaDef* d) {
  using namespace dbtest;
  tpSchemaField* code = AddSchemaField(d, new TpSchemaSpecField(d), "CODE", "", indCode, 4);
  tpSchemaField* sign = AddSchemaField(d, new tpSchemaField(d), "SIGN", "", indByte, 3);
  tpSchemaField* note = AddSchemaField(d, new tpSchemaField(d), "NOTE", "", indASCII, 4);
  tpSchemaField* id = AddSchemaField(d, new tpSchemaField(d), "ID", "", indLongInt, 11);
  TSubSchema* codes = AddTable(d, "CODES", "Коды", kSubKindEngine);
  Use(codes, code, kSfMain | kSfUnique);
  Use(codes, sign, kSfKey | kSfCodeService);
  Use(codes, note, kSfData);
  codes->PutModeOpen(7);
  TSubSchema* items = AddTable(d, "ITEMS", "Статьи", kSubKindEngine);
  Use(items, id, kSfMain | kSfUnique);
  Use(items, code, kSfKey);
  Use(items, note, kSfData);
}

class RwfKsCodesTest : public ::testing::Test {
 protected:
  RwfKsCodesTest() : db_(DescribeCodedItems) {}
  void SetUp() override {
    InstallReportFactoryAnswer();
    TMeridDB_Connection* c = db_.Connection();
    for (auto [code, note] : {std::pair{"1", "A"}, {"1.1", "A1"}, {"2", "B"}}) {
      AddRow(c, "CODES", {{"CODE", code}, {"NOTE", note}});
    }
    int id = 0;
    for (auto [code, note] : {std::pair{"1.1", "x"}, {"1", "y"}, {"2.1", "z"}}) {
      AddRow(c, "ITEMS", {{"ID", ++id}, {"CODE", code}, {"NOTE", note}});
    }
  }
  TObject* Table(const std::string& name) {
    return mdbapi::GetTableDescr(db_.Connection()->GetDBSchemaSpecObject(), name);
  }
  // Every code with the items of its branch (kind `link`).
  std::string Run(RequestType link) {
    auto r = MakeOwned<tFSCol>();
    r->Flags = efNoPaging;
    tFDItem* codes = AddNode(r.get(), Table("CODES"), nullptr, "", "");
    tFDItem* items = AddNode(r.get(), Table("ITEMS"), codes, "CODE", "CODE");
    items->Link = link;
    AddValue(AddLine(r.get(), vRegStr), codes, "NOTE", 3);
    tFFStr* item = AddLine(r.get(), vRegStr);
    AddText(item, "  ");
    AddValue(item, items, "NOTE", 2);
    return RunReport(db_.Connection(), r.get());
  }
  EngineConnection db_;
};

TEST_F(RwfKsCodesTest, ItemsFollowTheBranchesOfTheirCodes) {
  // Below the code only; the code and below it.
  EXPECT_EQ(Run(slCodeAll), "A  \r\n  x \r\nA1 \r\nB  \r\n  z \r\n");
  EXPECT_EQ(Run(slRootAll), "A  \r\n  x \r\n  y \r\nA1 \r\n  x \r\nB  \r\n  z \r\n");
}

// The walk over both code lists with several parent codes at once: nested
// parents, a child equal to a parent and a child of no parent.
TEST_F(RwfKsCodesTest, TheCodeListsAreWalkedInStep) {
  AddRow(db_.Connection(), "ITEMS", {{"ID", 4}, {"CODE", "3"}, {"NOTE", "w"}});
  AddRow(db_.Connection(), "ITEMS", {{"ID", 5}, {"CODE", "1.1.1"}, {"NOTE", "v"}});
  // The notes of the items left in `set`.
  auto notes = [this](tMAB* set) {
    tASubd* db = mdbapi::GetOwnDataBase(Table("ITEMS"));
    Owned<tTable> rows(dynamic_cast<TKsHandler*>(db->SubSchemaOpen("ITEMS"))->GetEmptyTable());
    auto* table = dynamic_cast<TAKsTable*>(rows.get());
    table->KeyRecovery();
    mdbapi::FilterTable(set, table);
    std::string text;
    for (int32_t n = 1; n <= rows->tItemNum(); ++n) {
      rows->ItemGet(n);
      text += rows->Record()->GetFieldAddr(3)[0];
    }
    std::sort(text.begin(), text.end());
    return text;
  };
  struct Case {
    const char* parentNote;  // "" all codes
    RequestType kind;
    const char* items;
  } cases[] = {
      {"", slCodeAll, "vxz"},
      {"", slRootAll, "vxyz"},
      {"A1", slCodeAll, "v"},
      {"A1", slRootAll, "vx"},
  };
  for (const Case& c : cases) {
    tMAB* parent = mdbapi::GetRecRelTable(Table("CODES"));
    tMAB* child = mdbapi::GetRecRelTable(Table("ITEMS"));
    if (*c.parentNote != '\0') {
      char note[8] = {};
      std::strcpy(note, c.parentNote);
      mdbapi::Select(parent, opAnd, slEqual, 3, note, nullptr);
    }
    SelectSubordinateCodes(child, Table("ITEMS"), 2, parent, Table("CODES"), 1, c.kind);
    EXPECT_EQ(notes(child), c.items) << c.parentNote << " " << int(c.kind);
    for (tMAB* set : {parent, child}) {
      TObject* object = set;
      mdbapi::FreeDBHandle(object);
    }
  }
  int temporary = 0;
  mdbapi::ForEachTableDescr(Table("ITEMS"), [&](TSubSchema* t) {
    temporary += t->GetSubSchemaName().rfind('$', 0) == 0 ? 1 : 0;
  });
  EXPECT_EQ(temporary, 0) << "the temporary code tables are dropped";
}

}  // namespace
