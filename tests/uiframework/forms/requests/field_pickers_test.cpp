#include "uiframework/forms/requests/field_pickers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <string>

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/rs_list.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <QListWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include "platform/classes/actions.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/qt_text.h"
#include "tests/descriptions/components/layout_test_util.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/array_dataset.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/requests/field_viewer_fixture.h"

namespace {

int32_t SizeOf(tNodeAdapter* node) { return node->FieldSpec()->GetDataTypeSpec()->GetSize(); }

tNodeAdapter* Named(tNodeAdapter* first, const std::string& prefix) {
  for (tNodeAdapter* n = first; n != nullptr; n = n->GetNextSibling())
    if (n->GetText().rfind(prefix, 0) == 0) return n;
  return nullptr;
}

// The texts of a node's children.
std::vector<std::string> Children(tNodeAdapter* node) {
  std::vector<std::string> texts;
  for (tNodeAdapter* n = node->GetFirstChild(); n != nullptr; n = n->GetNextSibling())
    texts.push_back(n->GetText());
  return texts;
}

class FieldPickersTest : public WidgetsTest {
 protected:
  Owned<tSelectFieldForm> Picker(bool modal = true) {
    return MakeOwned<tSelectFieldForm>(&db_.connection, TPoint{0, 0}, "GUESTS", modal, true,
                                       "Выбор поля");
  }
  TObject* Table(const char* name) { return db_.db.db->Schema()->FindSubSchemaAddr(name); }
  viewertest::ViewerDb db_;
};

TEST_F(FieldPickersTest, ATypeSetMatchingNoFieldGreysEveryFieldAndEnterDoesNothing) {
  auto picker = Picker();
  new thAcceptField(picker->Viewer(), ItemSetOf({indTime}));
  new thAcceptForm(picker.get());
  tFieldViewer* viewer = picker->Viewer();
  ASSERT_GT(viewer->GetItemCount(), 0);
  int fields = 0;
  for (tNodeAdapter* n = viewer->GetItem(0); n != nullptr; n = n->GetNextSibling()) {
    ++fields;
    EXPECT_EQ(n->GetImageIndex(), FieldPickerImage(viewer, kImGrayCross)) << n->GetText();
    EXPECT_FALSE(picker->CanPick(n));
  }
  EXPECT_EQ(fields, 6) << "every field of GUESTS, sorted";
  viewer->SetSelected(viewer->GetItem(0));
  picker->Form()->Show();
  EXPECT_EQ(picker->Form()->KeyDown(VK_RETURN, 0), 0);
  EXPECT_TRUE(picker->Form()->Widget()->isVisible()) << "Enter did not close it";
  EXPECT_FALSE(picker->TryAccept());
  // Fields opened later get the cross too.
  Named(viewer->GetItem(0), "TID")->Expand();
  tNodeAdapter* towns = Named(Named(viewer->GetItem(0), "TID")->GetFirstChild(), "Города");
  ASSERT_NE(towns, nullptr);
  towns->Expand();
  EXPECT_EQ(towns->GetFirstChild()->GetImageIndex(), FieldPickerImage(viewer, kImGrayCross));
  TempDir dir;
  EXPECT_TRUE(viewertest::SavePng(picker->Form()->Widget(), dir.path(), "field_picker.png"));
}

// Key fields and linked tables show the picture of their key kind; a
// refused field's cross wins over it.
TEST_F(FieldPickersTest, NodesShowThePicturesOfTheirKeys) {
  auto picker = Picker();
  tFieldViewer* viewer = picker->Viewer();
  new thAcceptField(viewer, ItemSetOf({indLongInt}));
  for (const char* name : {kImGrayCross, kImTick, kImLinkedTable, kImLinkedByMainKey,
                           kImLinkedByUniqueKey, kImMainKey, kImUniqueKey})
    ASSERT_GE(FieldPickerImage(viewer, name), 0) << name;
  EXPECT_EQ(Named(viewer->GetItem(0), "GID")->GetImageIndex(), FieldPickerImage(viewer, kImMainKey));
  tNodeAdapter* tid = Named(viewer->GetItem(0), "TID");
  EXPECT_EQ(tid->GetImageIndex(), -1) << "a plain key has no picture";
  EXPECT_EQ(Named(viewer->GetItem(0), "BORN")->GetImageIndex(),
            FieldPickerImage(viewer, kImGrayCross));
  tid->Expand();
  tNodeAdapter* towns = Named(tid->GetFirstChild(), "Города");
  tNodeAdapter* guests = Named(tid->GetFirstChild(), "Гости");
  ASSERT_NE(towns, nullptr);
  ASSERT_NE(guests, nullptr);
  EXPECT_EQ(towns->GetImageIndex(), FieldPickerImage(viewer, kImLinkedByMainKey));
  EXPECT_EQ(guests->GetImageIndex(), FieldPickerImage(viewer, kImLinkedTable));
  towns->Expand();
  EXPECT_EQ(Named(towns->GetFirstChild(), "TID")->GetImageIndex(),
            FieldPickerImage(viewer, kImMainKey));
  // At idle time the status line describes the selected node.
  const std::vector<std::pair<tNodeAdapter*, std::string>> described = {
      {towns, "Таблица: Города (TOWNS)"},
      {Named(viewer->GetItem(0), "GID"), "Тип данных: " + std::string(DataTypeToString[indLongInt]) +
                                            "; Тип ключа: Главный ключ"},
      {tid, "Тип данных: " + std::string(DataTypeToString[indLongInt]) +
                "; Тип ключа: Вторичный ключ"},
      {Named(viewer->GetItem(0), "BORN"), "Тип данных: " + std::string(DataTypeToString[indDate]) +
                                             "; Тип ключа: Неключевое"}};
  for (const auto& [node, text] : described) {
    viewer->SetSelected(node);
    Application()->Idle();
    EXPECT_EQ(picker->StatusBar()->PanelText(1), text);
  }
  picker->Form()->Show();
  TempDir dir;
  EXPECT_TRUE(viewertest::SavePng(picker->Form()->Widget(), dir.path(), "field_picker_pictures.png"));
}

TEST_F(FieldPickersTest, AGroupKeepsItsMarksInOneTable) {
  auto picker = Picker();
  new thAcceptField(picker->Viewer(), TItemSet());
  auto* mark = new thFieldViewerMark(picker->Viewer());
  new thMarkInOneTable(mark);
  new thAcceptFormWithMark(picker.get(), mark);
  tFieldViewer* viewer = picker->Viewer();
  EXPECT_FALSE(picker->TryAccept()) << "nothing marked";
  tNodeAdapter* gid = Named(viewer->GetItem(0), "GID");
  mark->Toggle(gid);
  ASSERT_EQ(mark->Marked().size(), 1u);
  EXPECT_EQ(gid->GetImageIndex(), FieldPickerImage(viewer, kImTick));
  tNodeAdapter* tid = Named(viewer->GetItem(0), "TID");
  tid->Expand();
  tNodeAdapter* towns = Named(tid->GetFirstChild(), "Города");
  towns->Expand();
  tNodeAdapter* townName = Named(towns->GetFirstChild(), "TOWN_NAME");
  ASSERT_NE(townName, nullptr);
  mark->Toggle(townName);
  EXPECT_EQ(mark->Marked().size(), 1u) << "another table is refused";
  EXPECT_FALSE(picker->CanPick(townName));
  mark->Toggle(tid);
  EXPECT_EQ(mark->Marked().size(), 2u) << "the same table is fine";
  mark->Toggle(gid);
  mark->Toggle(tid);
  EXPECT_EQ(gid->GetImageIndex(), FieldPickerImage(viewer, kImMainKey)) << "its own picture back";
  mark->Toggle(townName);
  EXPECT_EQ(mark->Marked().size(), 1u) << "with no marks left another table may start";
  // Space on the tree marks the selected field.
  viewer->SetSelected(Named(towns->GetFirstChild(), "TID"));
  EXPECT_EQ(static_cast<TWinControl*>(viewer->TreeView())->KeyDown(VK_SPACE, 0), 0);
  EXPECT_EQ(mark->Marked().size(), 2u);
  EXPECT_TRUE(picker->TryAccept());
}

// The length rules only narrow what the others accept: alone they accept
// nothing; a field is refused unless its size (with the marked ones') is
// below the length.
TEST_F(FieldPickersTest, LengthRulesNarrowWhatTheOthersAccept) {
  auto picker = Picker();
  tFieldViewer* viewer = picker->Viewer();
  tNodeAdapter* gid = Named(viewer->GetItem(0), "GID");
  tNodeAdapter* surname = Named(viewer->GetItem(0), "SURNAME");
  const int32_t gidSize = SizeOf(gid);
  const int32_t surnameSize = SizeOf(surname);
  ASSERT_LT(gidSize, surnameSize);
  new thAcceptFieldByLen(viewer, surnameSize);
  EXPECT_FALSE(picker->CanPick(gid)) << "no rule accepts";
  new thAcceptField(viewer, TItemSet());
  auto* mark = new thFieldViewerMark(viewer);
  new thAcceptGroupFieldsByLen(mark, 2 * gidSize + 1);
  EXPECT_TRUE(picker->CanPick(gid));
  EXPECT_FALSE(picker->CanPick(surname)) << "its size is not below the length";
  // The group holds two fields of GID's size and nothing more.
  mark->Toggle(gid);
  tNodeAdapter* tid = Named(viewer->GetItem(0), "TID");
  ASSERT_EQ(SizeOf(tid), gidSize);
  EXPECT_TRUE(picker->CanPick(tid));
  mark->Toggle(tid);
  EXPECT_EQ(mark->Marked().size(), 2u);
  tNodeAdapter* born = Named(viewer->GetItem(0), "BORN");
  EXPECT_FALSE(picker->CanPick(born)) << "the marks leave no room";
  mark->Toggle(tid);
  EXPECT_EQ(picker->CanPick(born), gidSize + SizeOf(born) < 2 * gidSize + 1);
}

// A linked table shows when its access level reaches the user's; the top
// is always shown; a picker without links opens nothing.
TEST_F(FieldPickersTest, LinkedTablesByAccessLevelAndNoLinks) {
  static_cast<TSubSchema*>(Table("GUESTS"))->PutSubSchemaAccessLevel(7);
  static_cast<TSubSchema*>(Table("TOWNS"))->PutSubSchemaAccessLevel(4);
  const int32_t level = UserAccessLevel;
  UserAccessLevel = 5;
  {
    auto picker = Picker();
    tNodeAdapter* tid = Named(picker->Viewer()->GetItem(0), "TID");
    tid->Expand();
    EXPECT_EQ(Children(tid), std::vector<std::string>{"Гости (TID)"}) << "not the towns";
  }
  UserAccessLevel = 8;
  {
    auto picker = MakeOwned<tSelectFieldForm>(&db_.connection, TPoint{0, 0}, "", true, false, "");
    EXPECT_EQ(picker->Viewer()->GetItemCount(), 3) << "the top is always shown";
  }
  UserAccessLevel = level;
  auto picker = MakeOwned<tSelectFieldForm>(&db_.connection, TPoint{0, 0}, "GUESTS", true, false,
                                            "");
  for (tNodeAdapter* n = picker->Viewer()->GetItem(0); n != nullptr; n = n->GetNextSibling())
    EXPECT_FALSE(n->HasChildren()) << n->GetText();
}

// A double click is swallowed (the node does not open); the mouse-up after
// it takes the pick, unless the pick may not be taken.
TEST_F(FieldPickersTest, ADoubleClickTakesThePickOnTheNextMouseUp) {
  auto picker = Picker();
  new thAcceptField(picker->Viewer(), ItemSetOf({indLongInt}));
  new thAcceptForm(picker.get());
  tFieldViewer* viewer = picker->Viewer();
  auto* tree = static_cast<TTreeView*>(viewer->TreeView())->QtTree();
  picker->Form()->Show();
  const auto doubleClick = [&](tNodeAdapter* node) {
    viewer->SetSelected(node);
    QTreeWidgetItem* item = tree->currentItem();
    const QPoint at = tree->visualItemRect(item).center();
    const QPoint global = tree->viewport()->mapToGlobal(at);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &twice);
    EXPECT_TRUE(picker->Form()->Widget()->isVisible()) << "not before the mouse-up";
    EXPECT_FALSE(item->isExpanded()) << "swallowed";
    QMouseEvent up(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &up);
  };
  doubleClick(Named(viewer->GetItem(0), "BORN"));
  EXPECT_TRUE(picker->Form()->Widget()->isVisible()) << "a date may not be picked";
  doubleClick(Named(viewer->GetItem(0), "TID"));
  EXPECT_FALSE(picker->Form()->Widget()->isVisible());
  EXPECT_TRUE(picker->TryAccept()) << "and the pick stands";
}

