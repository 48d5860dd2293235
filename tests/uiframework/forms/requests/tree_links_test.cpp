/*
 * Exercises a link handler attached to a tree view: it asks its owner for the text and link ranges
 * of a node through one event and reports a clicked link through another. The fixture answers the
 * first from the Sentence that a node carries as its data pointer and collects link indexes from
 * the second. The tests add or delete nodes between BeginRebuildTree and EndRebuildTree, then send
 * keys or mouse releases and look at the selected link, the tree's selection and the recorded
 * clicks. Nodes refer to their sentences by raw pointer, so a sentence has to outlive its node and
 * stay in place.
 */
#include "uiframework/forms/requests/tree_links.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>
#include <string>
#include <utility>
#include <vector>

#include "core/bus/bus.h"
#include "platform/widgets/forms.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/requests/field_viewer_fixture.h"

namespace {

// What the owner says of a node: its text and its links.
struct Sentence {
  std::string text;
  // Pairs of first and last character, counted from 1 with both ends included: in "Поле ВОЗР
  // больше 30" the pair 6, 9 covers ВОЗР and 18, 19 covers 30.
  std::vector<std::pair<int, int>> links;
};

class TreeLinksTest : public WidgetsTest {
 protected:
  void SetUp() override {
    form_.SetBounds(0, 0, 360, 240);
    tree_ = new TTreeView(&form_);
    tree_->SetParent(&form_);
    tree_->SetAlign(alClient);
    // Not freed by the fixture, because the handler is destroyed together with its tree.
    handler_ = new tVStringTreeLinkHandler(tree_);
    InstallEventHandler(handler_, kEvGetNodeLinks,
                        TComEventHandler::Bind<&TreeLinksTest::Links>(this));
    InstallEventHandler(handler_, kEvLinkClicked,
                        TComEventHandler::Bind<&TreeLinksTest::Clicked>(this));
  }
  // The data pointer is cast without a check, so a node has to come from Add with a real sentence.
  void Links(TComEvent& event) {
    tNodeLinks* links = static_cast<tEvent_GetNodeLinks*>(event.Data)->Links;
    auto* s = static_cast<Sentence*>(links->Node()->Data());
    links->SetText(s->text);
    for (auto [start, end] : s->links) links->AddLink(start, end);
  }
  // Keeps the link's index but not its node, so a test with several nodes has to know which one it
  // clicked.
  void Clicked(TComEvent& event) {
    auto* data = static_cast<tEvent_LinkClicked*>(event.Data);
    clicks_.push_back(data->Link->Index());
    EXPECT_LT(data->Left, data->Right);
  }
  TTreeNode* Add(TTreeNode* parent, Sentence* s) {
    return tree_->Items()->AddChildObject(parent, s->text, s);
  }
  // Link indexes start at 0, which leaves -1 free to mean that no link is selected.
  int Selected() const {
    tNodeLink* link = handler_->SelectedLink();
    return link != nullptr ? link->Index() : -1;
  }
  // Sends a release without a press before it, at the middle of the link's rectangle. The handler
  // therefore has to find the link from the release position alone.
  void Release(tNodeLink* link) {
    const TRect r = handler_->GetLinkRect(link);
    const QPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    QWidget* viewport = tree_->QtTree()->viewport();
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
  }

