#include "uiframework/forms/requests/req_tree_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>
#include <string>

#include "core/text/strings.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "platform/widgets/forms.h"
#include "tests/dblayer/requests/limit_values.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/requests/field_viewer_fixture.h"
#include "uiframework/forms/requests/tree_links.h"

namespace {

using namespace dbtest;

bool SamePath(const tTransferInfo* a, const tTransferInfo* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->Items == b->Items;
}

class ReqTreeViewTest : public WidgetsTest {
 protected:
  void SetUp() override {
    form_.SetBounds(0, 0, 480, 260);
    tree_ = new TTreeView(&form_);
    tree_->SetParent(&form_);
    tree_->SetAlign(alClient);
    view_ = new tReqTreeLinkHandler(tree_);
  }
  TObject* Schema() { return db_.e.db->Schema(); }
  // A root over GUESTS with conditions on ВОЗР 20, 30, ...
  tRootReq* Ages(int count) {
    tRootReq* root = NewRootReq(db_.Guests(), rqAnd);
    for (int i = count; i > 0; --i)
      NewRequest(root, slEqual, nullptr, gAge, IntLimit(static_cast<int16_t>(10 + 10 * i)), nullptr);
    root->SetUp();
    return root;
  }
  // GUESTS to ROOMS through НОМЕР.
  PTransferInfo ToRooms() {
    return CreateTransInfo(Schema(), "GUESTS", "НОМЕР", "ROOMS", "НОМЕР", nullptr);
  }

