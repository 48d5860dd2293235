/*
 * Joins a joiner's items to popup menus and a toolbar and compares the resulting order as one line
 * of text. Names flattens a menu tree into that text, and Browser builds a fresh form, menu and
 * joiner, so no case inherits another's state. Anchor, mode and section are mostly set before
 * SetTarget, which does the joining; a later change of section or target, or the end of either
 * side, moves or withdraws the items. The last tests reach the same state from a stream and on a
 * toolbar.
 */
#include "uiframework/forms/toolbars/tbx_joiner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QWidgetAction>

#include "platform/classes/component_text.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/toolbars/stbx.h"

namespace {

// The names of the items under Root, "-" for a separator, submenus in
// brackets.
std::string Names(TMenuItem* root) {
  // Walks depth first, so a submenu's items follow its own name: Sort holding ByName gives
  // "Sort[ByName]". A separator is told by its caption, not its name, and an empty menu gives an
  // empty string.
  std::string out;
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* item = root->Items(i);
    if (!out.empty()) out += ' ';
    out += item->Caption() == "-" ? std::string("-") : item->Name();
    if (item->Count() > 0) out += "[" + Names(item) + "]";
  }
  return out;
}

// Owner and parent are separate: the form owns the item, while the parent is only the list it is
// shown in. The returned item can be the parent of the next one, as Sort is for ByName.
TMenuItem* NewItem(TComponent* owner, TMenuItem* parent, const char* name, int32_t tag = 0) {
  auto* item = new TTBXItem(owner);
  item->SetName(name);
  item->SetTag(tag);
  parent->Add(item);
  return item;
}

// A browser's popup menu: Open, a submenu Sort with By name, Hide record,
// then the group of tag 7 (Sum, Count) at the end.
struct Browser {
  // The expected strings below rely on this order and on these tags; Open and Sort keep tag 0.
  Browser() {
    menu = new TPopupMenu(form.get());
    TMenuItem* root = menu->Items();
    NewItem(form.get(), root, "Open");
    TMenuItem* sort = NewItem(form.get(), root, "Sort");
    NewItem(form.get(), sort, "ByName", 3);
    NewItem(form.get(), root, "Hide", 5);
    NewItem(form.get(), root, "Sum", 7);
    NewItem(form.get(), root, "Count", 7);
  }
  // A plug-in's joiner with two commands, reset as loading does.
  TTBXJoiner* Joiner() {
    // The items start out owned by the form, but the joiner takes them over: freeing it later
    // frees them too. Both are added before Reset.
    auto* joiner = new TTBXJoiner(form.get());
    NewItem(form.get(), joiner->Items(), "A");
    NewItem(form.get(), joiner->Items(), "B");
    joiner->Reset();
    return joiner;
  }
  // Initialised before the constructor body, which needs it as the owner. The menu is a plain
  // pointer because the form owns it, and it dangles once a test frees the menu.
  Owned<TForm> form = MakeOwned<TForm>();
  TPopupMenu* menu;
};

}  // namespace

class TBXJoinerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
};

TEST_F(TBXJoinerTest, TheAnchorByNameOrTagDecidesThePlace) {
  struct Case {
    tAddMode mode;
    const char* name;
    int32_t tag;
    const char* priority;
    const char* expected;
  };
  for (const Case& c : {
           // No name and tag 0 mean no anchor: Add_Before then goes to the top and Add_After to
           // the end, as it also does when neither "Gone" nor tag 9 is found. An anchor in a
           // submenu draws the items in there, so ByName gives "Sort[ByName A B]". Tag 5 is Hide,
           // which is why "Open" with 5 lands by Open under "nt" but by Hide under "t".
           Case{Add_Before, "", 0, "n", "A B Open Sort[ByName] Hide Sum Count"},
           Case{Add_After, "", 0, "n", "Open Sort[ByName] Hide Sum Count A B"},
           Case{Add_Before, "Hide", 0, "n", "Open Sort[ByName] A B Hide Sum Count"},
           Case{Add_After, "Hide", 0, "n", "Open Sort[ByName] Hide A B Sum Count"},
           Case{Add_After, "ByName", 0, "n", "Open Sort[ByName A B] Hide Sum Count"},
           // "nt": the name while its item exists, the tag otherwise
           Case{Add_After, "Open", 5, "nt", "Open A B Sort[ByName] Hide Sum Count"},
           Case{Add_After, "Gone", 5, "nt", "Open Sort[ByName] Hide A B Sum Count"},
           Case{Add_Before, "Open", 5, "t", "Open Sort[ByName] A B Hide Sum Count"},
           // after the whole tagged group, which ends the menu
           Case{Add_After, "", 7, "t", "Open Sort[ByName] Hide Sum Count A B"},
           Case{Add_After, "Gone", 9, "nt", "Open Sort[ByName] Hide Sum Count A B"},
       }) {
    SCOPED_TRACE(c.expected);
    Browser b;
    TTBXJoiner* joiner = b.Joiner();
    joiner->SetAddMode(c.mode);
    joiner->SetItemName(c.name);
    joiner->SetItemTag(c.tag);
    joiner->SetPriority(c.priority);
    // Set last, so that the items are joined with all four settings in place.
    joiner->SetTarget(b.menu);
    EXPECT_EQ(Names(b.menu->Items()), c.expected);
  }
}

