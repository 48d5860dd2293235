// The report model: opening reports (the new root, nodes that no longer
// fit), the page fields, designer texts, use counters, the chief-node
// parameters and the checks of group totals.
#include "uiframework/reports/report_model.h"

#include <gtest/gtest.h>

#include "core/text/short_str.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/req_const.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/reports/report_open.h"
#include "uiframework/reports/report_params.h"
#include "uiframework/reports/rwf_build.h"

namespace {

using namespace reporttest;

std::string Oem(const std::string& s) { return os::AnsiToOem(s); }

class ReportModelTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallReportFactoryAnswer(); }

  // Floors, rooms, guests below the root.
  Owned<tFSCol> Chain() {
    auto r = MakeOwned<tFSCol>();
    floors = AddNode(r.get(), hotel, nullptr, "FLOORS");
    rooms = AddNode(r.get(), hotel, floors, "ROOMS", "FLOOR", "FLOOR");
    guests = AddNode(r.get(), hotel, rooms, "GUESTS", "ROOM", "ROOM");
    return r;
  }
  // The report saved and opened again.
  tFSCol* Reopen(tFSCol* report, bool strict, bool* mismatch = nullptr) {
    Owned<tFSColFactory> root = MakeOwned<tFSColFactory>();
    SetupReport(root.get(), report);
    TMemoryStream s;
    WriteRWFFactory(s, root.get());
    s.SetPosition(0);
    if (strict) return OpenRWF(&hotel.connection, "/tmp/R.RWF", &s);
    bool m = false;
    tFSCol* opened = OpenRForm(&hotel.connection, "/tmp/R.RWF", &s, m);
    if (mismatch != nullptr) *mismatch = m;
    return opened;
  }

  Hotel hotel;
  tFDItem* floors = nullptr;
  tFDItem* rooms = nullptr;
  tFDItem* guests = nullptr;
};

TEST_F(ReportModelTest, AFirstNodeOnATableGetsANewRoot) {
  auto r = MakeOwned<tFSCol>();
  r->SetNodes(new tFDCollection(hotel.Table("FLOORS")));
  ASSERT_EQ(r->Nodes()->Count(), 1);
  EXPECT_EQ(r->Nodes()->Item(0)->Flags, nfExtUse);
  Owned<tFSCol> opened(Reopen(r.get(), true));
  ASSERT_EQ(opened->Nodes()->Count(), 2);
  tFDItem* root = opened->Nodes()->Item(0);
  EXPECT_EQ(root->Table(), nullptr);
  EXPECT_EQ(opened->Nodes()->Item(1)->Chief, root);
  EXPECT_EQ(opened->Nodes()->Item(1)->Table(), hotel.Table("FLOORS"));
  EXPECT_EQ(opened->FileName, "/tmp/R.RWF");
}

TEST_F(ReportModelTest, ANodeThatNoLongerFitsIsDroppedAndRefused) {
  Owned<tFSCol> r = Chain();
  rooms->Flags |= nfInvalid;
  auto* value = new tRFValue();
  value->SrcNode = value->ManNode = guests;
  value->SrcFName = "NAME";
  AddLine(r.get(), vRegStr)->AddField(value);
  EXPECT_EQ(ErrorText([&] { Owned<tFSCol> o(Reopen(r.get(), true)); }),
            "Отчет не соответствует структуре БД!\rОбратитесь к администратору.\r");
  // Without raising: the node goes with its descendants and their fields.
  bool mismatch = false;
  Owned<tFSCol> opened(Reopen(r.get(), false, &mismatch));
  EXPECT_TRUE(mismatch);
  ASSERT_EQ(opened->Nodes()->Count(), 2);
  EXPECT_EQ(opened->Nodes()->Item(1)->Table(), hotel.Table("FLOORS"));
  EXPECT_EQ(opened->Line(0)->Count(), 0);
}

