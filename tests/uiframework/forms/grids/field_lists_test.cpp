// The view settings' field lists and their field tree as one table: a
// columns list and a sort list on list views, the merges tree on the field
// tree frame, and the handlers that tie them as the dialog does (a node is
// checked when the columns list holds it and shown in use when a list goes
// on through it; a column shows its sort and alignment).
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "platform/classes/lists.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/views.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/error_text.h"
#include "tests/support/mouse_input.h"
#include "tests/support/window_shot.h"
#include "tests/uiframework/forms/grids/view_fields_fixture.h"
#include "uiframework/forms/grids/field_visualiser.h"
#include "uiframework/forms/grids/merges_tree_struct.h"
#include "uiframework/forms/pictures/image_list.h"
#include "uiframework/forms/requests/field_viewer.h"

namespace {

// The names joined into a key.
std::string Key(std::initializer_list<std::string> Names) {
  std::string key;
  for (const std::string& name : Names) {
    // The address comparison puts a separator after an empty first name too: Key({"", "A"}) gives
    // the separator followed by "A", although key is still empty when "A" comes up.
    if (!key.empty() || &name != Names.begin()) key += kFieldKeySeparator;
    key += name;
  }
  return key;
}

// The kinds' pictures that the library carries, in the dialog's order; the
// list lacks "im_Row_Option".
const char* const kListedImages[] = {"im_Empty",          "im_Checked",
                                     "im_Connect_Off",    "im_Connect_Off_Checked",
                                     "im_Connect_On",     "im_Connect_On_Checked",
                                     "im_Sort_Ascending", "im_Sort_Descending",
                                     "im_TextAlign_Left", "im_TextAlign_Center",
                                     "im_TextAlign_Right"};

// The order of kListedImages becomes the order of the positions in Images. It has to follow
// tMergeTreeImage with im_Row_Option left out, or the positions the handlers give out would name
// the wrong pictures.
void NameImages(TSImageList& Images) {
  TStringList names;
  for (const char* name : kListedImages) names.Add(name);
  Images.SetResourceIds(&names);
}

// Three sources are asked for each kind: no list at all, a plain TImageList whose one picture has
// no name, and the named list. The first two answer -1 even for the first kind, so a position is
// never taken from the enumeration value alone.
TEST(ImageIndexes, OnlyANamedListGivesPositionsAndAMissingNameGivesNone) {
  TImageList plain;
  plain.Add(QImage(16, 16, QImage::Format_ARGB32));
  TSImageList named;
  NameImages(named);
  // An ASSERT, because one picture not found would shift the positions behind it and make the loop
  // below fail for reasons that have nothing to do with the lookup.
  ASSERT_EQ(named.Count(), 11);  // every listed picture was found
  const tImageIndexes none(nullptr), unnamed(&plain), indexes(&named);
  for (int k = 0; k < kMergeTreeImageCount; ++k) {
    const auto kind = static_cast<tMergeTreeImage>(k);
    EXPECT_EQ(none.GetIndexByImage(kind), -1);
    EXPECT_EQ(unnamed.GetIndexByImage(kind), -1);
    // The list has one name less than the enumeration, so the kinds behind im_Row_Option move down
    // by one: if that kind were 6, kind 5 would stay at 5, kind 6 would give -1 and kind 7 would
    // give 6.
    const int expected = kind == im_Row_Option ? -1 : kind < im_Row_Option ? k : k - 1;
    EXPECT_EQ(indexes.GetIndexByImage(kind), expected) << MergeTreeImageName(kind);
  }
}

// The sibling from First on that shows the field or table of that name.
tNodeAdapter* Sibling(tNodeAdapter* First, const std::string& Name) {
  // A null First gives null, so an empty level of the tree needs no check by the caller.
  for (tNodeAdapter* node = First; node != nullptr; node = node->GetNextSibling()) {
    // A table node is named by its table and any other node by its field, so the node's kind is
    // asked before one of the two specs is read.
    const std::string own =
        node->GetIsTableNode() ? node->TableSpec()->GetName() : node->FieldSpec()->GetFieldName();
    if (own == Name) return node;
  }
  return nullptr;
}

// The child of Node of that name, Node opened first.
tNodeAdapter* Child(tNodeAdapter* Node, const std::string& Name) {
  // Null passes straight through, so calls can be nested along a path, as in
  // Child(Child(Top("HOME_TID"), "TOWNS"), "TOWN_NAME"), and a single check of the last result
  // covers the whole way.
  if (Node == nullptr) return nullptr;
  Node->Expand();
  return Sibling(Node->GetFirstChild(), Name);
}

// The fixture stands in for the dialog: the lists hold the state, and the tree asks for it through
// the handlers installed in SetUp. Members are destroyed in reverse order, so the tree and both
// lists go before the form with its views, and the images and the database go after them.
class FieldListsTest : public ::testing::Test {
 protected:
  // This runs once, before gtest constructs the first fixture object, because form_ and the other
  // widget members are built with that object.
  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override {
    NameImages(images_);
    form_.SetBounds(0, 0, 760, 420);
    columnsView_ = MakeView("Поле");
    sortView_ = MakeView("Поля сортировки:");
    sortView_->SetAlign(alBottom);
    sortView_->SetHeight(120);
    columnsView_->SetAlign(alClient);
    frame_ = new tFieldViewerFrame(&form_);
    frame_->SetParent(&form_);
    frame_->SetAlign(alLeft);
    frame_->SetWidth(300);
    columns_.SetListView(columnsView_);
    columns_.SetImages(&images_);
    // The lists' SetImages calls serve the small images. The state images are set on the view
    // itself, since ColumnImages answers with a StateIndex into the same image list.
    columnsView_->SetStateImages(&images_);
    sort_.SetListView(sortView_);
    sort_.SetImages(&images_);
    // Only the columns list gets an image handler. The sort list has none, so imageAsks_ counts
    // the questions of columns_ alone.
    InstallEventHandler(&columns_, kEvFieldVisualiserItemImages,
                        TComEventHandler::Bind<&FieldListsTest::ColumnImages>(this));
    // The tree keeps no copy of the lists' contents here. It asks these two handlers for a node's
    // state, so a change in a list shows in the tree after the tree's pictures are refreshed.
    InstallEventHandler(&tree_, kEvMergesTreeStructGetFieldVisible,
                        TComEventHandler::Bind<&FieldListsTest::FieldVisible>(this));
    InstallEventHandler(&tree_, kEvMergesTreeStructGetFieldMergeExists,
                        TComEventHandler::Bind<&FieldListsTest::FieldMerged>(this));
    tree_.SetFieldViewerFrame(frame_);
    tree_.SetImages(&images_);
    tree_.SetConnection(&db_.connection);
  }
  // The tree lets go of the frame while the form, the views and the handlers' target are still
  // whole, as TearDown runs before the members are destroyed.
  void TearDown() override { tree_.SetFieldViewerFrame(nullptr); }