TEST_F(FieldPickersTest, APathJoiningDifferentNamesStartsLinkedByType) {
  auto picker = Picker();
  new thAcceptTable(picker->Viewer());
  EXPECT_EQ(picker->Viewer()->LinkMode(), lm_FieldName);
  // GUESTS.BORN (field 6) leads to ROOMS.OPENED (field 3): both dates.
  tTransferInfo path;
  path.Items = {{Table("GUESTS"), -1, 6}, {Table("ROOMS"), 3, -1}};
  ASSERT_TRUE(picker->GoToPath(&path));
  EXPECT_EQ(picker->Viewer()->LinkMode(), lm_DataType);
  EXPECT_TRUE(picker->LinkByType()->Checked());
  tNodeAdapter* selected = picker->Viewer()->GetSelected();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->TableSpec()->GetName(), "ROOMS");
  PTransferInfo back = picker->SelectedPath();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Items, path.Items);
  DisposeTransInfo(back);
}

TEST_F(FieldPickersTest, TheModalPickerGivesThePathOfThePickedField) {
  ModalScript script({[](TCustomForm* form) {
    auto* viewer = As<tFieldViewer>(FindComponentByName(form, "FieldViewer", true));
    viewer->SetSelected(Named(viewer->GetItem(0), "SURNAME"));
    form->KeyDown(VK_RETURN, 0);
  }});
  PTransferInfo path = SelectFieldFromTree(&db_.connection, TPoint{0, 0}, "GUESTS", 0, TItemSet(),
                                           nullptr, false, true, true, "Выбор поля");
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(path->Count(), 1);
  EXPECT_EQ(path->Items[0].Table, Table("GUESTS"));
  EXPECT_EQ(path->Items[0].DstField, 2);
  DisposeTransInfo(path);
}