TEST_F(ReportModelTest, PageFieldsAreAddedOnlyWhenBothAreMissing) {
  struct Case {
    const char* name;
    std::vector<const char*> aliases;  // fields the record has
    int fields;                        // afterwards
  };
  for (const Case& c : std::vector<Case>{{"no fields", {}, 2},
                                         {"another field", {"ДАТА"}, 3},
                                         {"the current page only", {kCurrentPageAlias}, 1},
                                         {"both", {kFirstPageAlias, kCurrentPageAlias}, 2}}) {
    tFDCollection nodes;
    auto* record = new tMemRecord(2, "", "");
    for (const char* alias : c.aliases) {
      record->AddField(indLongInt, 0, "", alias, "");
      record->SetAlias(record->FieldNum(), alias, alias);
    }
    record->AllocateRecord();
    if (record->FieldNum() > 0) {
      const int32_t seven = 7;
      record->SetField(1, &seven);
    }
    nodes.SetParamRec(record);
    nodes.InsertTechFields();
    EXPECT_EQ(record->FieldNum(), c.fields) << c.name;
    if (c.fields == 2 + static_cast<int>(c.aliases.size())) {
      const int first = record->FieldFromName(kFirstPageAlias);
      ASSERT_GT(first, 0) << c.name;
      EXPECT_EQ(record->GetAsIntegerByNumber(static_cast<int16_t>(first)), 1) << c.name;
      EXPECT_EQ(record->GetAsIntegerByNumber(record->FieldFromName(kCurrentPageAlias)), 1);
      if (c.fields == 3) {
        EXPECT_EQ(record->GetAsIntegerByNumber(1), 7) << "data kept";
      }
    }
  }
}

TEST_F(ReportModelTest, DesignerTextsOfTotalsAndOtherKinds) {
  Owned<tFSCol> r = Chain();
  rooms->Name = Oem("Номера");
  tRFGroupTotal count;
  count.FuncType = fCount;
  count.SrcNode = rooms;
  count.SrcFName = "ROOM";
  EXPECT_EQ(count.GetAsStr(), Oem("Количество(Номера)"));
  EXPECT_EQ(count.FieldTypeName(), Oem("Итог"));
  tRFGroupTotal sum;
  sum.FuncType = fSumma;
  sum.SrcNode = rooms;
  sum.SrcFName = "ROOM";
  EXPECT_EQ(sum.GetAsStr(), Oem("Сумма(ROOM)"));
  tRFNumber number;
  number.SrcNode = floors;
  EXPECT_EQ(number.GetAsStr(), "N(" + Oem("Этажи") + ")");
  tRFReport sub;
  sub.ReportName = "SUB.RWF";
  EXPECT_EQ(sub.GetAsStr(), Oem("Отчет(SUB.RWF)"));
  tRFPartValue part;
  part.FieldName = "F";
  part.SrcField = &part;
  EXPECT_EQ(part.GetAsStr(), "F");
}

TEST_F(ReportModelTest, UseCountersFollowFieldsAndLinks) {
  Owned<tFSCol> r = Chain();
  guests->Link = slInList;
  AddValue(AddLine(r.get(), vRegStr), guests, "NAME", 8);  // a record use of GUESTS
  auto* total = new tRFGroupTotal();
  total->SrcNode = rooms;
  total->GrpNode = floors;
  r->Line(0)->AddField(total);
  r->SetNFlags();
  struct Uses {
    tFDItem* node;
    uint16_t rec, set;
  };
  // The total uses the sets of ROOMS and FLOORS; GUESTS gives ROOMS a set
  // use (linked "in list"), ROOMS gives FLOORS a record use, FLOORS the root.
  for (const Uses& u : std::vector<Uses>{
           {guests, 1, 0}, {rooms, 0, 2}, {floors, 1, 1}, {r->Nodes()->Item(0), 1, 0}}) {
    EXPECT_EQ(u.node->RecUsers, u.rec) << mdbapi::GetName(u.node->Table());
    EXPECT_EQ(u.node->SetUsers, u.set) << mdbapi::GetName(u.node->Table());
  }
}