  // The first column shows an item's caption and the second its table, which the tests read as
  // SubItems 0. Multiple selection is switched on because MoveSelectedTo is tested with two
  // selected items.
  TListView* MakeView(const char* Heading) {
    auto* view = new TListView(&form_);
    view->SetParent(&form_);
    view->SetViewStyle(vsReport);
    view->SetMultiSelect(true);
    TListColumn* field = view->Columns()->Add();
    field->SetCaption(Heading);
    field->SetWidth(260);
    view->Columns()->Add()->SetCaption("Таблица");
    return view;
  }

  // A field of GUESTS reached through Joins (table, field, table, ...).
  tFieldPath Path(const std::string& Field, std::initializer_list<std::string> Joins = {}) {
    tFieldPath path;
    path.Table = guests_;
    path.FieldName = Field;
    // Joins is read in pairs and must hold an even number of names, or the step of two would jump
    // over end(). Path("HOME_TID", {"TOWNS", "TOWN_NAME"}) makes one join, and its key has the
    // three names HOME_TID, TOWNS and TOWN_NAME.
    for (auto it = Joins.begin(); it != Joins.end(); it += 2)
      path.Joins.push_back({*it, *(it + 1)});
    return path;
  }
  // The tree shows Table alone.
  void ShowTable(const char* Table) {
    // Clearing first leaves Table as the single sub-schema, and with the root hidden its fields
    // then stand at the top level, where Top looks for them.
    tree_.SubSchemas()->Clear();
    tree_.SubSchemas()->Add(db_.Table(Table));
  }
  tFieldViewer* Viewer() { return tree_.FieldViewer(); }
  // The search covers the top level only. Once the root is shown, that level holds the table node,
  // and fields have to be reached through Child instead.
  tNodeAdapter* Top(const std::string& Name) { return Sibling(Viewer()->GetItem(0), Name); }
  // The keys come in the list's own order, so comparing the result checks both the contents and
  // the positions.
  std::vector<std::string> Keys(tFieldVisualiser& List) {
    std::vector<std::string> keys;
    for (auto e = List.GetEnumerator(); e->MoveNext();) keys.push_back(e->GetCurrent());
    return keys;
  }
  int32_t Image(tMergeTreeImage Kind) const {
    return tImageIndexes(&images_).GetIndexByImage(Kind);
  }

  // As the dialog: the sort direction as the image, the alignment as the
  // state image.
  void ColumnImages(TComEvent& Event) {
    // The counter goes up once for each item asked about, which lets the update test tell a
    // refresh of 3 items from two refreshes.
    ++imageAsks_;
    auto* data = static_cast<tEvent_FieldVisualiser_ItemImages*>(Event.Data);
    // The key covers the joins as well as the field, so a column shows a sort only when the sort
    // list holds the very same path. TOWN_NAME reached through HOME_TID says nothing about
    // TOWN_NAME reached through BIRTH_TID.
    const std::string key = FieldKey(*data->Path);
    TListItem* sorted = sort_.FindItemById(key);
    data->ImageIndex = sorted == nullptr ? Image(im_Empty)
                       : sort_.GetFieldAttributes(sorted)->Path().Order == stAscend
                           ? Image(im_Sort_Ascending)
                           : Image(im_Sort_Descending);
    // The table is indexed by the alignment value and puts right before centre, while the pictures
    // have centre before right. Adding the alignment to the first picture's position would
    // therefore swap the two. caUndefined is answered with -1 before the lookup.
    static const tMergeTreeImage kAligned[] = {im_Empty, im_TextAlign_Left, im_TextAlign_Right,
                                               im_TextAlign_Center};
    data->StateIndex =
        data->Path->Alignment == caUndefined ? -1 : Image(kAligned[data->Path->Alignment]);
  }
  void FieldVisible(TComEvent& Event) {
    auto* data = static_cast<tEvent_MergesTreeStruct_GetFieldVisible*>(Event.Data);
    // Only the exact key counts here: with just HOME_TID, TOWNS, TOWN_NAME in the columns, the
    // node HOME_TID is not reported as visible.
    data->Visible = columns_.PresentItem(data->Key);
  }
  void FieldMerged(TComEvent& Event) {
    auto* data = static_cast<tEvent_MergesTreeStruct_GetFieldMergeExists*>(Event.Data);
    // Either list is enough, so a path used only for sorting also marks the nodes on its way as in
    // use.
    data->Exists = columns_.MergeExists(data->Key) || sort_.MergeExists(data->Key);
  }

