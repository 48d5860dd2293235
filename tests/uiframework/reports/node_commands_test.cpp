// The node editor's commands over the hotel's report tree: root, FLOORS
// below it, ROOMS below FLOORS.
#include "uiframework/reports/node_commands.h"

#include <gtest/gtest.h>

#include "platform/os/codepage.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/reports/rwf_flags.h"

namespace {

using namespace reporttest;

PTransferInfo PathTo(TObject* table) {
  PTransferInfo path = NewTransInfo(1);
  path->Items[0].Table = table;
  return path;
}

TEST(NodeCommands, AddingAndDeletingNodes) {
  Hotel hotel;
  Owned<tFSCol> report(new tFSCol());
  report->SetNodes(new tFDCollection(nullptr));
  tFDItem* root = report->Nodes()->Item(0);
  std::vector<TObject*> offered;
  TObject* next = hotel.Table("FLOORS");
  auto pick = [&](TObject* from, PTransferInfo& path) {
    offered.push_back(from);
    if (next == nullptr) return false;
    path = PathTo(next);
    return true;
  };
  // On the root both commands offer every table and keep slEqual.
  tFDItem* floors = AddNodeEx(report.get(), root, false, pick);
  ASSERT_NE(floors, nullptr);
  EXPECT_EQ(floors->Link, slEqual);
  EXPECT_EQ(offered.back(), nullptr);
  EXPECT_EQ(NodeLinkImage(floors), -1) << "a free table under the root: no picture";
  // A free table below a node with a chief: slNone and the nested picture.
  next = hotel.Table("ROOMS");
  tFDItem* rooms = AddNodeEx(report.get(), floors, false, pick);
  EXPECT_EQ(offered.back(), nullptr);
  EXPECT_EQ(rooms->Link, slNone);
  EXPECT_EQ(NodeLinkImage(rooms), kImageNestedTable);
  EXPECT_EQ(report->Nodes()->IndexOfNode(rooms), 2) << "right after its chief";
  // Through a field: the picker starts at the chief's table.
  next = hotel.Table("GUESTS");
  tFDItem* guests = AddNodeEx(report.get(), floors, true, pick);
  EXPECT_EQ(offered.back(), hotel.Table("FLOORS"));
  EXPECT_EQ(report->Nodes()->IndexOfNode(guests), 2);
  guests->Link = slGreat;
  EXPECT_EQ(NodeLinkImage(guests), kImageOtherLink);
  next = nullptr;
  EXPECT_EQ(AddNodeEx(report.get(), floors, true, pick), nullptr) << "cancelled";
  EXPECT_EQ(report->Nodes()->Count(), 4);

  // Fields on the deleted subtree go; others only lose the reference.
  tFFStr* line = report->AddLine(new tFFStr());
  auto* onRooms = new tRFValue();
  onRooms->SrcNode = rooms;
  line->AddField(onRooms);
  auto* managed = new tRFStr();
  managed->ManNode = rooms;
  managed->CENode = floors;
  line->AddField(managed);
  EXPECT_FALSE(DeleteNode(report.get(), root));
  EXPECT_TRUE(DeleteNode(report.get(), floors));
  EXPECT_EQ(report->Nodes()->Count(), 1);
  ASSERT_EQ(line->Count(), 1);
  EXPECT_EQ(line->Field(0), managed);
  EXPECT_EQ(managed->ManNode, nullptr);
  EXPECT_EQ(managed->CENode, nullptr);
}

TEST(NodeCommands, AttributesSortArraysAndLinkKinds) {
  Hotel hotel;
  tFDCollection nodes(nullptr);
  auto* node = nodes.AddNode(new tFDItem(&nodes, nodes.Item(0), PathTo(hotel.Table("GUESTS"))));
  node->Name = os::AnsiToOem("Гости");
  node->Flags = nfExtUse;
  tNodeAttributes a = GetNodeAttributes(node);
  EXPECT_EQ(a.Name, "Гости");
  EXPECT_TRUE(a.UseQuery);
  EXPECT_FALSE(a.UseSort);
  a.Name = "ГОСТИ";
  a.UseQuery = false;
  a.UseSort = true;
  SetNodeAttributes(node, a);
  EXPECT_EQ(node->Name, os::AnsiToOem("ГОСТИ")) << "a change of case is saved";
  EXPECT_EQ(node->Flags, nfExtSort);

  EXPECT_TRUE(NodeSortArray(node).empty());
  SetNodeSortArray(node, {3, -1});
  EXPECT_EQ(NodeSortArray(node), (std::vector<int32_t>{3, -1}));
  EXPECT_EQ(node->SortList->Owner, hotel.Table("GUESTS"));
  SetNodeSortArray(node, {});
  EXPECT_EQ(node->SortList, nullptr);

  EXPECT_EQ(LinkKindTexts(true).size(), 16u);
  EXPECT_EQ(LinkKindTexts(false).size(), 10u);
  for (bool codes : {true, false}) {
    for (const std::string& text : LinkKindTexts(codes)) {
      RequestType kind = slNone;
      ASSERT_TRUE(LinkKindOfText(text, kind)) << text;
      EXPECT_EQ(LinkKindText(kind), text);
      EXPECT_EQ(LinkKindText(static_cast<uint8_t>(kind | 0x80)), text) << "bit 7 is not the kind";
    }
  }
  EXPECT_FALSE(HasLinkField(node)) << "a free table has no link field";
  try {
    LinkKindText(slBetween);
    ADD_FAILURE();
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), "Неизвестный вид связи slBetween");
  }
}

}  // namespace