TEST_F(ReportModelTest, UpLinkNames) {
  Owned<tFSCol> r = Chain();
  struct Case {
    std::string name;
    tFDItem* node;  // nil: nothing
    int field;
    int level;
  };
  const int floorFields = mdbapi::FieldCount(hotel.Table("FLOORS"));
  for (const Case& c : std::vector<Case>{
           {"FLOOR(1)", rooms, mdbapi::FieldNum(hotel.Table("ROOMS"), "FLOOR"), 1},
           {"TITLE(2)", floors, mdbapi::FieldNum(hotel.Table("FLOORS"), "TITLE"), 2},
           {fnNodePrefix() + "(2)", floors, floorFields + 1, 2},
           {"NAME(1)", nullptr, 0, 0},
           {"ROOM(x)", nullptr, 0, 0},
           {"ROOM", nullptr, 0, 0},
           {"ROOM(0)", nullptr, 0, 0},
           {"ROOM(4)", nullptr, 0, 0},
           {"(1)", nullptr, 0, 0},
       }) {
    tUpLinkInfo info;
    const bool found = GetUpLinkInfo(c.name, guests, info);
    EXPECT_EQ(found, c.node != nullptr) << c.name;
    if (!found || c.node == nullptr) continue;
    EXPECT_EQ(info.Node, c.node) << c.name;
    EXPECT_EQ(info.Field, c.field) << c.name;
    EXPECT_EQ(info.Level, c.level) << c.name;
  }
}

intptr_t gAppResets = 0;
intptr_t AppAnswer(void*, int16_t kind, const std::string&, int32_t) {
  if (kind == kPfReset) ++gAppResets;
  return kind == kPfCount ? 5 : 0;
}

std::string TextOf(intptr_t answer) {
  auto s = reinterpret_cast<PShortString>(answer);
  std::string text = ShortStrToString(s);
  DisposeShortStr(s);
  return text;
}

TEST_F(ReportModelTest, TheNineQuestionsOfTheParameterProtocol) {
  Owned<tFSCol> r = Chain();
  floors->Name = Oem("Этаж");
  TFieldInfoProc previous = AppFieldInfoProc;
  AppFieldInfoProc = &AppAnswer;
  tIARecord* params = r->Nodes()->ParamRec();
  const int roomFields = mdbapi::FieldCount(hotel.Table("ROOMS"));
  const int floorFields = mdbapi::FieldCount(hotel.Table("FLOORS"));
  const int chain = (roomFields + 1) + (floorFields + 1) + 1;
  auto ask = [&](int16_t kind, const std::string& name, int32_t index = 0) {
    return ChiefNodesParamFI(guests, kind, name, index);
  };
  const int roomNo = mdbapi::FieldNum(hotel.Table("ROOMS"), "ROOM");
  EXPECT_EQ(ask(kPfCount, ""), chain + params->FieldNum() + 5);
  EXPECT_EQ(ask(kPfNumber, "ROOM(1)"), roomNo);
  EXPECT_EQ(ask(kPfNumber, kFirstPageAlias), params->FieldFromName(kFirstPageAlias));
  EXPECT_EQ(TextOf(ask(kPfName, "", roomNo)), "ROOM(1)");
  EXPECT_EQ(TextOf(ask(kPfName, "", roomFields + 1)), fnNode(1));
  EXPECT_EQ(TextOf(ask(kPfName, "", chain + 1)), params->FieldName(1));
  EXPECT_EQ(TextOf(ask(kPfTitle, "", roomNo)), "ROOM (ROOMS)");
  EXPECT_EQ(TextOf(ask(kPfTitle, "", roomFields + 1 + 1)), "FLOOR (" + Oem("Этаж") + ")");
  EXPECT_EQ(TextOf(ask(kPfTitle, "", roomFields + 1 + floorFields + 1)), Oem("Этаж"));
  // Addresses: a chain field needs the node's run; page fields always answer.
  EXPECT_EQ(ask(kPfAddress, "ROOM(1)"), 0);
  EXPECT_NE(ask(kPfAddress, kCurrentPageAlias), 0);
  EXPECT_EQ(ask(kPfType, "ROOM(1)"), indLongInt);
  EXPECT_EQ(ask(kPfType, fnNode(1)), 0);
  EXPECT_EQ(ask(kPfSpec, fnNode(1)), reinterpret_cast<intptr_t>(hotel.Table("ROOMS")));
  EXPECT_EQ(ask(kPfFlags, fnNode(1)), 0);
  EXPECT_EQ(ask(kPfFlags, "ROOM(1)"), mdbapi::FieldFlag(hotel.Table("ROOMS"), roomNo));
  gAppResets = 0;
  ask(kPfReset, "");
  r->Nodes()->ParamsPrepared = true;
  ask(kPfReset, "");
  EXPECT_EQ(gAppResets, 1);
  AppFieldInfoProc = previous;
}