  // db_ must stay ahead of guests_, whose initialiser already asks it for a table; members are
  // initialised in the order of their declaration.
  viewfieldstest::ViewFieldsDb db_;
  ComPtr<ITableSpec> guests_ = db_.Table("GUESTS");
  TSImageList images_;
  TForm form_;
  TListView* columnsView_ = nullptr;
  TListView* sortView_ = nullptr;
  tFieldViewerFrame* frame_ = nullptr;
  tFieldVisualiser columns_;
  tFieldVisualiser sort_;
  tMergesTreeStructVisualiser tree_;
  int imageAsks_ = 0;
};

TEST_F(FieldListsTest, KeysNameTheFieldAndAMergeGoesOnlyThroughAWholeName) {
  columns_.AddItem(Path("BIRTH_TID"), false);
  columns_.AddItem(Path("HOME_TID", {"TOWNS", "TOWN_NAME"}), false);
  EXPECT_EQ(Keys(columns_),
            (std::vector<std::string>{"BIRTH_TID", Key({"HOME_TID", "TOWNS", "TOWN_NAME"})}));
  const struct {
    std::string Key;
    bool Merges;
  } cases[] = {
      {"BIRTH_TID", false},                              // only the exact key
      {"HOME_TID", true},                                // continued by a join
      {Key({"HOME_TID", "TOWNS"}), true},                // through the joined table
      {Key({"HOME_TID", "TOWNS", "TOWN_NAME"}), false},  // the whole key
      {"HOME", false},                                   // a longer field name
      {"BIRTH", false},
  };
  // A merge exists for a key when some item's key goes on behind it at a separator. That is why
  // HOME gives false although HOME_TID begins with the same letters, and why a complete key gives
  // false for itself.
  for (const auto& c : cases) EXPECT_EQ(columns_.MergeExists(c.Key), c.Merges) << c.Key;
  EXPECT_EQ(columns_.IndexOf(Key({"HOME_TID", "TOWNS", "TOWN_NAME"})), 1);
  // HOME_TID is only the beginning of an item's key, and IndexOf wants the whole key; the same
  // name does count for MergeExists above.
  EXPECT_EQ(columns_.IndexOf("HOME_TID"), -1);

  // A second item with the same key is refused with an error and the list stays as it was, as the
  // count of 2 shows. Callers must test for the key first or be ready for the exception.
  EXPECT_EQ(ErrorText([&] { columns_.AddItem(Path("BIRTH_TID"), false); }),
            _SFieldVisualiserItemExists);
  EXPECT_EQ(columns_.GetCount(), 2);
  // Without a list view even the reading calls raise an error, so GetCount cannot be used to find
  // out whether a list is bound.
  tFieldVisualiser unbound;
  EXPECT_EQ(ErrorText([&] { unbound.GetCount(); }), _SFieldVisualiserNoListView);
  EXPECT_EQ(ErrorText([&] { unbound.MergeExists("X"); }), _SFieldVisualiserNoListView);
}

TEST_F(FieldListsTest, AnItemShowsItsCaptionOwnNameAndTable) {
  // A caption set in the path goes before the schema's title: the same field shows "Гость" here
  // and "Фамилия" without it.
  tFieldPath captioned = Path("SURNAME");
  captioned.Caption = "Гость";
  const struct {
    tFieldPath Path;
    std::string Text, Table, Caption;
  } cases[] = {
      {Path("SURNAME"), "Фамилия (SURNAME)", "Гости", "Фамилия"},
      {captioned, "Гость (SURNAME)", "Гости", "Гость"},
      {Path("GID"), "GID", "Гости", ""},  // a field without any title
      {Path("HOME_TID"), "Место жительства (HOME_TID)", "Гости", "Место жительства"},
      {Path("BIRTH_TID", {"TOWNS", "TOWN_NAME"}), "Название (TOWN_NAME)", "Города", "Название"},
      // A table the schema does not know: the bare name, no table.
      {Path("BIRTH_TID", {"NOWHERE", "X"}), "X (X)", "", "X"},
  };
  // The list is emptied for each case because SURNAME occurs twice, and a second item with its key
  // would be refused. Text and caption differ on purpose: the text adds the field name in
  // brackets, while GetCaption gives the title alone, which is empty for GID.
  for (const auto& c : cases) {
    columns_.Clear();
    TListItem* item = columns_.AddItem(c.Path, false);
    EXPECT_EQ(item->Caption(), c.Text);
    EXPECT_EQ(item->SubItems()->Get(0), c.Table) << c.Text;
    EXPECT_EQ(columns_.GetCaption(FieldKey(c.Path)), c.Caption) << c.Text;
  }
  // An unknown key gives an empty caption and no error, which looks the same as a field without a
  // title such as GID.
  EXPECT_EQ(columns_.GetCaption("ABSENT"), "");
}

TEST_F(FieldListsTest, TheInsertionCheckSeesTheOwnFieldAndStopsTheInsertion) {
  std::vector<std::string> checked;
  const auto refuse = [&](TComEvent& Event) {
    IFieldSpec* field =
        static_cast<TEvent_FieldVisualiser_CheckInsertField*>(Event.Data)->Field.get();
    // The name is noted before the refusal, so a refused field is in the record as well. For a
    // joined path the field is the last one of the chain, hence TOWNS.TOWN_NAME and not
    // GUESTS.HOME_TID.
    checked.push_back(field->GetTableSpec()->GetName() + "." + field->GetFieldName());
    // An exception is the way to refuse: it leaves through AddItem and reaches the caller with its
    // own text.
    if (field->GetDataTypeSpec()->GetTypeId() == indMemo) throw EError("memo");
  };
  // Bind takes a member function and an object, so the lambda is wrapped in a small type that has
  // such a member.
  struct Refuser {
    std::function<void(TComEvent&)> Call;
    void Handle(TComEvent& Event) { Call(Event); }
  } refuser{refuse};
  InstallEventHandler(&columns_, kEvFieldVisualiserCheckInsertField,
                      TComEventHandler::Bind<&Refuser::Handle>(&refuser));
  columns_.AddItem(Path("HOME_TID", {"TOWNS", "TOWN_NAME"}), true);
  // The refused item must not stay in the list. If it did, the next AddItem with the same path
  // would fail as a duplicate.
  EXPECT_EQ(ErrorText([&] { columns_.AddItem(Path("NOTE"), true); }), "memo");
  columns_.AddItem(Path("NOTE"), false);  // without the check
  EXPECT_EQ(checked, (std::vector<std::string>{"TOWNS.TOWN_NAME", "GUESTS.NOTE"}));
  EXPECT_EQ(Keys(columns_),
            (std::vector<std::string>{Key({"HOME_TID", "TOWNS", "TOWN_NAME"}), "NOTE"}));
  // refuser lives on this test's stack and is gone before columns_, which belongs to the fixture,
  // so the handler is taken off while its target still exists.
  RemoveEventHandler(&columns_, kEvFieldVisualiserCheckInsertField,
                     TComEventHandler::Bind<&Refuser::Handle>(&refuser));
}

TEST_F(FieldListsTest, ADropPointTakesTheNextItemBelowAnItemsMiddle) {
  for (const char* f : {"GID", "SURNAME", "NOTE"}) columns_.AddItem(Path(f), false);
  // The form is shown before the rectangles are read, since they must come from items that are
  // laid out on the screen.
  form_.Show();
  const TRect first = columnsView_->Items()->Item(0)->DisplayRect();
  const TRect last = columnsView_->Items()->Item(2)->DisplayRect();
  ASSERT_GT(last.Bottom, last.Top);
  const int x = first.Left + 20;
  const struct {
    int Y;
    std::string Key;
  } cases[] = {
      {first.Top + 1, "GID"},        {(first.Top + first.Bottom) / 2, "GID"},  // the middle itself
      {first.Bottom - 1, "SURNAME"}, {last.Top + 1, "NOTE"},
      {last.Bottom - 1, ""},   // the lower half of the last item: the end
      {last.Bottom + 10, ""},  // no item
  };
  // With a first item from 0 to 20, y = 1 and y = 10 give GID and y = 19 gives SURNAME. An empty
  // key stands for the end of the list, the same meaning it has for MoveSelectedTo, and
  // ExistItemAt is false in exactly these cases.
  for (const auto& c : cases) {
    EXPECT_EQ(columns_.GetItemAt(x, c.Y), c.Key) << c.Y;
    EXPECT_EQ(columns_.ExistItemAt(x, c.Y), !c.Key.empty()) << c.Y;
  }
}

TEST_F(FieldListsTest, UpdatesAreCountedNeverBelowZeroAndRefreshTheImagesOnce) {
  columns_.AddItem(Path("GID"), false);
  columns_.AddItem(Path("SURNAME"), false);
  // The two insertions above were made outside an update and may have asked for images, so the
  // count starts again here.
  imageAsks_ = 0;
  columns_.BeginUpdate();
  columns_.BeginUpdate();
  columns_.AddItem(Path("NOTE"), false);  // asks nothing inside the update
  // This closes the inner of two updates. The count goes from 2 to 1, so the refresh still waits.
  columns_.EndUpdate();
  EXPECT_EQ(imageAsks_, 0);
  // The count reaches 0 and each of the 3 items is asked about once, the one added inside the
  // update included.
  columns_.EndUpdate();
  EXPECT_EQ(imageAsks_, 3);
  columns_.EndUpdate();  // more often than begun
  columns_.EndUpdate();
  EXPECT_EQ(columns_.UpdateCount(), 0);
  EXPECT_EQ(columnsView_->Items()->UpdateCount(), 0);
  EXPECT_EQ(imageAsks_, 3);
  // Had the two surplus calls taken the count to -2, this would leave it at -1 and the list would
  // be out of step with its callers. It gives 1, and the matching end refreshes the 3 items again,
  // 3 + 3 = 6.
  columns_.BeginUpdate();
  EXPECT_EQ(columns_.UpdateCount(), 1);
  columns_.EndUpdate();
  EXPECT_EQ(imageAsks_, 6);
}

// Each case starts from the same five fields with SURNAME and BIRTH_TID selected and NOTE between
// them. The block keeps the inner order of its items wherever it goes.
TEST_F(FieldListsTest, MovingASelectionGathersItIntoOneBlock) {
  const std::vector<std::string> fields{"GID", "SURNAME", "NOTE", "BIRTH_TID", "HOME_TID"};
  const struct {
    std::string Before;  // the key the block goes before; empty: the end
    std::vector<std::string> Order;
  } cases[] = {
      {"GID", {"SURNAME", "BIRTH_TID", "GID", "NOTE", "HOME_TID"}},
      {"NOTE", {"GID", "SURNAME", "BIRTH_TID", "NOTE", "HOME_TID"}},  // between its items
      {"BIRTH_TID", {"GID", "NOTE", "SURNAME", "BIRTH_TID", "HOME_TID"}},
      {"", {"GID", "NOTE", "HOME_TID", "SURNAME", "BIRTH_TID"}},
  };
  for (const auto& c : cases) {
    columns_.Clear();
    for (const std::string& f : fields) columns_.AddItem(Path(f), false);
    // The alignment is changed on the item's own path after the insertion, so it survives the move
    // only if the item's attributes go with it.
    columns_.GetFieldAttributes(columns_.FindItemById("BIRTH_TID"))->Path().Alignment = caRight;
    columns_.FindItemById("SURNAME")->SetSelected(true);
    columns_.FindItemById("BIRTH_TID")->SetSelected(true);
    // The target may itself be selected. For "BIRTH_TID" the block ends up before HOME_TID, the
    // next item that is not selected, giving GID, NOTE, SURNAME, BIRTH_TID, HOME_TID.
    columns_.MoveSelectedTo(c.Before);
    EXPECT_EQ(Keys(columns_), c.Order) << c.Before;
    std::vector<std::string> selected;
    for (auto e = columns_.SelectedItems()->GetEnumerator(); e->MoveNext();)
      selected.push_back(e->GetCurrent());
    EXPECT_EQ(selected, (std::vector<std::string>{"SURNAME", "BIRTH_TID"})) << c.Before;
    // The focus ends on the last item of the block, and both items stay selected, so the same
    // block can be moved again at once.
    EXPECT_EQ(columns_.GetItemFocused(), "BIRTH_TID") << c.Before;
    // The moved items keep their settings and texts.
    TListItem* moved = columns_.FindItemById("BIRTH_TID");
    EXPECT_EQ(columns_.GetFieldAttributes(moved)->Path().Alignment, caRight);
    EXPECT_EQ(moved->Caption(), "Место рождения (BIRTH_TID)");
  }
}

TEST_F(FieldListsTest, DelAsksItsListenersAndDoubleClickHandsThePath) {
  for (const char* f : {"GID", "SURNAME", "NOTE"}) columns_.AddItem(Path(f), false);
  struct Listener {
    bool Keep = false;
    int Deletes = 0;
    std::string Clicked;
    void Delete(TComEvent& Event) {
      ++Deletes;
      // Handled is the listener's answer: true means the deletion is dealt with and the list keeps
      // its items, false lets the list delete the selection itself.
      Event.Handled = Keep;
    }
    void DblClick(TComEvent& Event) { Clicked = static_cast<tFieldPath*>(Event.Data)->FieldName; }
  } listener;
  InstallEventHandler(&columns_, kEvFieldVisualiserDeleteSelected,
                      TComEventHandler::Bind<&Listener::Delete>(&listener));
  InstallEventHandler(&columns_, kEvFieldVisualiserDblClick,
                      TComEventHandler::Bind<&Listener::DblClick>(&listener));
  // Selection and focus are set separately. The key deletes what is selected, and the later check
  // compares the selection with the focused item.
  columns_.SetSelected("SURNAME");
  columns_.SetItemFocused("SURNAME");
  listener.Keep = true;
  columnsView_->KeyDown(VK_DELETE, 0);
  EXPECT_EQ(columns_.GetCount(), 3);
  listener.Keep = false;
  columnsView_->KeyDown(VK_DELETE, 0);
  EXPECT_EQ(Keys(columns_), (std::vector<std::string>{"GID", "NOTE"}));
  EXPECT_EQ(listener.Deletes, 2);
  EXPECT_EQ(columns_.GetSelected(), columns_.GetItemFocused());  // the focused item stays selected
  // An empty key clears the selection, so the next key press finds nothing to delete and the
  // listener's count stays at 2.
  columns_.SetSelected("");
  columnsView_->KeyDown(VK_DELETE, 0);  // nothing selected: nobody asked
  EXPECT_EQ(listener.Deletes, 2);

  form_.Show();
  const TRect r = columns_.FindItemById("NOTE")->DisplayRect();
  DoubleClickAt(columnsView_->Widget(), QPoint(r.Left + 20, (r.Top + r.Bottom) / 2));
  EXPECT_EQ(listener.Clicked, "NOTE");
  // Both handlers point to listener, a local that ends with this test while columns_ lives on
  // until the fixture goes.
  RemoveEventHandler(&columns_, kEvFieldVisualiserDeleteSelected,
                     TComEventHandler::Bind<&Listener::Delete>(&listener));
  RemoveEventHandler(&columns_, kEvFieldVisualiserDblClick,
                     TComEventHandler::Bind<&Listener::DblClick>(&listener));
}

TEST_F(FieldListsTest, ACaptionIsEditedAloneOnlyAfterAClickIntoTheFocusedList) {
  TListItem* item = columns_.AddItem(Path("SURNAME"), false);
  form_.Show();
  // Qt gives the keyboard focus only within the active window, so the focus calls below depend on
  // this one.
  QApplication::setActiveWindow(form_.Widget());
  const TRect r = item->DisplayRect();
  const QPoint at(r.Left + 20, (r.Top + r.Bottom) / 2);
  // The focus is put into the other list first, so that the click which follows is one that
  // arrives from outside.
  sortView_->SetFocus();
  ClickAt(columnsView_->Widget(), at);  // a click into the list that has no focus
  EXPECT_FALSE(columns_.LabelEditAllowed());
  // The editor is asked for directly, to show that the list refuses it at this point even without
  // a second click.
  item->EditCaption();
  EXPECT_FALSE(columnsView_->IsEditing());

  // A press sent to a widget does not move the focus as the window system's
  // does: the list takes it here, as after that first click.
  columnsView_->SetFocus();
  // Each call clicks the item, opens the editor, types and confirms, and returns the text the
  // editor held on opening. That text shows what the user is given to edit, without the field name
  // in brackets.
  const auto edit = [&](const QString& typed) {
    // A click on an item selected already would open the editor after a
    // double click's time; this one selects it, the rename opens it.
    columns_.SetSelected("");
    ClickAt(columnsView_->Widget(), at);
    EXPECT_TRUE(columns_.LabelEditAllowed());
    item->EditCaption();
    auto* editor = columnsView_->QtTree()->findChild<QLineEdit*>();
    // The reason is returned as text, so the comparison in the caller fails with a readable
    // message and no null editor is used.
    if (editor == nullptr) return std::string("no editor");
    const std::string shown = FromQString(editor->text());
    editor->setText(typed);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QApplication::processEvents();  // the delegate commits through a queued call
    // A closed editor waits for its deferred deletion, which is forced here. Otherwise findChild
    // in the next call could come upon the old editor instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor
    return shown;
  };
  EXPECT_EQ(edit(QString::fromUtf16(u"Фамилия гостя")),
            "Фамилия");  // the caption without the field's name
  EXPECT_EQ(item->Caption(), "Фамилия гостя (SURNAME)");
  // An empty text removes the user's caption, and the title from the schema takes its place. The
  // editor itself still opens with the caption typed before.
  EXPECT_EQ(edit(QString()), "Фамилия гостя");
  EXPECT_EQ(columns_.GetCaption("SURNAME"), "Фамилия");  // the default title again
  EXPECT_EQ(item->Caption(), "Фамилия (SURNAME)");
}

TEST_F(FieldListsTest, OneSubSchemaWithAHiddenRootKeysMainFieldsByTheirNames) {
  ShowTable("GUESTS");
  ASSERT_FALSE(Viewer()->ShowRoot());
  EXPECT_FALSE(tree_.SubSchemasVisible());
  tNodeAdapter* surname = Top("SURNAME");
  ASSERT_NE(surname, nullptr);
  EXPECT_EQ(surname->GetLevel(), 0);
  EXPECT_EQ(tree_.GetNodePath(surname), (std::vector<tNodeAdapter*>{surname}));
  EXPECT_EQ(tree_.HashByNode(surname), "SURNAME");
  tNodeAdapter* towns = Child(Top("HOME_TID"), "TOWNS");
  tNodeAdapter* townName = Child(towns, "TOWN_NAME");
  ASSERT_NE(townName, nullptr);
  EXPECT_EQ(tree_.HashByNode(towns), Key({"HOME_TID", "TOWNS"}));
  EXPECT_EQ(tree_.HashByNode(townName), Key({"HOME_TID", "TOWNS", "TOWN_NAME"}));
  // The path counts table nodes as well as fields: HOME_TID, TOWNS and TOWN_NAME make 3.
  EXPECT_EQ(tree_.GetNodePath(townName).size(), 3u);
  // The key of a tree node is the key of the same field in a list.
  EXPECT_EQ(tree_.HashByNode(townName), FieldKey(Path("HOME_TID", {"TOWNS", "TOWN_NAME"})));

  // With the root shown the table is the top node, outside every path.
  Viewer()->SetShowRoot(true);
  // The nodes are looked up again from here on; surname, towns and townName were taken from the
  // tree as it stood before the update.
  tree_.Update();
  EXPECT_TRUE(tree_.SubSchemasVisible());
  tNodeAdapter* root = Viewer()->GetItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(tree_.SubSchemas()->GetNode(0), root);
  EXPECT_TRUE(tree_.GetNodePath(root).empty());
  EXPECT_EQ(tree_.GetNodeFlags(root), 0);
  // The root adds nothing to the key, so keys stored while it was hidden remain valid when it is
  // shown.
  EXPECT_EQ(tree_.HashByNode(Child(root, "SURNAME")), "SURNAME");
  // Both events start with Allow set to true. The tree's answer is therefore seen in the field
  // node, where it turns to false, while the root keeps the value it was sent with.
  tEvent_FieldViewerCanEdit rootEdit{root, true}, fieldEdit{Child(root, "SURNAME"), true};
  SendEvent(Viewer(), kEvFieldViewerCanEdit, &rootEdit);
  SendEvent(Viewer(), kEvFieldViewerCanEdit, &fieldEdit);
  EXPECT_TRUE(rootEdit.Allow);
  EXPECT_FALSE(fieldEdit.Allow);
}

TEST_F(FieldListsTest, NodePicturesFollowTheListsOfBothReferences) {
  columns_.AddItem(Path("SURNAME"), false);
  columns_.AddItem(Path("BIRTH_TID"), false);
  sort_.AddItem(Path("HOME_TID", {"TOWNS", "TOWN_NAME"}), false);
  ShowTable("GUESTS");
  tNodeAdapter* homeTowns = Child(Top("HOME_TID"), "TOWNS");
  tNodeAdapter* birthTowns = Child(Top("BIRTH_TID"), "TOWNS");
  // This column is added after the nodes of the join were opened and had their pictures, so the
  // refresh below is needed to bring them up to date. Null stands for the whole tree, nested nodes
  // included.
  columns_.AddItem(Path("HOME_TID", {"TOWNS", "TOWN_NAME"}), false);
  tree_.RefreshImages(nullptr);
  const struct {
    tNodeAdapter* Node;
    tMergeTreeImage Image;
    const char* What;
  } cases[] = {
      {Top("SURNAME"), im_Checked, "a column"},
      {Top("NOTE"), im_Empty, "a memo links nowhere"},
      {Top("GID"), im_Connect_Off, "the main key links to its own table"},
      {Top("BIRTH_TID"), im_Connect_Off_Checked, "a column that could be followed"},
      {Top("HOME_TID"), im_Connect_On, "a list goes on through it"},
      {homeTowns, im_Connect_On, "the table of that join"},
      {Child(homeTowns, "TOWN_NAME"), im_Checked, "the joined column"},
      {Child(homeTowns, "TID"), im_Connect_Off, "a field of the joined table"},
      {birthTowns, im_Connect_Off, "the same table through the other reference"},
      {Child(birthTowns, "TOWN_NAME"), im_Empty, "not a column through that one"},
  };
  // Two questions make the picture: whether the node's key is a column, and whether a list goes on
  // through it. Both use the whole path, so the two TOWNS nodes differ although they show one
  // table.
  for (const auto& c : cases) {
    ASSERT_NE(c.Node, nullptr) << c.What;
    EXPECT_EQ(c.Node->GetImageIndex(), Image(c.Image)) << c.What;
    EXPECT_EQ(c.Node->GetSelectedIndex(), Image(c.Image)) << c.What;
  }

  // Any other image list names no picture: no node gets one.
  TImageList plain;
  tree_.SetImages(&plain);
  EXPECT_EQ(tree_.ImageIndexes(), nullptr);
  tree_.RefreshImages(nullptr);
  // The nodes collected above are still valid, because RefreshImages changes their pictures
  // without building the tree again.
  for (const auto& c : cases) EXPECT_EQ(c.Node->GetImageIndex(), -1) << c.What;
  // plain is a local and ends before tree_, so the tree is parted from it here.
  tree_.SetImages(nullptr);
}

TEST_F(FieldListsTest, SeveralSubSchemasAreBoundToTheirOwnNodesInASortedTree) {
  ASSERT_TRUE(Viewer()->Sorted());
  // Both tables are added inside one update, so the tree is looked at only after both are in
  // place.
  tree_.BeginUpdate();
  tree_.SubSchemas()->Add(db_.Table("STAFF"));  // "Сотрудники" sorts after "Гости"
  tree_.SubSchemas()->Add(guests_);
  tree_.EndUpdate();
  ASSERT_TRUE(tree_.SubSchemasVisible());
  EXPECT_EQ(Viewer()->GetItem(0)->TableSpec()->GetName(), "GUESTS");
  // Position 0 of the sub-schemas is STAFF while the first node of the sorted tree is GUESTS.
  // Binding by position would therefore pair each table with the other's node; the tables are
  // compared by name to show it does not.
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(tree_.SubSchemas()->GetNode(i), nullptr) << i;
    EXPECT_EQ(tree_.SubSchemas()->GetNode(i)->TableSpec()->GetName(),
              tree_.SubSchemas()->GetSubSchema(i)->GetName());
  }
  // A key is looked up below its own table's node.
  ComPtr<ITableSpec> staff = db_.Table("STAFF");
  tree_.SelectFieldNode(Key({"CHIEF", "STAFF", "NAME"}), staff.get());
  tNodeAdapter* selected = Viewer()->GetSelected();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(tree_.HashByNode(selected), Key({"CHIEF", "STAFF", "NAME"}));
  // Three steps up from NAME lead over the joined table STAFF and the field CHIEF to the top node,
  // which must be STAFF and not GUESTS.
  EXPECT_EQ(selected->GetParent()->GetParent()->GetParent()->TableSpec()->GetName(), "STAFF");
}