TEST_F(TBXJoinerTest, PriorityKeepsNAndTOnceEachInTheirFirstOrder) {
  Browser b;
  TTBXJoiner* joiner = b.Joiner();
  // Capitals are lowered and other characters dropped, so "T,N" becomes "tn". Empty text falls
  // back to "n", but "x", which has neither letter, leaves the priority empty.
  for (auto [text, priority] : {std::pair{"T,N", "tn"}, {"", "n"}, {"ntNT", "nt"}, {"x", ""}}) {
    joiner->SetPriority(text);
    EXPECT_EQ(joiner->Priority(), priority) << text;
  }
}

TEST_F(TBXJoinerTest, ASectionGetsSeparatorsOnlyWhereItemsNeighbourIt) {
  struct Case {
    tAddMode mode;
    const char* name;
    const char* expected;
  };
  // Before Open nothing stands above the section, so only the lower separator appears; after Count
  // only the upper one does; between Open and Sort both are needed.
  for (const Case& c : {Case{Add_Before, "Open", "A B - Open Sort[ByName] Hide Sum Count"},
                        Case{Add_After, "Open", "Open - A B - Sort[ByName] Hide Sum Count"},
                        Case{Add_After, "Count", "Open Sort[ByName] Hide Sum Count - A B"}}) {
    SCOPED_TRACE(c.expected);
    Browser b;
    TTBXJoiner* joiner = b.Joiner();
    joiner->SetAddMode(c.mode);
    joiner->SetItemName(c.name);
    joiner->SetMakeSection(true);
    joiner->SetTarget(b.menu);
    EXPECT_EQ(Names(b.menu->Items()), c.expected);
    // The target is already set, so each switch changes the menu at once. A separator left over
    // from the first round would show up as a second "-".
    joiner->SetMakeSection(false);
    joiner->SetMakeSection(true);  // rebuilt, not doubled
    EXPECT_EQ(Names(b.menu->Items()), c.expected);
  }
  // An existing separator next to the items serves.
  Browser b;
  auto* sep = new TTBXSeparatorItem(b.form.get());
  // Index 1 lies between Open and Sort, just where the section's lower separator would go.
  b.menu->Items()->Insert(1, sep);
  TTBXJoiner* joiner = b.Joiner();
  joiner->SetAddMode(Add_After);
  joiner->SetItemName("Open");
  joiner->SetMakeSection(true);
  joiner->SetTarget(b.menu);
  EXPECT_EQ(Names(b.menu->Items()), "Open - A B - Sort[ByName] Hide Sum Count");
  // Open, the new upper separator, A and B take positions 0 to 3, so the old separator at 4 closes
  // the section and no second one was added.
  EXPECT_EQ(b.menu->Items()->Items(4), sep);
}

TEST_F(TBXJoinerTest, ANewTargetTakesTheItemsAndLeavesNoSeparatorBehind) {
  Browser first, second;
  TTBXJoiner* joiner = first.Joiner();
  joiner->SetAddMode(Add_After);
  joiner->SetItemName("Open");
  joiner->SetMakeSection(true);
  joiner->SetTarget(first.menu);
  // The first target is not cleared beforehand: this call alone has to withdraw the items and both
  // separators from the first menu.
  joiner->SetTarget(second.menu);
  EXPECT_EQ(Names(first.menu->Items()), "Open Sort[ByName] Hide Sum Count");
  EXPECT_EQ(Names(second.menu->Items()), "Open - A B - Sort[ByName] Hide Sum Count");
  joiner->SetTarget(nullptr);
  EXPECT_EQ(Names(second.menu->Items()), "Open Sort[ByName] Hide Sum Count");
  EXPECT_EQ(joiner->JoinedParent(), nullptr);
}

// The items belong to the joiner: a target that goes gives them back, a
// joiner that goes frees them (and leaves the menu as it was).
TEST_F(TBXJoinerTest, TheItemsLiveAndDieWithTheJoiner) {
  Browser b;
  TTBXJoiner* joiner = b.Joiner();
  joiner->SetItemName("ByName");
  joiner->SetAddMode(Add_After);
  joiner->SetMakeSection(true);
  joiner->SetTarget(b.menu);
  // Kept now, to watch the same item after its menu is gone.
  TMenuItem* a = joiner->JoinedItems().front();
  int freed = 0;
  // The counter's address travels as the handler's data, since the lambda captures nothing. It
  // counts how often the item is about to be freed.
  InstallEventHandler(a, kEvBeforeFree, ProcToEventHandler(&freed, [](void* n, TComEvent&) {
                        ++*static_cast<int*>(n);
                      }));
  b.menu->Free();  // the submenu the items stood in goes with it
  EXPECT_EQ(freed, 0);
  EXPECT_EQ(joiner->GetTarget(), nullptr);
  EXPECT_EQ(a->Parent(), nullptr);
  Browser other;
  // The other menu has a ByName of its own, which would draw the items into its submenu. With the
  // name cleared there is no anchor, and they go to the end as a section.
  joiner->SetItemName("");
  joiner->SetTarget(other.menu);
  EXPECT_EQ(Names(other.menu->Items()), "Open Sort[ByName] Hide Sum Count - A B");
  joiner->Free();
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(Names(other.menu->Items()), "Open Sort[ByName] Hide Sum Count");
}