TEST_F(ReportModelTest, GroupTotalChecks) {
  Owned<tFSCol> r = Chain();
  struct Case {
    const char* name;
    tFDItem* group;
    tFDItem* source;
    RequestType roomsLink;
    int code;
    tFDItem* node;
  };
  for (const Case& c : std::vector<Case>{
           {"guests by floor", floors, guests, slEqual, 0, nullptr},
           {"a source above its group", guests, floors, slEqual, 1, floors},
           {"a link totals cannot follow", floors, guests, slWildCard, 3, rooms},
           {"guests by room", rooms, guests, slWildCard, 0, nullptr},
       }) {
    rooms->Link = c.roomsLink;
    tGroupTotalCheck check = GetGroupTotalNodesInfo(c.group, c.source);
    EXPECT_EQ(check.Code, c.code) << c.name;
    if (c.code != 0) {
      EXPECT_EQ(check.Node, c.node) << c.name;
    }
  }
  rooms->Link = slWildCard;
  EXPECT_EQ(BadGroupTotalNodesMsg(GetGroupTotalNodesInfo(floors, guests)),
            "узел \"FLOOR-Номера\" связан с вышестоящим \"Этажи\" видом связи \"" +
                std::string(ReqString(1536 + slWildCard)) + "\"");
  EXPECT_EQ(ErrorText([&] { GetGroupTotalNodesInfo(nullptr, guests); }),
            "Проверка корректности узлов отчёта для вычисления итогов. Управляющий узел не задан.");
}

TEST_F(ReportModelTest, RemovingANodeMovesItsChildrenUp) {
  Owned<tFSCol> r = Chain();
  tFFStr* line = AddLine(r.get(), vRegStr);
  auto* number = new tRFNumber();  // stands on ROOMS: goes with it
  number->SrcNode = rooms;
  line->AddField(number);
  auto* guest = AddValue(line, guests, "NAME", 8);
  guest->CENode = rooms;                        // a weak reference: cleared
  r->Nodes()->RemoveItem(r->Nodes()->Item(0));  // the root stays
  r->Nodes()->RemoveItem(rooms);
  ASSERT_EQ(r->Nodes()->Count(), 3);
  EXPECT_EQ(guests->Chief, floors);
  ASSERT_EQ(guests->TransInfo->Count(), 3);
  EXPECT_EQ(guests->TransInfo->Items[1].Table, hotel.Table("ROOMS"));
  EXPECT_EQ(guests->TransInfo->Items[2].Table, hotel.Table("GUESTS"));
  ASSERT_EQ(line->Count(), 1);
  EXPECT_EQ(line->Field(0), guest);
  EXPECT_EQ(guest->CENode, nullptr);
}

TEST_F(ReportModelTest, AReportOpenedByNameDeniesWritingByOthers) {
  Owned<tFSCol> r = Chain();
  TempDir dir;
  const std::string path = dir.path() + "/R.RWF";
  {
    Owned<tFSColFactory> root = MakeOwned<tFSColFactory>();
    SetupReport(root.get(), r.get());
    TFileStream out(path, fmCreate);
    WriteRWFFactory(out, root.get());
    out.Close();
  }
  {
    Owned<TStream> open = GetReadStreamByName(&hotel.connection, path);
    EXPECT_THROW(TFileStream(path, fmOpenReadWrite | fmShareDenyNone), EFOpenError);
    TFileStream reader(path, fmOpenRead | fmShareDenyWrite);  // reading stays allowed
  }
  Owned<tFSCol> opened(OpenRWF(&hotel.connection, path, nullptr));
  EXPECT_EQ(opened->Nodes()->Count(), 4);
  EXPECT_EQ(opened->FileName, path);
  EXPECT_THROW(OpenRWF(&hotel.connection, dir.path() + "/NONE.RWF", nullptr), EFOpenError);
}

}  // namespace