TEST_F(FieldListsTest, SelectingAKeyFollowsItsReferencesAndTheSelfReference) {
  ShowTable("GUESTS");
  tree_.SelectFieldNode(Key({"HOME_TID", "TOWNS", "TOWN_NAME"}));
  tNodeAdapter* selected = Viewer()->GetSelected();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(tree_.HashByNode(selected), Key({"HOME_TID", "TOWNS", "TOWN_NAME"}));

  ComPtr<ITableSpec> staff = db_.Table("STAFF");
  ShowTable("STAFF");
  // CHIEF refers back to STAFF, so the same table can be joined again without end. The key decides
  // how far to go: five names give the levels 0 to 4.
  const std::string chain = Key({"CHIEF", "STAFF", "CHIEF", "STAFF", "NAME"});
  tree_.SelectFieldNode(chain, staff.get());
  selected = Viewer()->GetSelected();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->GetLevel(), 4);
  EXPECT_EQ(tree_.HashByNode(selected), chain);

  // The three failures happen at different steps: the first field is unknown, the field exists but
  // has no such table below it, or the join is found and the field behind it is unknown.
  const struct {
    std::string Key;
    std::string Error;
  } failures[] = {
      {"NOPE",
       "tMergesTreeStructVisualiser.SelectFieldNode: Для таблицы \"STAFF\" не найдено узла "
       "дерева, который соответствует полю NOPE."},
      {Key({"NAME", "STAFF", "NAME"}),
       "tMergesTreeStructVisualiser.SelectFieldNode: Не найден узел дерева визуализирующий "
       "таблицу \"STAFF\", которая предполагается подлитой по полю \"" +
           Top("NAME")->GetText() + "\"."},
      {Key({"CHIEF", "STAFF", "NOPE"}),
       "tMergesTreeStructVisualiser.SelectFieldNode: Для таблицы \"STAFF\" не найдено узла "
       "дерева, который соответствует полю NOPE."},
  };
  for (const auto& f : failures)
    EXPECT_EQ(ErrorText([&] { tree_.SelectFieldNode(f.Key); }), f.Error);

  // An empty list of tables has an error of its own, raised before any field is looked for.
  tree_.SubSchemas()->Clear();
  EXPECT_EQ(ErrorText([&] { tree_.SelectFieldNode("NAME"); }),
            "tMergesTreeStructVisualiser.CheckSubSchemas: Список наборов данных пуст.");
  tMergesTreeStructVisualiser unbound;
  EXPECT_EQ(ErrorText([&] { unbound.RefreshImages(nullptr); }),
            "tMergesTreeStructVisualiser.RefreshImages: отсутствует визуализатор полей.");
}

