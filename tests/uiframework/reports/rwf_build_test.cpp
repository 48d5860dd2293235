// The report model and its factory tree: saving and loading give the same
// bytes and model, the options that saving drops or refuses, the notices of
// nodes that no longer fit the database, and the factory request.
#include "uiframework/reports/rwf_build.h"

#include <gtest/gtest.h>

#include "descriptions/components/factory.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "tests/support/error_text.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/reports/report_open.h"

namespace {

using namespace reporttest;

// Takes the path of a save: SetupReport fills a factory tree from the report, then the tree is
// written to memory. The report stays with the caller, which may change it and call again. An
// error raised by either step passes through, as the test of unknown bits needs.
std::string Bytes(tFSCol* report) {
  Owned<tFSColFactory> root = MakeOwned<tFSColFactory>();
  SetupReport(root.get(), report);
  TMemoryStream s;
  WriteRWFFactory(s, root.get());
  return std::string(s.Memory(), static_cast<size_t>(s.Size()));
}

Owned<tFSColFactory> Factory(const std::string& bytes) {
  TMemoryStream s;
  s.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing leaves the position at the end, so without this step the reader would find no data.
  s.SetPosition(0);
  return Owned<tFSColFactory>(ReadRWFFactory(s));
}

template <class F>
F* Add(tFFStr* line, tFDItem* node) {
  auto* f = new F();
  // The constexpr test drops the assignment for field classes that do not derive from tARFNode; a
  // plain if would still have to compile it for them.
  if constexpr (std::is_base_of_v<tARFNode, F>) f->SrcNode = node;
  f->ManNode = node;
  f->VisLen = 6;
  line->AddField(f);
  return f;
}

class RwfBuildTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallReportFactoryAnswer(); }

  // Floors and their rooms with a field of every kind that stands on nodes.
  Owned<tFSCol> Report() {
    auto r = MakeOwned<tFSCol>();
    r->PageSize = 50;
    r->CommonCode = os::AnsiToOem("def f(): return 'Итого'");
    // The tree has a root of its own at index 0, so floors becomes Item(1) and rooms Item(2); the
    // tests below rely on this order.
    tFDItem* floors = AddNode(r.get(), hotel, nullptr, "FLOORS");
    tFDItem* rooms = AddNode(r.get(), hotel, floors, "ROOMS", "FLOOR", "FLOOR");
    rooms->Name = os::AnsiToOem("Ответств.");
    rooms->Flags = nfExtSort;
    PFieldList sort = NewFieldList(rooms->Table(), 1);
    sort->Fields[0] = -1;
    rooms->SortList = sort;
    tFFStr* line = AddLine(r.get(), vRegStr, vNoSplit);
    auto* value = Add<tRFValue>(line, rooms);
    value->SrcFName = "ROOM";
    value->FieldName = "Номер";
    value->EventType = neNewCurRec;
    // The top bit is set so that a loss of width on the way through the file shows up: the value
    // must come back as 0x80000004.
    value->VisFlag = 0x80000000u | 0x4;
    value->Font = {static_cast<uint16_t>(fsTrueType | 0x10), "Arial", 1.5, "red"};
    Add<tRFNumber>(line, rooms);
    auto* part = Add<tRFPartValue>(line, nullptr);
    // A link to another field of the same report, which loading has to point at the new copy of
    // that field and not at this one.
    part->SrcField = value;
    auto* total = Add<tRFGroupTotal>(AddLine(r.get(), vUnderLnStr), rooms);
    total->FuncType = fCount;
    total->GrpNode = floors;
    auto* sub = Add<tRFReport>(r->Line(1), floors);
    sub->ReportName = "SUB.RWF";
    sub->ExecForNode = true;
    auto* param = Add<tRFParam>(r->Line(1), nullptr);
    param->StrData = kFirstPageAlias;
    return r;
  }

  Hotel hotel;
};

TEST_F(RwfBuildTest, SavedAndLoadedReportsAreTheSame) {
  Owned<tFSCol> report = Report();
  const std::string bytes = Bytes(report.get());
  Owned<tFSColFactory> root = Factory(bytes);
  Owned<tFSCol> loaded(BuildReport(&hotel.connection, root.get(), true));
  EXPECT_TRUE(root->ErrorList().empty());
  // Equal bytes alone would not reveal something that saving leaves out, as it would be missing
  // both times. The checks that follow therefore look at the loaded objects themselves.
  EXPECT_EQ(Bytes(loaded.get()), bytes);

  ASSERT_EQ(loaded->Nodes()->Count(), 3);
  tFDItem* floors = loaded->Nodes()->Item(1);
  tFDItem* rooms = loaded->Nodes()->Item(2);
  EXPECT_EQ(rooms->Chief, floors);
  EXPECT_EQ(rooms->Flags, nfExtSort);
  ASSERT_NE(rooms->SortList, nullptr);
  EXPECT_EQ(rooms->SortList->Fields, std::vector<int16_t>{-1});
  EXPECT_EQ(loaded->CommonCode, report->CommonCode);
  EXPECT_EQ(loaded->PageSize, 50);
  auto* value = dynamic_cast<tRFValue*>(loaded->Line(0)->Field(0));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->VisFlag, 0x80000004u);
  EXPECT_EQ(value->Font.Name, "Arial");
  EXPECT_EQ(value->Font.Interval, 1.5);
  EXPECT_EQ(dynamic_cast<tRFPartValue*>(loaded->Line(0)->Field(2))->SrcField, value);
  auto* total = dynamic_cast<tRFGroupTotal*>(loaded->Line(1)->Field(0));
  EXPECT_EQ(total->GrpNode, floors);
  EXPECT_EQ(total->SrcNode, rooms);
  EXPECT_EQ(dynamic_cast<tRFParam*>(loaded->Line(1)->Field(2))->StrData, kFirstPageAlias);
}