  RequestDb db_;
  TForm form_;
  TTreeView* tree_ = nullptr;
  tReqTreeLinkHandler* view_ = nullptr;
};

TEST_F(ReqTreeViewTest, ATopLevelTextNamesItsRootAfterTheFirstCharacter) {
  Owned<tRootReq> root(Ages(2));
  view_->AddReqTree(root.get(), "Гости");
  view_->AddReqTree(root.get(), "Ещё раз");  // shown once
  ASSERT_EQ(tree_->Items()->Count(), 3);
  std::string sentence;
  DrawReq(root.get(), false, sentence);
  sentence = ReplaceAllCaptionToString(sentence);
  ASSERT_GT(sentence.size(), 2u);
  TTreeNode* top = tree_->Items()->GetFirstNode();
  const std::string text = top->Text();
  const char first = sentence[0] >= '\x01' && sentence[0] <= '\x03' ? ' ' : sentence[0];
  EXPECT_EQ(text[0], first);
  EXPECT_EQ(text.substr(1, 7), "Гости: ");
  EXPECT_EQ(text.find_first_of("\x01\x02\x03"), std::string::npos) << "markers show as blanks";
  // Each condition's links lie inside its text.
  tNodeLinks* links = view_->Links()->TreeLinks()->Find(top->Item(0));
  ASSERT_NE(links, nullptr);
  EXPECT_GT(links->Count(), 0);
  for (int i = 0; i < links->Count(); ++i) {
    EXPECT_GE(links->Link(i)->Start(), 1);
    EXPECT_LE(links->Link(i)->End(), static_cast<int>(links->Text().size()));
  }
  EXPECT_EQ(view_->GetReqNode(root->Items()[1]), top->Item(1));
  EXPECT_EQ(view_->GetNodeReq(top->Item(1)), root->Items()[1]);
  form_.Show();
  top->Expand();
  tree_->SetSelected(top->Item(0));
  TempDir dir;
  EXPECT_TRUE(viewertest::SavePng(form_.Widget(), dir.path(), "request_tree.png"));
}

TEST_F(ReqTreeViewTest, ARefreshDeletesSurplusNodesButNotTheNextRoot) {
  Owned<tRootReq> first(Ages(3));
  Owned<tRootReq> second(Ages(1));
  view_->AddReqTree(first.get(), "Первый");
  view_->AddReqTree(second.get(), "Второй");
  ASSERT_EQ(tree_->Items()->Count(), 6);
  for (int i = 0; i < 2; ++i) {
    tRequest* gone = first->Items().back();
    first->Delete(gone);
    FreeObject(gone);
  }
  view_->RefreshReqTree(first.get());
  EXPECT_EQ(tree_->Items()->Count(), 4);
  TTreeNode* top = tree_->Items()->GetFirstNode();
  EXPECT_EQ(top->Count(), 1);
  TTreeNode* next = top->GetNextSibling();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(view_->GetNodeReq(next), second.get());
  EXPECT_EQ(next->Count(), 1);
  // Another request in the same node, under the same name.
  Owned<tRootReq> third(Ages(2));
  view_->ResetReqTree(first.get(), third.get());
  EXPECT_EQ(view_->GetNodeReq(top), third.get());
  EXPECT_EQ(top->Count(), 2);
  EXPECT_EQ(top->Text().substr(1, 8), "Первый: ");
}

TEST_F(ReqTreeViewTest, DragRules) {
  // Root: [list L: c1, list L2: c2], c0.
  Owned<tRootReq> root(Ages(1));
  tLogicReq* list = NewLogicReq(root.get(), nullptr, rqOr);
  tLogicReq* inner = NewLogicReq(list, nullptr, rqAnd);
  NewRequest(inner, slEqual, nullptr, gAge, IntLimit(50), nullptr);
  NewRequest(list, slEqual, nullptr, gAge, IntLimit(40), nullptr);
  root->SetUp();
  view_->AddReqTree(root.get(), "Гости");
  TTreeNode* top = tree_->Items()->GetFirstNode();
  TTreeNode* l = view_->GetReqNode(list);
  TTreeNode* l2 = view_->GetReqNode(inner);
  TTreeNode* c1 = view_->GetReqNode(list->Items()[0]);
  TTreeNode* c2 = l2->Item(0);
  TTreeNode* c0 = view_->GetReqNode(root->Items()[1]);
  ASSERT_TRUE(l && l2 && c1 && c2 && c0);
  struct {
    TTreeNode *source, *target;
    tReqDropMode mode;
    bool allowed;
    const char* why;
  } cases[] = {
      {top, l, rdmOnto, false, "the root never moves"},
      {c0, top, rdmAbove, false, "only onto a top-level node"},
      {c0, c0, rdmAbove, false, "onto itself"},
      {l2, c1, rdmBelow, false, "below the node before it"},
      {c0, c1, rdmOnto, false, "onto a condition"},
      {l, l2, rdmOnto, false, "a list into its own descendant"},
      {l, c2, rdmAbove, false, "a list beside its own descendant"},
      {c0, l2, rdmOnto, true, "a condition into a list of the same table"},
      {c2, top, rdmOnto, true, "a condition out to the root"},
  };
  for (const auto& c : cases) EXPECT_EQ(view_->CanDrop(c.source, c.target, c.mode), c.allowed) << c.why;
  // A drop moves the request and its node.
  EXPECT_TRUE(view_->Drop(c0, l2, rdmOnto));
  EXPECT_EQ(inner->Items().size(), 2u);
  EXPECT_EQ(root->Items().size(), 1u);
  l2 = view_->GetReqNode(inner);
  EXPECT_EQ(l2->Count(), 2);
  EXPECT_TRUE(l2->Expanded());
}

TEST_F(ReqTreeViewTest, AMovedNodeKeepsItsTable) {
  // Root on GUESTS: list L with the path to ROOMS (c1 on ЭТАЖ inside), c2 on
  // ЭТАЖ through the same path, c0 on ВОЗР.
  Owned<tRootReq> root(Ages(1));
  NewRequest(root.get(), slEqual, ToRooms(), rFloor, IntLimit(2), nullptr);
  tLogicReq* list = NewLogicReq(root.get(), ToRooms(), rqAnd);
  NewRequest(list, slEqual, nullptr, rFloor, IntLimit(1), nullptr);
  root->SetUp();
  view_->AddReqTree(root.get(), "Гости");
  tRequest* c2 = root->Items()[1];
  tRequest* c0 = root->Items()[2];
  TTreeNode* l = view_->GetReqNode(list);
  EXPECT_EQ(list->GetTable(), db_.Descr("ROOMS"));
  // A condition on the root's table cannot go into the list on ROOMS.
  EXPECT_FALSE(view_->CanDrop(view_->GetReqNode(c0), l, rdmOnto));
  // One whose path begins with the list's goes, and keeps only the rest.
  tTransferInfo* before = tReqTreeLinkHandler::WholePath(c2);
  ASSERT_TRUE(view_->Drop(view_->GetReqNode(c2), l, rdmOnto));
  EXPECT_EQ(c2->Parent(), list);
  EXPECT_EQ(c2->TransInfo(), nullptr) << "the list's path is the whole path";
  EXPECT_EQ(c2->GetTable(), db_.Descr("ROOMS"));
  tTransferInfo* after = tReqTreeLinkHandler::WholePath(c2);
  EXPECT_TRUE(SamePath(before, after));
  DisposeTransInfo(before);
  DisposeTransInfo(after);
  // Out of the list to the root on another table: refused.
  EXPECT_FALSE(view_->CanDrop(view_->GetReqNode(c2), tree_->Items()->GetFirstNode(), rdmOnto));
}

// A point of a node's row, at Fraction of its height, in the tree's own
// coordinates.
QPoint RowPoint(TTreeView* tree, TTreeNode* node, double fraction) {
  QTreeWidget* qt = tree->QtTree();
  QTreeWidgetItem* item = nullptr;
  for (QTreeWidgetItemIterator it(qt); *it != nullptr && item == nullptr; ++it)
    if (tree->Items()->NodeOf(*it) == node) item = *it;
  const QRect rect = qt->visualItemRect(item);
  const QPoint at(rect.center().x(), rect.top() + static_cast<int>(rect.height() * fraction));
  return qt->viewport()->mapTo(qt, at);
}

// Qt's drag events as the window system delivers them to the tree's
// viewport; true when the tree took it.
bool DragTo(TTreeView* tree, QMimeData* data, QEvent::Type type, QPoint at) {
  QWidget* viewport = tree->QtTree()->viewport();
  const QPointF point = viewport->mapFrom(tree->QtTree(), at);
  QDragMoveEvent move(point.toPoint(), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier, type);
  QDropEvent drop(point, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
  QDropEvent& event = type == QEvent::Drop ? drop : move;
  event.setAccepted(false);
  QCoreApplication::sendEvent(viewport, &event);
  return event.isAccepted();
}

// A drag of the tree's selected node drops where the pointer is: above,
// onto or below by the part of the row, with the drag rules; a press after
// it lets the links click again.
TEST_F(ReqTreeViewTest, TheMouseDragsNodesBetweenLists) {
  // Root: [list L: c1], c0.
  Owned<tRootReq> root(Ages(1));
  tLogicReq* list = NewLogicReq(root.get(), nullptr, rqOr);
  NewRequest(list, slEqual, nullptr, gAge, IntLimit(40), nullptr);
  root->SetUp();
  view_->AddReqTree(root.get(), "Гости");
  form_.Show();
  tree_->Items()->GetFirstNode()->Expand();
  view_->GetReqNode(list)->Expand();
  TTreeNode* l = view_->GetReqNode(list);
  TTreeNode* c1 = l->Item(0);
  tReqDropMode mode = rdmOnto;
  const struct {
    TTreeNode* node;
    double at;
    tReqDropMode mode;
  } parts[] = {{l, 0.1, rdmAbove}, {l, 0.5, rdmOnto},  {l, 0.9, rdmBelow},
               {c1, 0.3, rdmAbove}, {c1, 0.7, rdmBelow}};  // a condition takes nothing onto it
  for (const auto& p : parts) {
    const QPoint at = RowPoint(tree_, p.node, p.at);
    EXPECT_EQ(view_->DropTargetAt(at.x(), at.y(), mode), p.node) << p.at;
    EXPECT_EQ(mode, p.mode) << p.node->Text() << " " << p.at;
  }
  // The root does not move.
  tree_->SetSelected(tree_->Items()->GetFirstNode());
  std::unique_ptr<QMimeData> data(DragData(tree_));
  EXPECT_FALSE(DragTo(tree_, data.get(), QEvent::DragEnter, RowPoint(tree_, l, 0.5)));
  // c0 goes into the list, below c1.
  tRequest* c0 = root->Items()[1];
  tree_->SetSelected(view_->GetReqNode(c0));
  data.reset(DragData(tree_));
  EXPECT_TRUE(DragTo(tree_, data.get(), QEvent::DragEnter, RowPoint(tree_, l, 0.5)));
  EXPECT_TRUE(DragTo(tree_, data.get(), QEvent::DragMove, RowPoint(tree_, c1, 0.7)));
  EXPECT_TRUE(view_->Links()->Drag) << "the release that ends the drag clicks nothing";
  EXPECT_TRUE(DragTo(tree_, data.get(), QEvent::Drop, RowPoint(tree_, c1, 0.7)));
  ASSERT_EQ(list->Items().size(), 2u);
  EXPECT_EQ(list->Items()[1], c0);
  EXPECT_EQ(root->Items().size(), 1u);
  QWidget* viewport = tree_->QtTree()->viewport();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), viewport->mapToGlobal(QPointF(2, 2)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &press);
  EXPECT_FALSE(view_->Links()->Drag);
}

}  // namespace