TEST_F(FieldListsTest, TheSubSchemaListHoldsInterfacesAndTableNodesOnly) {
  // This list belongs to no tree, so the test sees the list's own rules and only its own changes
  // are counted.
  merges_tree::tSubSchemas list;
  int changes = 0;
  struct Counter {
    int* Count;
    void Changed(TComEvent&) { ++*Count; }
  } counter{&changes};
  InstallEventHandler(&list, kEvMergesSubSchemasChanged,
                      TComEventHandler::Bind<&Counter::Changed>(&counter));
  EXPECT_EQ(ErrorText([&] { list.Add(ComPtr<ITableSpec>()); }), _SMergesSubSchemasNoTable);
  list.BeginUpdate();
  list.Add(guests_);
  list.Add(db_.Table("STAFF"));
  EXPECT_EQ(changes, 0);
  list.EndUpdate();
  list.EndUpdate();  // never below 0
  // The update holds the notices back but does not merge them: two insertions give 2 notices, and
  // the surplus EndUpdate adds none.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(list.IndexOf(guests_.get()), 0);
  EXPECT_EQ(list.IndexOf(db_.Table("TOWNS").get()), -1);
  list.Delete(guests_.get());
  EXPECT_EQ(list.GetCount(), 1);

  ShowTable("GUESTS");
  tNodeAdapter* surname = Top("SURNAME");
  EXPECT_EQ(ErrorText([&] { list.SetNode(0, surname); }),
            "tSubSchemaItem.SetSubSchemaNode: Узел \"" + surname->GetText() +
                "\" не визуализирует набор данных.");
  tNodeAdapter* towns = Child(Top("HOME_TID"), "TOWNS");
  // Only the kind of the node is checked. After the deletion item 0 is STAFF, and it still accepts
  // a node that shows TOWNS.
  list.SetNode(0, towns);
  EXPECT_EQ(list.GetNode(0), towns);
  Top("HOME_TID")->Collapse(true);
  tree_.Update();  // the tree is built anew: the node goes, the reference clears
  // The list notices by itself that its node has gone and gives null, so a holder of the list
  // never gets a pointer to a node of the former tree.
  EXPECT_EQ(list.GetNode(0), nullptr);
  // counter is declared after list and so is destroyed before it, which is why its handler is
  // removed here.
  RemoveEventHandler(&list, kEvMergesSubSchemasChanged,
                     TComEventHandler::Bind<&Counter::Changed>(&counter));
}