TEST_F(RwfBuildTest, SavingDropsRunMarksAndRefusesUnknownBits) {
  Owned<tFSCol> report = Report();
  tFDItem* rooms = report->Nodes()->Item(2);
  rooms->Flags = nfExtSort | 0x4000 | 0x8000;
  // Without fsTrueType the font name stays out.
  auto* value = report->Line(0)->Field(0);
  value->Font.Style = 0x10;
  Owned<tFSColFactory> root = Factory(Bytes(report.get()));
  Owned<tFSCol> loaded(BuildReport(&hotel.connection, root.get(), true));
  EXPECT_EQ(loaded->Nodes()->Item(2)->Flags, nfExtSort);
  EXPECT_EQ(loaded->Line(0)->Field(0)->Font.Name, "");

  // 0x0101 is 256 + 1 = 257, the number in the expected message. Here the save itself throws,
  // inside Bytes.
  rooms->Flags = 0x0101;
  EXPECT_EQ(ErrorText([&] { Bytes(report.get()); }),
            "Неизвестная комбинация опций узла отчета 257");
}

TEST_F(RwfBuildTest, ANodeOnAGoneTableIsNoticed) {
  Owned<tFSCol> report = Report();
  Owned<tFSColFactory> root = Factory(Bytes(report.get()));
  auto* tree = As<TReqOwnerComponent>(root->pTree());
  auto* rooms = As<tFDItemFactory>(tree->Child("item3"));
  auto* steps = As<TReqOwnerComponent>(rooms->TransfInfo());
  // The change is made in the factory tree after the save, so the report itself is intact and the
  // missing table is met by BuildReport.
  As<tTransfInfo>(steps->Child("Item2"))->SetTable("GONE");
  // With false as the last argument the node's trouble is collected in ErrorList and the call
  // returns; with true, as further down, it is thrown.
  Owned<tFSCol> loaded(BuildReport(&hotel.connection, root.get(), false));
  // The node's name, then its path's specified name (its step leaves FLOOR
  // towards a table that is gone).
  ASSERT_EQ(root->ErrorList().size(), 1u);
  EXPECT_EQ(root->ErrorList()[0],
            "Ошибки в узле отчета\r\nНаименование узла: Ответств. : FLOOR-():\r\n"
            "Не найден описатель таблицы \"GONE\".");
  EXPECT_EQ(ErrorText([&] { BuildReport(&hotel.connection, root.get(), true); }),
            "Ошибки в узле отчета");
}

// A node that is its own chief, at once or through another, would make
// every walk up the tree endless: the file is refused by the node's name,
// when it is built and when it is opened.
TEST_F(RwfBuildTest, AChiefChainThatComesBackIsRefusedByTheNodesName) {
  const std::string bytes = Bytes(Report().get());
  // The first pair makes rooms its own chief. The second puts floors under rooms, which already
  // stands under floors, so a walk up goes item2, item3, item2.
  const std::pair<const char*, const char*> cycles[] = {{"item3", "item3"}, {"item2", "item3"}};
  for (const auto& [node, chief] : cycles) {
    SCOPED_TRACE(node);
    // Built anew for each case, since SetOwnerNode changes the tree and the first cycle would
    // otherwise remain in the second.
    Owned<tFSColFactory> root = Factory(bytes);
    auto* tree = As<TReqOwnerComponent>(root->pTree());
    As<tFDItemFactory>(tree->Child(node))->SetOwnerNode(tree->Child(chief));
    // A cycle is thrown even with false, unlike the missing table above, which is merely listed.
    const std::string text = ErrorText([&] { BuildReport(&hotel.connection, root.get(), false); });
    EXPECT_EQ(text.rfind("Файл отчета поврежден: узел \"", 0), 0u) << text;
    EXPECT_NE(text.find("\" подчинен сам себе"), std::string::npos) << text;
    // Where two nodes form the cycle either could be the one named, so the name is checked just
    // for the node that is its own chief.
    if (std::string(node) == chief) {
      EXPECT_NE(text.find("Ответств."), std::string::npos) << text;
    }

    TMemoryStream stream;
    // Writing does not stop at the cycle, so the damaged tree reaches the stream, and opening it
    // must give the same text as building did.
    WriteRWFFactory(stream, root.get());
    stream.SetPosition(0);
    bool mismatch = false;
    EXPECT_EQ(ErrorText([&] { OpenRForm(&hotel.connection, "SELF.RWF", &stream, mismatch); }),
              text);
  }
}

TEST_F(RwfBuildTest, TheFactoryRequestAnswersReportsAndFields) {
  Owned<tFSCol> report = Report();
  Owned<TComponent> f(factory::CreateFactoryByObject(report.get(), nullptr, ""));
  EXPECT_NE(As<tFSColFactory>(f.get()), nullptr);
  Owned<TComponent> field(factory::CreateFactoryByObject(report->Line(0)->Field(1), nullptr, "x"));
  EXPECT_NE(As<tRFNumberFactory>(field.get()), nullptr);
  EXPECT_EQ(field->Name(), "x");

  tFSColFactory empty;
  EXPECT_EQ(ErrorText([&] { BuildReport(&hotel.connection, &empty, false); }), _SReportWithoutTree);
}

}  // namespace