TEST_F(FieldPickersTest, APopupClosedByAClickElsewhereIsCancelled) {
  // Qt hides a popup when the mouse is pressed outside it.
  QTimer::singleShot(0, [] {
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    popup->close();
  });
  PTransferInfo path = SelectFieldFromTree(&db_.connection, TPoint{40, 40}, "GUESTS", 1,
                                           TItemSet(), nullptr, true, false, true, "");
  EXPECT_EQ(path, nullptr);
}

// The group picker marks the given fields under the path's table (or at
// the top without one) and gives a new path and list of the marks.
TEST_F(FieldPickersTest, TheGroupPickerStartsAtItsPathWithItsMarks) {
  tTransferInfo start;
  start.Items = {{Table("GUESTS"), -1, 4}, {Table("TOWNS"), 1, -1}};
  tFieldList given{Table("TOWNS"), {2}};
  tFieldGroupData data{&start, &given};
  ModalScript towns({[](TCustomForm* form) {
    auto* viewer = As<tFieldViewer>(FindComponentByName(form, "FieldViewer", true));
    tNodeAdapter* table = viewer->GetSelected();
    ASSERT_EQ(table->GetText(), "Города (TID)");
    EXPECT_EQ(Named(table->GetFirstChild(), "TOWN_NAME")->GetImageIndex(),
              FieldPickerImage(viewer, kImTick));
    viewer->SetSelected(Named(table->GetFirstChild(), "TID"));
    As<TWinControl>(viewer->TreeView())->KeyDown(VK_SPACE, 0);
    form->KeyDown(VK_RETURN, 0);
  }});
  ASSERT_TRUE(SelectFieldGroup(data, &db_.connection, TPoint{0, 0}, "GUESTS", TItemSet(), true,
                               true, "Поля"));
  ASSERT_NE(data.Path, &start);
  EXPECT_EQ(data.Path->Items, start.Items);
  EXPECT_EQ(data.Fields->Owner, Table("TOWNS"));
  EXPECT_EQ(data.Fields->Fields, (std::vector<int16_t>{2, 1})) << "in marking order";
  DisposeTransInfo(data.Path);
  DisposeFieldList(data.Fields);
  given = {Table("GUESTS"), {2}};
  data = {nullptr, &given};
  ModalScript top({[](TCustomForm* form) { form->KeyDown(VK_RETURN, 0); }});
  ASSERT_TRUE(SelectFieldGroup(data, &db_.connection, TPoint{0, 0}, "GUESTS", TItemSet(), true,
                               true, "Поля"));
  EXPECT_EQ(data.Path->Items, (std::vector<tTransferEntry>{{Table("GUESTS"), -1, -1}}));
  EXPECT_EQ(data.Fields->Fields, std::vector<int16_t>{2});
  DisposeTransInfo(data.Path);
  DisposeFieldList(data.Fields);
}