TEST_F(TBXJoinerTest, AttachToGoesAfterTheLastItem) {
  Browser b;
  TTBXJoiner* joiner = b.Joiner();
  // Takes the anchor's name from the last item of the list passed in. No section was asked for, so
  // A and B follow Count directly.
  AttachTo(b.menu, b.menu->Items(), joiner);
  EXPECT_EQ(joiner->ItemName(), "Count");
  EXPECT_EQ(Names(b.menu->Items()), "Open Sort[ByName] Hide Sum Count A B");
}

// A stored plug-in frame: the joiner's items and target come from the
// stream, and loading joins them.
TEST_F(TBXJoinerTest, AJoinerReadFromAStreamJoinsItsTarget) {
  const char text[] = R"(object frmPlugIn: TForm
  object pmBrowser: TPopupMenu
    object TBXItem_Open: TMenuItem
      Caption = 'Open'
    end
    object TBXItem_Selection_HideRecord: TMenuItem
      Caption = 'Hide'
    end
  end
  object Joiner: TTBXJoiner
    AddMode = Add_After
    ItemName = 'TBXItem_Selection_HideRecord'
    MakeSection = True
    Target = pmBrowser
    object TBXItem_Layout: TTBXItem
      Caption = 'Layout'
    end
    object TBXTitle: TSTBXLabelItem
      Caption = 'Sums'
    end
  end
end
)";
  TMemoryStream in, out;
  // The size less one leaves out the literal's closing null character. Each stream is then rewound
  // before it is read, because writing leaves its position at the end.
  in.WriteBuffer(text, sizeof(text) - 1);
  in.SetPosition(0);
  ObjectTextToBinary(in, out);
  out.SetPosition(0);
  Owned<TCustomForm> form(LoadForm(out));
  auto* menu = As<TPopupMenu>(form->FindComponent("pmBrowser"));
  EXPECT_EQ(Names(menu->Items()),
            "TBXItem_Open TBXItem_Selection_HideRecord - TBXItem_Layout TBXTitle");
  EXPECT_EQ(form->FindComponent("TBXItem_Layout"), nullptr);  // the joiner's now
  // Position 4 follows the two menu items, the separator and Layout. The title keeps its own class
  // through the stream, so it is still a titled label.
  EXPECT_TRUE(As<TTBXLabelItem>(menu->Items()->Items(4))->Titled());
}

// A document frame's toolbar: the joined buttons follow its own in a
// section, as buttons and dividers of the bar; a titled label on a bar is
// its caption alone.
TEST_F(TBXJoinerTest, AToolbarShowsTheJoinedItemsAsItsButtons) {
  auto form = MakeOwned<TForm>();
  auto* bar = new TTBXToolbar(form.get());
  bar->SetParent(form.get());
  NewItem(form.get(), bar->Items(), "Scan");
  NewItem(form.get(), bar->Items(), "Open");
  auto* joiner = new TTBXJoiner(form.get());
  NewItem(form.get(), joiner->Items(), "Rotate");
  auto* title = new TSTBXLabelItem(form.get());
  title->SetName("Title");
  title->SetCaption("Поворот");
  joiner->Items()->Add(title);
  // Called by hand because nothing is loaded from a stream here.
  joiner->Reset();
  joiner->SetAddMode(Add_After);
  joiner->SetItemName("Scan");
  joiner->SetMakeSection(true);
  joiner->SetTarget(bar);
  EXPECT_EQ(Names(bar->Items()), "Scan - Rotate Title - Open");
  QList<QAction*> shown = bar->Widget()->actions();
  // Scan, separator, Rotate, Title, separator and Open make six. The size is asserted first
  // because the loop below indexes up to 5.
  ASSERT_EQ(shown.size(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(shown[i], bar->Items()->Items(i)->QtAction()) << i;
  EXPECT_TRUE(shown[1]->isSeparator());
  QWidget* label = static_cast<QWidgetAction*>(title->QtAction())->requestWidget(bar->Widget());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->width(), title->BarViewWidth());
  // In a menu the title also needs room for its lines, which the bar leaves out.
  EXPECT_LT(title->BarViewWidth(), title->ViewWidth());
  joiner->Free();
  // Only Scan and Open remain: the joined buttons and both separators leave the bar with the
  // joiner.
  EXPECT_EQ(bar->Widget()->actions().size(), 2);
}
