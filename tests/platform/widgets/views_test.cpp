/*
 * Drives tree views, list views and a header control from both sides: through the toolkit's nodes,
 * items and sections, and through the Qt widget underneath, where a direct Qt call stands in for
 * the user. Both sides must agree after each step. ViewWatcher collects the events as lines of
 * text, so a test can compare their order as well as their number, and it can refuse a move by a
 * node's text. Views are loaded from form text or built in place.
 */
#include "platform/widgets/views.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "platform/classes/lists.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/qt_text.h"
#include "widgets_fixture.h"

namespace {

// The second column stores no Width, so that the list view test can see the default.
const char kViewsForm[] = R"(object frmViews: TForm
  ClientHeight = 200
  ClientWidth = 400
  object tvFloors: TTreeView
    Width = 150
    Height = 200
    ReadOnly = True
  end
  object lvGuests: TListView
    Left = 150
    Width = 250
    Height = 200
    ViewStyle = vsReport
    RowSelect = True
    Checkboxes = True
    Columns = <
      item
        Caption = 'Гость'
        Width = 120
      end
      item
        Caption = 'Номер'
      end>
  end
end
)";

// Event sink for the tests. A handler that logs reads the node's or item's text during the call,
// so the object must still be alive when its event is raised, deletion included.
class ViewWatcher : public TObject {
 public:
  std::vector<std::string> calls;
  std::string refuse;  // the text of a node that may not be chosen or opened
  void OnChanging(TObject*, TTreeNode* Node, bool& Allow) {
    // A null node, meaning no selection, is allowed through. Nothing is logged here, so a refused
    // selection leaves no line at all.
    Allow = Node == nullptr || Node->Text() != refuse;
  }
  void OnChange(TObject*, TTreeNode* Node) {
    calls.push_back("change " + (Node ? Node->Text() : std::string("-")));
  }
  void OnExpanding(TObject*, TTreeNode* Node, bool& Allow) {
    // Logged before the decision, so a refused expansion still leaves its line, unlike a refused
    // selection.
    calls.push_back("expanding " + Node->Text());
    Allow = Node->Text() != refuse;
  }
  void OnDeletion(TObject*, TTreeNode* Node) { calls.push_back("delete " + Node->Text()); }
  void OnSelectItem(TObject*, TListItem* Item, bool Selected) {
    calls.push_back(Item->Caption() + (Selected ? " on" : " off"));
  }
};

}  // namespace

class ViewsTest : public WidgetsTest {};