TEST_F(FieldPickersTest, TablePickers) {
  ModalScript list({[](TCustomForm* form) {
    auto* viewer = As<tFieldViewer>(FindComponentByName(form, "FieldViewer", true));
    EXPECT_EQ(viewer->GetItemCount(), 3) << "every table, none opening";
    EXPECT_EQ(viewer->GetSelected()->GetText(), "Номера");
    form->KeyDown(VK_RETURN, 0);
  }});
  EXPECT_EQ(SelectTableFromList(&db_.connection, TPoint{0, 0}, "ROOMS", true), Table("ROOMS"));

  ModalScript tree({[](TCustomForm* form) {
    auto* viewer = As<tFieldViewer>(FindComponentByName(form, "FieldViewer", true));
    ASSERT_EQ(viewer->GetItem(0)->GetText(), "Гости") << "the root shown";
    viewer->SetSelected(viewer->GetItem(0));
    form->KeyDown(VK_RETURN, 0);
  }});
  PTransferInfo path =
      SelectTableFromTree(&db_.connection, TPoint{0, 0}, "GUESTS", nullptr, true, true);
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(path->Count(), 1);
  EXPECT_EQ(path->Items[0].Table, Table("GUESTS"));
  EXPECT_EQ(path->Items[0].DstField, -1);
  DisposeTransInfo(path);
}