TEST_F(FieldListsTest, AFormStreamBindsTheListsAndTheTreeByName) {
  // The components refer to each other by name in the stream, and the checks below compare the
  // resolved pointers with the components found under those names.
  Owned<TCustomForm> form(LoadForm(*FormStream(
      "object Settings: TForm\r\n"
      "  object ImageList: TSImageList\r\n  end\r\n"
      "  object JvListView_GridFields: TListView\r\n    ReadOnly = True\r\n  end\r\n"
      "  object VisualFields: tFieldVisualiser\r\n"
      "    ListView = JvListView_GridFields\r\n    Images = ImageList\r\n  end\r\n"
      "  object MergesTree: tMergesTreeStructVisualiser\r\n    Images = ImageList\r\n  end\r\n"
      "end\r\n")));
  auto* list = As<tFieldVisualiser>(form->FindComponent("VisualFields"));
  auto* tree = As<tMergesTreeStructVisualiser>(form->FindComponent("MergesTree"));
  ASSERT_NE(list, nullptr);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(list->ListView(), form->FindComponent("JvListView_GridFields"));
  EXPECT_TRUE(list->ListView()->ReadOnly());
  EXPECT_EQ(list->ListView()->SmallImages(), form->FindComponent("ImageList"));
  EXPECT_EQ(tree->Images(), form->FindComponent("ImageList"));
  // The image list has no names in the stream, yet the tree has its index object. The type
  // TSImageList is enough for that, while a plain TImageList gives null, as the picture test
  // shows.
  EXPECT_NE(tree->ImageIndexes(), nullptr);
}

