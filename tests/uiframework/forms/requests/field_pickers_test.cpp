#include "uiframework/forms/requests/field_pickers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <string>

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "dblayer/records/mem_record.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include <QKeyEvent>
#include <QListWidget>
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