TEST_F(FieldPickersTest, ARecordsFieldsOfTheTypeInThePopupList) {
  tMemRecord record(3, "Параметры", "");
  record.AddField(indASCII, 20, "ИМЯ", "", "");
  record.AddField(indInteger, 0, "ВОЗР", "", "");
  record.AddField(indInteger, 0, "ЭТАЖ", "", "");
  QTimer::singleShot(0, [] {
    QListWidget* list = QApplication::activePopupWidget()->findChild<QListWidget*>();
    ASSERT_EQ(list->count(), 2) << "the integer fields only";
    EXPECT_EQ(list->currentRow(), 1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list, &enter);
  });
  EXPECT_EQ(SelectRecordField(TPoint{20, 20}, &record, 3, ItemSetOf({indInteger}), 0), 3);
  QTimer::singleShot(0, [] {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(QApplication::activePopupWidget()->findChild<QListWidget*>(), &escape);
  });
  EXPECT_EQ(SelectRecordField(TPoint{20, 20}, &record, "ВОЗР", ItemSetOf({indInteger}), 0), "");
}

namespace {

// A dataset over one table of the schema with joins in its layout.
class TJoinedDataSet : public TArrayDataSet, public ISDataSetLayout {
  KALO_CLASS(TJoinedDataSet, TArrayDataSet)
 public:
  explicit TJoinedDataSet(TObject* Table) : table_(Table) {
    InstallAppEventHandler(kEvExtractTableSpec, ProcToEventHandler(this, &Answer));
  }
  ~TJoinedDataSet() override {
    RemoveAppEventHandler(kEvExtractTableSpec, ProcToEventHandler(this, &Answer));
    FreeObject(joins);
  }
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<ISDataSetLayout>(this, iid, out);
  }
  TSDataSetLayoutStateSet GetState() override { return 0; }
  ComPtr<IMeridRequests> GetIMeridRequests() override { return {}; }
  TJoinInfo* GetJoinInfo() override { return joins; }
  TSortInfo* GetSortInfo() override { return nullptr; }
  void SetJoinInfo(TJoinInfo*) override {}
  void SetSortInfo(TSortInfo*) override {}
  void ApplyNewInfo(TSDataSetLayoutState) override {}
  TJoinInfo* joins = new TJoinInfo;

 private:
  static void Answer(void* self, TComEvent& event) {
    auto* data = static_cast<TEvent_ExtractTableSpec*>(event.Data);
    auto* dataSet = static_cast<TJoinedDataSet*>(self);
    if (data->Obj != dataSet) return;
    event.Handled = TryExtractTableSpec(dataSet->table_, data->Spec);
  }
  TObject* table_;
};

}  // namespace