TEST_F(FieldListsTest, TheListsAndTheTreeRenderWithTheirPictures) {
  columns_.AddItem(Path("SURNAME"), false);
  tFieldPath town = Path("HOME_TID", {"TOWNS", "TOWN_NAME"});
  town.Alignment = caCenter;
  columns_.AddItem(town, false);
  tFieldPath id = Path("GID");
  id.Alignment = caRight;
  columns_.AddItem(id, false);
  tFieldPath descending = Path("SURNAME");
  descending.Order = stDescend;
  sort_.AddItem(descending, false);
  sort_.AddItem(town, false);
  // The columns were added while the sort list was still empty, so SURNAME gets its descending
  // arrow only when the images are asked for again.
  columns_.RefreshImages();
  ShowTable("GUESTS");
  // The result is not needed; the calls open the two levels so that the rendered tree shows the
  // joined column with its mark.
  Child(Child(Top("HOME_TID"), "TOWNS"), "TOWN_NAME");
  tree_.RefreshImages(nullptr);
  form_.Show();
  EXPECT_EQ(columns_.FindItemById("SURNAME")->ImageIndex(), Image(im_Sort_Descending));
  EXPECT_EQ(columns_.FindItemById(FieldKey(town))->StateIndex(), Image(im_TextAlign_Center));
  WindowShot(&form_, "field_lists_and_merges_tree.png");
}

}  // namespace