  TForm form_;
  TTreeView* tree_ = nullptr;
  tVStringTreeLinkHandler* handler_ = nullptr;
  std::vector<int> clicks_;
  Sentence plain_{"Все записи", {}};
  Sentence three_{"Поле ИМЯ равно Иванов", {{1, 8}, {10, 14}, {16, 21}}};
  Sentence two_{"Поле ВОЗР больше 30", {{6, 9}, {18, 19}}};
};

TEST_F(TreeLinksTest, ANodeWithoutLinksTakesNoLinkKeys) {
  handler_->BeginRebuildTree();
  TTreeNode* plain = Add(nullptr, &plain_);
  // A neighbour with links gives the keys a wrong place to go, which the checks below would
  // notice.
  Add(nullptr, &three_);
  handler_->EndRebuildTree();
  tree_->SetSelected(plain);
  for (uint16_t key : {VK_RIGHT, VK_LEFT, VK_END, VK_RETURN}) tree_->KeyDown(key, 0);
  EXPECT_EQ(handler_->SelectedLink(), nullptr);
  EXPECT_TRUE(clicks_.empty());
  EXPECT_EQ(tree_->Selected(), plain) << "the tree did not move either";
}

TEST_F(TreeLinksTest, LeftAndRightWrapAroundTheLinksOfANode) {
  handler_->BeginRebuildTree();
  Add(nullptr, &plain_);
  TTreeNode* three = Add(nullptr, &three_);
  handler_->EndRebuildTree();
  tree_->SetSelected(three);
  EXPECT_EQ(Selected(), 0) << "a focused node selects its first link";
  struct {
    uint16_t key;
    int link;
  } steps[] = {{VK_LEFT, 2}, {VK_RIGHT, 0}, {VK_RIGHT, 1}, {VK_END, 2},
               {VK_RIGHT, 0}, {VK_HOME, 0}};
  for (auto s : steps) {
    EXPECT_EQ(tree_->KeyDown(s.key, 0), 0) << "swallowed";
    EXPECT_EQ(Selected(), s.link) << s.key;
  }
  // Home left link 0 selected, so Right moves to link 1 and Return clicks that one.
  tree_->KeyDown(VK_RIGHT, 0);
  tree_->KeyDown(VK_RETURN, 0);
  EXPECT_EQ(clicks_, std::vector<int>{1});
  // A rebuild keeps the selected link.
  handler_->BeginRebuildTree();
  handler_->EndRebuildTree();
  EXPECT_EQ(Selected(), 1);
}

TEST_F(TreeLinksTest, DeletingTheFocusedNodeFocusesTheOneNowThere) {
  form_.Show();
  // Filled to its final size before any node is added: the nodes keep pointers to the elements,
  // and a growing vector would move them.
  std::vector<Sentence> sentences(5, two_);
  std::vector<TTreeNode*> nodes;
  handler_->BeginRebuildTree();
  for (Sentence& s : sentences) nodes.push_back(Add(nullptr, &s));
  handler_->EndRebuildTree();
  tree_->SetSelected(nodes[2]);
  handler_->BeginRebuildTree();
  nodes[2]->Delete();
  handler_->EndRebuildTree();
  EXPECT_EQ(tree_->Selected(), nodes[3]) << "the node that moved into its place";
  EXPECT_EQ(Selected(), 0);
  // The last one gone: the last shown.
  tree_->SetSelected(nodes[4]);
  // No node follows nodes[4], so the selection falls back to nodes[3], by now the last one left.
  handler_->BeginRebuildTree();
  nodes[4]->Delete();
  handler_->EndRebuildTree();
  EXPECT_EQ(tree_->Selected(), nodes[3]);
  EXPECT_EQ(Selected(), 0);
}

TEST_F(TreeLinksTest, AMouseUpEndingADragClicksNothing) {
  form_.Show();
  handler_->BeginRebuildTree();
  TTreeNode* three = Add(nullptr, &three_);
  TTreeNode* two = Add(three, &two_);
  Add(nullptr, &two_);
  handler_->EndRebuildTree();
  three->Expand();
  tNodeLinks* links = handler_->TreeLinks()->Find(three);
  ASSERT_NE(links, nullptr);
  // Set by hand in place of a real drag. The first release only clears the flag; the second, at
  // the same point, clicks link 2.
  handler_->Drag = true;
  Release(links->Link(2));
  EXPECT_TRUE(clicks_.empty());
  EXPECT_FALSE(handler_->Drag) << "the drag ended";
  Release(links->Link(2));
  EXPECT_EQ(clicks_, std::vector<int>{2});
  EXPECT_EQ(handler_->SelectedLink(), links->Link(2));
  EXPECT_EQ(handler_->GetLinkAt(-5, -5), nullptr);

  // Alternate colours by top-level entry, subtrees alike.
  EXPECT_EQ(tVStringTreeLinkHandler::GetRootColor(tree_, three), 0xFFFFFF);
  EXPECT_EQ(tVStringTreeLinkHandler::GetRootColor(tree_, two), 0xFFFFFF);
  // Item counts nodes through the subtrees: 0 is the first entry, 1 its child and 2 the second
  // top-level entry, which gets the other colour.
  EXPECT_EQ(tVStringTreeLinkHandler::GetRootColor(tree_, tree_->Items()->Item(2)), 0xFFEEEE);
  tree_->SetSelected(two);
  TempDir dir;
  EXPECT_TRUE(viewertest::SavePng(form_.Widget(), dir.path(), "tree_links.png"));
}

TEST_F(TreeLinksTest, TheHandlerGoesWithItsTree) {
  auto* tree = new TTreeView(&form_);
  auto* handler = new tVStringTreeLinkHandler(tree);
  bool gone = false;
  struct Mark {
    static void Gone(void* flag, TComEvent&) { *static_cast<bool*>(flag) = true; }
  };
  // The handler cannot be read once it is freed, so its destroying event sets a flag that lives
  // outside it.
  InstallEventHandler(handler, kEvDestroying, ProcToEventHandler(&gone, &Mark::Gone));
  FreeObject(tree);
  EXPECT_TRUE(gone);
}

}  // namespace