// The table's fields of the type, then each join's as qualified names; a
// broken join offers nothing; Escape leaves the name alone.
TEST_F(FieldPickersTest, ADataSetsFieldsWithThoseOfItsJoins) {
  TJoinedDataSet dataSet(Table("GUESTS"));
  layouttest::AddJoin(dataSet.joins, "TID", "[TOWNS].TID");
  layouttest::AddJoin(dataSet.joins, "GID", "[ROOMS:1].GID", "LIVES");
  layouttest::AddJoin(dataSet.joins, "GID", "[NOSUCH].GID");
  std::vector<std::string> shown;
  QTimer::singleShot(0, [&] {
    QListWidget* list = QApplication::activePopupWidget()->findChild<QListWidget*>();
    for (int i = 0; i < list->count(); ++i) shown.push_back(FromQString(list->item(i)->text()));
    EXPECT_EQ(list->currentRow(), 2);
    list->setCurrentRow(3);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list, &enter);
  });
  std::string name = "[TOWNS].TID";
  ASSERT_TRUE(SelectDataSetField(TPoint{20, 20}, &dataSet, name, ItemSetOf({indLongInt}), 0));
  EXPECT_EQ(shown, (std::vector<std::string>{"GID", "TID", "[TOWNS].TID", "[LIVES].RNO",
                                             "[LIVES].GID"}));
  EXPECT_EQ(name, "[LIVES].RNO");
  QTimer::singleShot(0, [] {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(QApplication::activePopupWidget()->findChild<QListWidget*>(), &escape);
  });
  EXPECT_FALSE(SelectDataSetField(TPoint{20, 20}, &dataSet, name, ItemSetOf({indLongInt}), 0));
  EXPECT_EQ(name, "[LIVES].RNO");
}

TEST_F(FieldPickersTest, PlacementKeepsTheWindowInsideTheWorkArea) {
  const TRect work{0, 0, 800, 600};
  struct {
    TPoint at;
    int32_t width, height;
    TRect expected;
  } cases[] = {
      {{100, 100}, 260, 320, {100, 100, 360, 420}},
      {{790, 590}, 260, 320, {540, 280, 800, 600}},  // right and bottom edges
      {{0, 0}, 260, 320, {270, 140, 530, 460}},      // centred
      {{10, 20}, 260, 700, {10, 0, 270, 600}},       // taller than the work area
  };
  for (const auto& c : cases) {
    const TRect r = tSelectFieldForm::Placement(c.at, c.width, c.height, work);
    EXPECT_EQ(r.Left, c.expected.Left);
    EXPECT_EQ(r.Top, c.expected.Top);
    EXPECT_EQ(r.Right, c.expected.Right);
    EXPECT_EQ(r.Bottom, c.expected.Bottom);
  }
}

}  // namespace

namespace {

// A join over GUESTS: item 1 its town (TOWNS by TID), item 2 the rooms it
// lives in (ROOMS by GID, with a request of its own), and item 3, from the
// town, the rooms of the town's guests (TOWNS by TID to GUESTS, by GID to
// ROOMS). Numbers: GUESTS 1-6, TOWNS 7-8, ROOMS 9-11, ROOMS again 12-14.
class JoinPickersTest : public FieldPickersTest {
 protected:
  JoinPickersTest() : join_(MakeOwned<tRSCollection>(Table("GUESTS"), nullptr)) {
    Link(0, {{Table("GUESTS"), -1, 4}, {Table("TOWNS"), 1, -1}});
    Link(0, {{Table("GUESTS"), -1, 1}, {Table("ROOMS"), 2, -1}})
        ->SetReq(NewRootReq(Table("ROOMS"), rqAnd));
    Link(1, {{Table("TOWNS"), -1, 1}, {Table("GUESTS"), 4, 1}, {Table("ROOMS"), 2, -1}});
  }
  tRSItem* Link(int parent, std::vector<tTransferEntry> steps) {
    PTransferInfo path = NewTransInfo(static_cast<uint16_t>(steps.size()));
    path->Items = std::move(steps);
    auto* item = new tRSItem(join_->Item(parent), path);
    join_->Add(item);
    return item;
  }
  Owned<tRSCollection> join_;
};

// The popup's tree item of that text that comes after `after` in tree
// order (from the top for nil).
QTreeWidgetItem* PopupItem(const std::string& prefix, QTreeWidgetItem* after = nullptr) {
  auto* tree = QApplication::activePopupWidget()->findChild<QTreeWidget*>();
  bool past = after == nullptr;
  for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
    if (past && FromQString((*it)->text(0)).rfind(prefix, 0) == 0) return *it;
    past = past || *it == after;
  }
  return nullptr;
}

void PressOnPopup(int key) {
  auto* tree = QApplication::activePopupWidget()->findChild<QTreeWidget*>();
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(tree, &press);
}

}  // namespace