TEST_F(ViewsTest, TreeNodesFormATreeAndTheEventsMayRefuseMoves) {
  auto stream = FormStream(kViewsForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto* tree = Find<TTreeView>(form.get(), "tvFloors");
  TTreeNodes* nodes = tree->Items();
  TTreeNode* first = nodes->Add(nullptr, "Этаж 1");
  // Add takes a sibling, not a parent: the new node lands on the level of first. AddChildObject
  // and AddChild below take the parent.
  TTreeNode* second = nodes->Add(first, "Этаж 2");
  int data = 214;
  TTreeNode* room = nodes->AddChildObject(second, "Номер 214", &data);
  nodes->AddChild(second, "Номер 215");
  EXPECT_EQ(nodes->Count(), 4);
  // Count and Item run over the nodes of all levels: 0 is "Этаж 1", 1 is "Этаж 2", 2 and 3 are its
  // rooms.
  EXPECT_EQ(nodes->Item(3)->Text(), "Номер 215");
  EXPECT_EQ(room->Parent(), second);
  // Level counts from 0 at the top and Index from 0 among siblings, so the first room of "Этаж 2"
  // gives 1 and 0.
  EXPECT_EQ((std::pair{room->Level(), room->Index()}), (std::pair{1, 0}));
  EXPECT_EQ(room->GetNextSibling()->Text(), "Номер 215");
  EXPECT_EQ(first->GetNextSibling(), second);
  EXPECT_EQ(room->Data(), &data);
  EXPECT_FALSE(room->QtItem()->flags() & Qt::ItemIsEditable);  // ReadOnly

  ViewWatcher w;
  w.refuse = "Этаж 1";
  tree->SetOnChanging(TTVChangingEvent::Bind<&ViewWatcher::OnChanging>(&w));
  tree->SetOnChange(TTVChangedEvent::Bind<&ViewWatcher::OnChange>(&w));
  tree->SetOnExpanding(TTVExpandingEvent::Bind<&ViewWatcher::OnExpanding>(&w));
  room->SetSelected(true);
  first->SetSelected(true);  // refused
  EXPECT_EQ(tree->Selected(), room);
  auto* qtree = static_cast<QTreeWidget*>(tree->Widget());
  // Here the change begins in Qt, so refusing it means putting Qt's current item back to room, not
  // merely leaving Selected alone.
  qtree->setCurrentItem(first->QtItem());  // the user's click, refused too
  EXPECT_EQ(qtree->currentItem(), room->QtItem());
  qtree->setCurrentItem(second->QtItem());
  EXPECT_EQ(tree->Selected(), second);

  second->Expand();
  EXPECT_TRUE(second->Expanded());
  // Moving the refusal to "Этаж 2" lets the same node be opened once from code and then refused
  // once from Qt. The collapse between them logs nothing.
  w.refuse = "Этаж 2";
  second->Collapse();
  qtree->expandItem(second->QtItem());  // the user opens it: refused
  EXPECT_FALSE(second->Expanded());
  // Four lines remain: the two refused selections of "Этаж 1" are missing, while both expansions
  // of "Этаж 2" appear, the allowed and the refused one.
  EXPECT_EQ(w.calls, (std::vector<std::string>{"change Номер 214", "change Этаж 2",
                                               "expanding Этаж 2", "expanding Этаж 2"}));

  second->Delete();  // with its rooms
  EXPECT_EQ(nodes->Count(), 1);
  EXPECT_EQ(nodes->GetFirstNode(), first);
}

TEST_F(ViewsTest, EveryFreedNodeIsAnnouncedChildrenFirst) {
  Owned<TTreeView> tree(new TTreeView(nullptr));
  TTreeNodes* nodes = tree->Items();
  ViewWatcher w;
  // The deletion event has the type of the expanded event, a sender and a node without an Allow
  // flag, so a handler can watch a deletion but not stop it.
  tree->SetOnDeletion(TTVExpandedEvent::Bind<&ViewWatcher::OnDeletion>(&w));
  TTreeNode* floor = nodes->Add(nullptr, "Этаж 1");
  TTreeNode* room = nodes->AddChild(floor, "Номер 101");
  nodes->AddChild(room, "Кровать");
  nodes->Add(nullptr, "Этаж 2");
  nodes->AddChild(nodes->Add(nullptr, "Этаж 3"), "Номер 301");
  room->Delete();
  // The deepest node goes first: the bed, then the room that held it. The floor stays.
  EXPECT_EQ(w.calls, (std::vector<std::string>{"delete Кровать", "delete Номер 101"}));
  w.calls.clear();
  nodes->Clear();
  // Top nodes go in their order, each after its own children: "Этаж 1" lost its room above, "Этаж
  // 2" never had one, and "Номер 301" comes before "Этаж 3".
  EXPECT_EQ(w.calls, (std::vector<std::string>{"delete Этаж 1", "delete Этаж 2", "delete Номер 301",
                                               "delete Этаж 3"}));
  w.calls.clear();
  nodes->Add(nullptr, "Этаж 4");
  // w was declared after tree and would be destroyed before it at the end of the test. Resetting
  // here ends the view while the watcher can still take the last announcement.
  tree.reset();  // the view's end frees its nodes too
  EXPECT_EQ(w.calls, std::vector<std::string>{"delete Этаж 4"});
}

// Nodes added together join the view in one insertion at the end of the
// scope, in their order; nodes elsewhere join at once, a pending node may
// take children or be deleted, and a Clear takes pending nodes along.
TEST_F(ViewsTest, NodesAddedTogetherJoinTheViewInOneInsertion) {
  ViewWatcher w;  // outlives the view, which announces its last nodes
  std::vector<std::string> inserted;
  Owned<TTreeView> tree(new TTreeView(nullptr));
  TTreeNodes* nodes = tree->Items();
  tree->SetOnDeletion(TTVExpandedEvent::Bind<&ViewWatcher::OnDeletion>(&w));
  TTreeNode* floor = nodes->Add(nullptr, "Этаж 1");
  nodes->AddChild(floor, "Номер 100");
  TTreeNode* other = nodes->Add(nullptr, "Этаж 2");
  floor->Expand();
  // rowsInserted fires once per insertion with the first and last new row, which tells one joined
  // batch from several single inserts. The top level has an invalid parent index, so its line
  // starts with an empty name.
  QObject::connect(tree->QtTree()->model(), &QAbstractItemModel::rowsInserted,
                   [&](const QModelIndex& parent, int first, int last) {
                     inserted.push_back(FromQString(parent.data().toString()) + " " +
                                        std::to_string(first) + ".." + std::to_string(last));
                   });
  auto texts = [](TTreeNode* parent) {
    std::vector<std::string> out;
    for (int i = 0; i < parent->Count(); ++i) out.push_back(parent->Item(i)->Text());
    return out;
  };
  {
    // Gathers nodes meant for floor until the block ends. The child given to the pending room goes
    // along inside it and causes no insertion of its own in the view's model.
    TTreeNodes::TAddingTogether together(nodes, floor);
    TTreeNode* room = nodes->AddChild(floor, "Номер 101");
    nodes->AddChild(room, "Кровать");
    TTreeNode* gone = nodes->AddChild(floor, "Номер 102");
    nodes->AddChild(floor, "Номер 103");
    {
      // A nested scope for the top level, with the outer one still in force: "Этаж 3" waits for
      // this block's end, while "Номер 104" goes on waiting for floor's.
      TTreeNodes::TAddingTogether top(nodes, nullptr);
      nodes->AddChild(nullptr, "Этаж 3");
      nodes->AddChild(floor, "Номер 104");
    }
    // No scope covers other, so this node enters the view immediately, ahead of floor's batch.
    nodes->AddChild(other, "Номер 201");
    gone->Delete();
    // Pending nodes are counted by the collection but not yet linked to their parent. Three nodes
    // existed before the block and seven were added in it, less the deleted one, which makes 9,
    // although floor still shows just "Номер 100".
    EXPECT_EQ(room->Parent(), nullptr);  // not in the view yet
    EXPECT_EQ(floor->Count(), 1);
    EXPECT_EQ(nodes->Count(), 9);
  }
  EXPECT_EQ(texts(floor),
            (std::vector<std::string>{"Номер 100", "Номер 101", "Номер 103", "Номер 104"}));
  EXPECT_EQ(floor->Item(1)->Item(0)->Text(), "Кровать");
  EXPECT_EQ(floor->Item(1)->Parent(), floor);
  EXPECT_EQ(nodes->GetFirstNode()->GetNextSibling()->GetNextSibling()->Text(), "Этаж 3");
  // The lines follow the ends of the scopes: the inner block puts "Этаж 3" at top row 2, "Номер
  // 201" joins directly, then floor takes rows 1 to 3 at once. "Номер 102" was deleted while
  // pending and never reached the model.
  EXPECT_EQ(inserted, (std::vector<std::string>{" 2..2", "Этаж 2 0..0", "Этаж 1 1..3"}));
  EXPECT_EQ(w.calls, std::vector<std::string>{"delete Номер 102"});
  w.calls.clear();
  {
    TTreeNodes::TAddingTogether together(nodes, other);
    TTreeNode* room = nodes->AddChild(other, "Номер 202");
    nodes->AddChild(room, "Кресло");
    // This frees other while the scope opened for it is still running, so the end of the scope
    // must have nothing left to insert there. "Этаж 5" comes after the clear and survives.
    nodes->Clear();
    nodes->Add(nullptr, "Этаж 5");
  }
  EXPECT_EQ(nodes->Count(), 1);
  EXPECT_EQ(nodes->GetFirstNode()->Text(), "Этаж 5");
  // The 9 nodes left from the first part and the 2 pending ones make 11. The pending pair is
  // announced last, again child before parent.
  EXPECT_EQ(w.calls.size(), 11u);
  EXPECT_EQ(std::vector<std::string>(w.calls.end() - 2, w.calls.end()),
            (std::vector<std::string>{"delete Кресло", "delete Номер 202"}));
}

TEST_F(ViewsTest, AStoredListViewShowsColumnsAndItsItems) {
  auto stream = FormStream(kViewsForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto* view = Find<TListView>(form.get(), "lvGuests");
  auto* qtree = static_cast<QTreeWidget*>(view->Widget());
  ASSERT_EQ(view->Columns()->Count(), 2);
  EXPECT_EQ(qtree->headerItem()->text(0), QString::fromUtf16(u"Гость"));
  EXPECT_EQ(qtree->columnWidth(0), 120);
  // The column without a stored Width gets 50.
  EXPECT_EQ(qtree->columnWidth(1), 50);
  EXPECT_FALSE(qtree->isHeaderHidden());

  ViewWatcher w;
  view->SetOnSelectItem(TLVSelectItemEvent::Bind<&ViewWatcher::OnSelectItem>(&w));
  TListItem* ivanov = view->Items()->Add();
  ivanov->SetCaption("Иванов");
  ivanov->SubItems()->Add("214");
  // Inserting at 0 moves ivanov to row 1, which is why the Qt checks below look for him there.
  TListItem* petrov = view->Items()->Insert(0);
  petrov->SetCaption("Петров");
  // An empty text still counts as a sub-item and holds its column. Sub-item 0 shows in column 1,
  // because column 0 is the caption, so "VIP" starts in column 2.
  petrov->SubItems()->Add("");
  petrov->SubItems()->Add("VIP");
  EXPECT_EQ(qtree->topLevelItem(1)->text(1), QString("214"));
  EXPECT_EQ(petrov->SubItems()->Count(), 2);
  // Removing a sub-item shifts the later ones left: "VIP" moves from column 2 to column 1, and
  // column 2 must be emptied rather than keep its old text.
  petrov->SubItems()->Delete(0);
  EXPECT_EQ(qtree->topLevelItem(0)->text(1), QString("VIP"));
  EXPECT_EQ(qtree->topLevelItem(0)->text(2), QString());
  ivanov->SetChecked(true);
  EXPECT_EQ(qtree->topLevelItem(1)->checkState(0), Qt::Checked);

  view->SetItemIndex(1);
  view->SetSelected(petrov);
  EXPECT_EQ(view->ItemIndex(), 0);
  // Selecting petrov takes the selection from ivanov first, so an "off" line comes before the next
  // "on".
  EXPECT_EQ(w.calls, (std::vector<std::string>{"Иванов on", "Иванов off", "Петров on"}));
  view->Items()->Delete(0);
  EXPECT_EQ(view->Items()->Count(), 1);
  EXPECT_EQ(qtree->topLevelItemCount(), 1);
  // One item is left, so 0 is the last valid index and 1 must throw instead of returning null.
  EXPECT_THROW(view->Items()->Item(1), EListError);

  view->SetViewStyle(vsList);
  EXPECT_TRUE(qtree->isHeaderHidden());
}

// An item made whole before the view takes it is the one made text by
// text, read-only view or not, with check boxes or not, and its column
// texts stay its sub-items.
TEST_F(ViewsTest, AnItemMadeWholeIsTheItemMadeTextByText) {
  for (const bool readOnly : {false, true}) {
    for (const bool checkboxes : {false, true}) {
      SCOPED_TRACE(std::string(readOnly ? "read-only" : "editable") +
                   (checkboxes ? ", check boxes" : ""));
      TListView byText, whole;
      // Twin views with equal settings and one item already inside, so that both inserts go in
      // front of an existing row rather than into an empty list.
      for (TListView* view : {&byText, &whole}) {
        view->SetViewStyle(vsReport);
        view->SetReadOnly(readOnly);
        view->SetCheckboxes(checkboxes);
        view->Items()->Add()->SetCaption("Сидоров");
      }
      TListItem* made = byText.Items()->Insert(0);
      // The extra flag is added to those the view gave the item. The whole insert takes the same
      // flag as an argument, and the flags must come out equal in all four combinations of
      // settings.
      made->QtItem()->setFlags(made->QtItem()->flags() | Qt::ItemIsUserTristate);
      made->SetCaption("Петров");
      made->SubItems()->Add("214");
      made->SubItems()->Add("VIP");
      TListItem* taken = whole.Items()->Insert(0, "Петров", {"214", "VIP"}, Qt::ItemIsUserTristate);
      ASSERT_EQ(whole.Items()->Item(0), taken);
      QTreeWidgetItem* a = made->QtItem();
      QTreeWidgetItem* b = taken->QtItem();
      EXPECT_EQ(whole.QtTree()->topLevelItem(0), b);
      EXPECT_EQ(b->columnCount(), a->columnCount());
      for (int c = 0; c < a->columnCount(); ++c) EXPECT_EQ(b->text(c), a->text(c)) << c;
      EXPECT_EQ(b->flags(), a->flags());
      // Compared as raw data, not as a check state, so an item with no check state at all differs
      // from an unchecked one.
      EXPECT_EQ(b->data(0, Qt::CheckStateRole), a->data(0, Qt::CheckStateRole));
      // Deleting through SubItems must reach the Qt columns of an item whose texts were handed
      // over at creation, too.
      taken->SubItems()->Delete(0);
      EXPECT_EQ(taken->SubItems()->Count(), 1);
      EXPECT_EQ(b->text(1), QString("VIP"));
      EXPECT_EQ(b->text(2), QString());
    }
  }
  TListView view;
  // In an empty list the one valid place to insert is 0.
  EXPECT_THROW(view.Items()->Insert(1, "Петров", {}), EListError);
}

TEST_F(ViewsTest, AMultiSelectListMarksItemsApartFromTheCurrentOneAndClears) {
  TListView view;
  view.SetViewStyle(vsReport);
  view.SetMultiSelect(true);
  for (const char* name : {"A", "B", "C"}) view.Items()->Add()->SetCaption(name);
  // The second SetSelected must not clear the first mark, and unmarking the first item later must
  // affect that item alone.
  view.Items()->Item(0)->SetSelected(true);
  view.Items()->Item(2)->SetSelected(true);
  EXPECT_TRUE(view.Items()->Item(0)->Selected());
  EXPECT_FALSE(view.Items()->Item(1)->Selected());
  EXPECT_TRUE(view.Items()->Item(2)->Selected()) << "both stay marked";
  view.Items()->Item(0)->SetSelected(false);
  EXPECT_FALSE(view.Items()->Item(0)->Selected());
  view.Items()->Clear();
  EXPECT_EQ(view.Items()->Count(), 0);
  EXPECT_EQ(view.QtTree()->topLevelItemCount(), 0);
  view.Items()->Add()->SetCaption("D");
  EXPECT_EQ(view.QtTree()->topLevelItemCount(), 1) << "the view goes on after a clear";
}

TEST_F(ViewsTest, AHeaderControlShowsItsSectionsAndTakesTheUsersWidths) {
  auto stream = FormStream(R"(object frmHead: TForm
  object hcGuests: THeaderControl
    Width = 300
    Height = 24
    Sections = <
      item
        Text = 'Фамилия'
        Width = 120
      end
      item
        Text = 'Номер'
      end>
  end
end
)");
  Owned<TCustomForm> form(LoadForm(*stream));
  auto* header = Find<THeaderControl>(form.get(), "hcGuests");
  auto* qheader = static_cast<QHeaderView*>(header->Widget());
  ASSERT_EQ(qheader->count(), 2);
  EXPECT_EQ(qheader->model()->headerData(0, Qt::Horizontal).toString(),
            QString::fromUtf16(u"Фамилия"));
  EXPECT_EQ(qheader->sectionSize(0), 120);
  EXPECT_EQ(qheader->sectionSize(1), 50);
  // Resizing in Qt must be written back to the section object, which otherwise would keep the
  // default 50.
  qheader->resizeSection(1, 80);  // the user widens it
  EXPECT_EQ(header->Sections()->Items(1)->Width(), 80);
  std::vector<std::string> clicked;
  struct Log : TObject {
    std::vector<std::string>* out;
    void OnSectionClick(TObject*, THeaderSection* Section) { out->push_back(Section->Text()); }
  } log;
  log.out = &clicked;
  header->SetOnSectionClick(TSectionNotifyEvent::Bind<&Log::OnSectionClick>(&log));
  // Raises the Qt signal directly in place of a mouse click. The index 1 must arrive in the
  // handler as the section object, whose Text is "Номер".
  emit qheader->sectionClicked(1);
  EXPECT_EQ(clicked, (std::vector<std::string>{"Номер"}));
}