// Only the join's tables and the links on their paths are shown, the
// join's tables marked with their items, the whole tree open; only their
// fields may be picked, secret ones too.
TEST_F(JoinPickersTest, TheTreeShowsTheJoin) {
  struct Closer {
    static void Answer(void*, TComEvent& event) {
      auto* data = static_cast<TEvent_SchemaDef_IsSecretField*>(event.Data);
      data->Answer = data->FieldName == "SURNAME";
      event.Handled = true;
    }
  };
  InstallEventHandler(db_.db.db->Schema(), kEvIsSecretField, ProcToEventHandler(&Closer::Answer));
  auto picker = MakeOwned<tSelectFieldForm>(&db_.connection, TPoint{0, 0}, "GUESTS", false, true,
                                            "");
  tFieldViewer* viewer = picker->Viewer();
  viewer->RebuildLock();
  viewer->SetShowRoot(true);
  viewer->SetLinkMode(lm_DataType);
  auto* rule = new thJoinedFields(viewer, join_.get());
  viewer->RebuildUnlock();
  tNodeAdapter* root = viewer->GetItem(0);
  ASSERT_EQ(root->GetText(), "Гости");
  EXPECT_EQ(Children(root), (std::vector<std::string>{"BORN", "GID", "HIDDEN", "NOTE",
                                                     "SURNAME \"Фамилия\"", "TID"}));
  EXPECT_FALSE(Named(root->GetFirstChild(), "BORN")->HasChildren())
      << "no item starts with BORN, though it links by type";
  tNodeAdapter* gid = Named(root->GetFirstChild(), "GID");
  tNodeAdapter* tid = Named(root->GetFirstChild(), "TID");
  EXPECT_EQ(Children(gid), std::vector<std::string>{"Номера (GID)"});
  EXPECT_EQ(Children(tid), std::vector<std::string>{"Города (TID)"});
  tNodeAdapter* towns = tid->GetFirstChild();
  tNodeAdapter* rooms = gid->GetFirstChild();
  EXPECT_EQ(Children(towns), (std::vector<std::string>{"TID", "TOWN_NAME \"Название\""}));
  // On the way from the town to item 3: its guests, by GID only.
  tNodeAdapter* townTid = Named(towns->GetFirstChild(), "TID");
  EXPECT_EQ(Children(townTid), std::vector<std::string>{"Гости (TID)"});
  tNodeAdapter* way = townTid->GetFirstChild();
  EXPECT_EQ(Children(way), std::vector<std::string>{"GID"});
  EXPECT_EQ(Children(way->GetFirstChild()), std::vector<std::string>{"Номера (GID)"});
  tNodeAdapter* rooms3 = way->GetFirstChild()->GetFirstChild();
  EXPECT_EQ(Children(rooms3), (std::vector<std::string>{"GID", "OPENED", "RNO"}));
  for (tNodeAdapter* n = rooms3->GetFirstChild(); n != nullptr; n = n->GetNextSibling())
    EXPECT_FALSE(n->HasChildren()) << "no item starts there";
  // Marks, pictures, and the whole tree open.
  const struct {
    tNodeAdapter* node;
    int item;
    const char* picture;
  } tables[] = {{root, 0, kImJoinTable},
                {towns, 1, kImJoinTable},
                {rooms, 2, kImJoinRequest},
                {way, -1, kImLinkedTable},
                {rooms3, 3, kImJoinTable}};
  for (const auto& t : tables) {
    EXPECT_EQ(thJoinedFields::ItemOf(t.node), t.item) << t.node->GetText();
    EXPECT_EQ(t.node->GetImageIndex(), FieldPickerImage(viewer, t.picture)) << t.node->GetText();
    EXPECT_TRUE(t.node->Node()->Expanded()) << t.node->GetText();
    if (t.item >= 0) EXPECT_EQ(rule->NodeOf(t.item), t.node);
  }
  EXPECT_EQ(way->GetFirstChild()->GetImageIndex(), FieldPickerImage(viewer, kImOnTheWay));
  EXPECT_EQ(thJoinedFields::ItemOf(gid), -1) << "a field has no item";
  // What may be picked.
  EXPECT_TRUE(picker->CanPick(Named(root->GetFirstChild(), "SURNAME")));
  EXPECT_TRUE(picker->CanPick(rooms3->GetFirstChild()));
  EXPECT_FALSE(picker->CanPick(way->GetFirstChild())) << "a field on the way";
  EXPECT_FALSE(picker->CanPick(towns)) << "a table";
  picker->Form()->Show();
  TempDir dir;
  EXPECT_TRUE(viewertest::SavePng(picker->Form()->Widget(), dir.path(), "join_picker.png"));
  RemoveEventHandler(db_.db.db->Schema(), kEvIsSecretField, ProcToEventHandler(&Closer::Answer));
}

// An item whose table is gone leaves the join unable to number the items
// after it: their fields are shown but cannot be picked.
TEST_F(JoinPickersTest, FieldsTheJoinCannotNumberAreNotPicked) {
  join_ = MakeOwned<tRSCollection>(Table("GUESTS"), nullptr);
  Link(0, {{Table("GUESTS"), -1, 1}, {nullptr, 2, -1}});
  Link(0, {{Table("GUESTS"), -1, 4}, {Table("TOWNS"), 1, -1}});
  auto picker = MakeOwned<tSelectFieldForm>(&db_.connection, TPoint{0, 0}, "GUESTS", false, true,
                                            "");
  tFieldViewer* viewer = picker->Viewer();
  viewer->RebuildLock();
  viewer->SetShowRoot(true);
  viewer->SetLinkMode(lm_DataType);
  auto* rule = new thJoinedFields(viewer, join_.get());
  viewer->RebuildUnlock();
  EXPECT_EQ(rule->NodeOf(1), nullptr) << "no table, no node";
  tNodeAdapter* towns = rule->NodeOf(2);
  ASSERT_NE(towns, nullptr);
  EXPECT_FALSE(picker->CanPick(towns->GetFirstChild()));
  EXPECT_TRUE(picker->CanPick(viewer->GetItem(0)->GetFirstChild())) << "the root's own";
}

// One field in the join's numbering: the picker starts at the given one;
// a field on the way cannot be taken; Escape keeps the number.
TEST_F(JoinPickersTest, OneFieldInTheJoinsNumbering) {
  QTimer::singleShot(0, [] {
    QTreeWidgetItem* current =
        QApplication::activePopupWidget()->findChild<QTreeWidget*>()->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(FromQString(current->text(0)), "TOWN_NAME \"Название\"");
    // Item 2's OPENED comes first in tree order.
    QApplication::activePopupWidget()->findChild<QTreeWidget*>()->setCurrentItem(
        PopupItem("OPENED"));
    PressOnPopup(Qt::Key_Return);
  });
  int16_t number = 8;
  ASSERT_TRUE(SelectFieldFromJoin(&db_.connection, TPoint{30, 30}, join_.get(), number));
  EXPECT_EQ(number, 11);
  QTimer::singleShot(0, [] {
    auto* tree = QApplication::activePopupWidget()->findChild<QTreeWidget*>();
    tree->setCurrentItem(PopupItem("GID", PopupItem("Гости (TID)")));
    PressOnPopup(Qt::Key_Return);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "Enter did not close it";
    PressOnPopup(Qt::Key_Escape);
  });
  EXPECT_FALSE(SelectFieldFromJoin(&db_.connection, TPoint{30, 30}, join_.get(), number));
  EXPECT_EQ(number, 11);
}

// A group in the join's numbering: the given fields come marked, new marks
// follow them; the list is a new one for the root table.
TEST_F(JoinPickersTest, FieldsInTheJoinsNumbering) {
  PFieldList given = NewFieldList(Table("GUESTS"), 1);
  given->Fields = {8};
  PFieldList fields = given;
  QTimer::singleShot(0, [] {
    auto* tree = QApplication::activePopupWidget()->findChild<QTreeWidget*>();
    // Item 3's GID: under the rooms below the town's guests.
    tree->setCurrentItem(PopupItem("GID", PopupItem("Номера (GID)", PopupItem("Гости (TID)"))));
    PressOnPopup(Qt::Key_Space);
    PressOnPopup(Qt::Key_Return);
  });
  ASSERT_TRUE(SelectFieldsFromJoin(&db_.connection, TPoint{30, 30}, join_.get(), fields));
  ASSERT_NE(fields, given);
  EXPECT_EQ(fields->Owner, Table("GUESTS"));
  EXPECT_EQ(fields->Fields, (std::vector<int16_t>{8, 13}));
  DisposeFieldList(fields);
  fields = given;
  QTimer::singleShot(0, [] { PressOnPopup(Qt::Key_Escape); });
  EXPECT_FALSE(SelectFieldsFromJoin(&db_.connection, TPoint{30, 30}, join_.get(), fields));
  EXPECT_EQ(fields, given);
  DisposeFieldList(given);
}
