// The view settings dialog over the test connection: what OK stores and
// when it stays open, the sort state by double clicks, dragging between
// the lists and the tree, the caption panel, and a damaged stored layout.
#include "uiframework/forms/browser/change_view_dbgrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "descriptions/components/component_utils.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/schema/schema_utils.h"
#include "platform/classes/actions.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/error_text.h"
#include "tests/support/layout_table_dataset.h"
#include "tests/support/modal_script.h"
#include "tests/support/mouse_input.h"
#include "tests/support/window_shot.h"
#include "tests/uiframework/forms/browser/view_settings_schema.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/grids/field_visualiser.h"
#include "uiframework/forms/grids/grid_info.h"
#include "uiframework/forms/grids/grid_layout.h"
#include "uiframework/forms/grids/merges_tree_struct.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/requests/field_viewer.h"

namespace {

using Step = std::function<void(tChangeViewDBGrid&)>;

// Reads the list's keys in their display order and writes the separator of a nested path as '|',
// so an expected order can be spelled PAYER|PERSON|NAME. MoveNext comes before the first
// GetCurrent, so an empty list gives an empty vector.
std::vector<std::string> Keys(tFieldVisualiser* list) {
  std::vector<std::string> keys;
  Owned<tFieldEnumerator> items = list->GetEnumerator();
  while (items->MoveNext()) {
    std::string key = items->GetCurrent();
    // The key is a local copy, so the list's own keys keep their real separator.
    for (char& c : key)
      if (c == kFieldKeySeparator) c = '|';
    keys.push_back(key);
  }
  return keys;
}

// The reverse of the replacement in Keys: SelectFieldNode, SetSelected and FindItemById need the
// real separator. A plain name such as NIGHTS passes through unchanged.
std::string Key(std::string text) {
  for (char& c : text)
    if (c == '|') c = kFieldKeySeparator;
  return text;
}

// A drag of Source's items as Qt delivers it to Target, at Target's point.
bool DragTo(TControl* Source, TControl* Target, QPoint At) {
  // The Qt events hold just a pointer to this data, so it has to outlive the enter, move and drop
  // events sent below.
  std::unique_ptr<QMimeData> data(DragData(Source));
  QWidget* widget = Target->Widget();
  // As in a real drag, the target must accept both the enter and the move before a drop is sent. A
  // refusal at either returns false with no drop delivered.
  for (QEvent::Type type : {QEvent::DragEnter, QEvent::DragMove}) {
    QDragMoveEvent move(At, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier, type);
    // Starts the event as refused, so that an accepted state afterwards can come only from the
    // target's own handling.
    move.setAccepted(false);
    QCoreApplication::sendEvent(widget, &move);
    if (!move.isAccepted()) return false;
  }
  QDropEvent drop(QPointF(At), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &drop);
  // True means that the target let the drop through, not that its list changed: dragging the same
  // tree field twice returns true both times and adds one column.
  return true;
}

// Opens STAYS over the test connection. A test describes a grid with Info, acts on the dialog
// through the step it hands to Run, and then checks what the description holds once the dialog has
// closed.
class ChangeViewDialog : public WidgetsTest {
 protected:
  void SetUp() override {
    // The loader, the registration and the forms library are started in this order; TearDown
    // undoes the three in reverse.
    StartComponentLoader();
    TarqCommon_Registration(true);
    InstallFormsLibrary(true);
    connection.Open();
    dataSet.reset(connection.CreateDataSet(nullptr, true));
    SetTableName(dataSet.get(), "STAYS");
    dataSet->Open();
    stays = GetTableSpecByName(connection.GetDBSchemaSpec().get(), "STAYS");
  }
  void TearDown() override {
    // The data set is released first, while the libraries are still installed and its connection,
    // a member of the fixture, still exists.
    dataSet.reset();
    InstallFormsLibrary(false);
    TarqCommon_Registration(false);
    StopComponentLoader();
  }

  // Makes a description with one column per name, in the given order. An entry may be a plain
  // field or carry an alias, as in [LOOP:1].NIGHTS. The caption set here is the one the caption
  // tests compare with.
  Owned<TGridInfo> Info(const std::vector<std::string>& columns, TJoinInfo* joins = nullptr) {
    TGridLayout* layout = TGridLayout::CreateEmpty(nullptr);
    for (const std::string& field : columns) {
      // Constructing the item over the column collection is what adds it; there is no separate
      // call, and the tests count the columns through Items.
      auto* item = new TColumnItem(layout->Columns());
      item->SetField(field);
    }
    return Owned<TGridInfo>(new TGridInfo(stays, layout, joins, nullptr, "Проживание"));
  }

  // Runs the dialog; Step acts while it is shown and then closes it (or
  // leaves it to Cancel).
  bool Run(TGridInfo& info, bool editable, const Step& step) {
    tChangeViewDBGrid dialog;
    // The script has to be in place before Execute, which returns only after the form has closed.
    ModalScript script({[&](TCustomForm*) {
      step(dialog);
      // A step that ends with mrNone, because OK was refused or not tried, would leave the modal
      // loop running. Cancel ends it, and Execute then returns false.
      if (dialog.Dialog()->ModalResult() == mrNone) dialog.Action("Action_Cancel")->Execute();
    }});
    const bool confirmed = dialog.Execute(dataSet.get(), &info, editable);
    // Without this count a dialog that was not shown would skip the step, and the expectations
    // inside it, without a failure.
    EXPECT_EQ(script.Done(), 1u);
    EXPECT_EQ(dialog.Dialog(), nullptr) << "freed";
    return confirmed;
  }
  // The item's middle, in the view's coordinates.
  static QPoint Middle(tFieldVisualiser* list, const std::string& key) {
    // The key must be present in the list and use the real separator, because the found item is
    // used directly.
    const TRect r = list->FindItemById(key)->DisplayRect();
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  static void Focus(tFieldVisualiser* list) {
    list->ListView()->SetFocus();
    // Lets the focus change be processed before an action works out its state from it.
    QApplication::processEvents();
  }
  static void Update(TAction* action) { action->Update(); }

  // The connection is built from db.db, so db has to be declared before it. The data set and the
  // table description come later and are therefore destroyed earlier.
  dbtest::EngineDb db{&viewtest::ViewSchema};
  TLayoutSelectConnection connection{db.db};
  Owned<TDataSet> dataSet;
  ComPtr<ITableSpec> stays;
};

TEST_F(ChangeViewDialog, OkNeedsAColumnAndCancelLeavesTheDescription) {
  Owned<TGridInfo> info = Info({"NIGHTS"});
  EXPECT_FALSE(Run(*info, true, [](tChangeViewDBGrid& d) {
    d.ColumnsList()->Clear();
    d.Action("Action_Ok")->Execute();
    EXPECT_EQ(d.Dialog()->ModalResult(), mrNone) << "stays open";
  }));
  // The list was cleared in the dialog, yet the description still has its column: the dialog's
  // lists are separate until OK is accepted.
  ASSERT_EQ(info->Layout()->Columns()->Items().size(), 1u);
  EXPECT_EQ(info->Layout()->Columns()->Items()[0]->Field(), "NIGHTS");
}

TEST_F(ChangeViewDialog, WithoutSortFieldsOkStoresNoSortAndTheCaption) {
  Owned<TGridInfo> info = Info({"NIGHTS", "GUEST"});
  EXPECT_TRUE(Run(*info, true, [](tChangeViewDBGrid& d) {
    EXPECT_EQ(d.SortList()->GetCount(), 0);
    EXPECT_EQ(Keys(d.ColumnsList()), (std::vector<std::string>{"NIGHTS", "GUEST"}));
    EXPECT_EQ(d.Dialog()->Caption(), "Настройка представления таблицы \"Проживание\"");
    auto* edit = FindComponentOfClass<TEdit>(d.Dialog(), "Edit_WindowCaption");
    EXPECT_EQ(edit->Text(), "Проживание");
    edit->SetText("Мои проживания");
    d.Action("Action_Ok")->Execute();
  }));
  // An empty sort list is stored as a null SortInfo, not as an empty object, so code reading the
  // description has to allow for null.
  EXPECT_EQ(info->SortInfo(), nullptr);
  EXPECT_EQ(info->Caption(), "Мои проживания");
  EXPECT_EQ(info->Layout()->Columns()->Items().size(), 2u);
}

TEST_F(ChangeViewDialog, WithoutABrowserWindowTheCaptionPanelIsHiddenAndTheCaptionKept) {
  Owned<TGridInfo> info = Info({"NIGHTS"});
  EXPECT_TRUE(Run(*info, false, [](tChangeViewDBGrid& d) {
    EXPECT_FALSE(FindComponentOfClass<TControl>(d.Dialog(), "Panel_WindowCaption")->Visible());
    // The hidden edit is given another text on purpose, so the unchanged caption below shows that
    // OK ignores it when the dialog is not editable.
    FindComponentOfClass<TEdit>(d.Dialog(), "Edit_WindowCaption")->SetText("Другое");
    d.Action("Action_Ok")->Execute();
  }));
  EXPECT_EQ(info->Caption(), "Проживание");
}

TEST_F(ChangeViewDialog, ThreeDoubleClicksOnAColumnSortUpDownAndNot) {
  Owned<TGridInfo> info = Info({"NIGHTS", "GUEST"});
  std::vector<std::vector<std::string>> sorts;
  std::vector<int32_t> images;
  EXPECT_TRUE(Run(*info, true, [&](tChangeViewDBGrid& d) {
    tFieldVisualiser* columns = d.ColumnsList();
    // The clicks take GUEST from unsorted to ascending, to descending and back to unsorted. The
    // state is recorded after each one, since the lists are gone once Run returns.
    for (int click = 0; click < 3; ++click) {
      DoubleClickAt(columns->ListView()->Widget(), Middle(columns, "GUEST"));
      std::vector<std::string> state;
      Owned<tFieldEnumerator> items = d.SortList()->GetEnumerator();
      while (items->MoveNext()) {
        // The key carries no direction, so the order is read from the path kept with the sort
        // item.
        const tFieldPath& path = d.SortList()->GetFieldAttributes(items->GetCurrentItem())->Path();
        state.push_back(items->GetCurrent() + (path.Order == stAscend ? " +" : " -"));
      }
      sorts.push_back(state);
      // The picture is taken from the column list although the sort field lives in the other list,
      // which checks that the two are kept in step, also when the sort field is removed.
      images.push_back(columns->FindItemById("GUEST")->ImageIndex());
    }
    d.Action("Action_Ok")->Execute();
  }));
  EXPECT_EQ(sorts, (std::vector<std::vector<std::string>>{{"GUEST +"}, {"GUEST -"}, {}}));
  EXPECT_EQ(images, (std::vector<int32_t>{6, 7, 0}))
      << "im_Sort_Ascending, im_Sort_Descending, im_Empty";
  EXPECT_EQ(info->SortInfo(), nullptr);
}

// The steps share one dialog, and each starts from the lists the previous one left, so reordering
// them changes the expected results further down.
TEST_F(ChangeViewDialog, DraggingBetweenTheListsAndFromTheTree) {
  Owned<TGridInfo> info = Info({"NIGHTS", "GUEST"});
  EXPECT_TRUE(Run(*info, true, [&](tChangeViewDBGrid& d) {
    tFieldVisualiser* columns = d.ColumnsList();
    tFieldVisualiser* sorts = d.SortList();
    TControl* tree = d.MergesTree()->FieldViewer()->TreeView();
    // Columns onto the sort list: ascending sort fields.
    columns->SetSelected("NIGHTS");
    EXPECT_TRUE(DragTo(columns->ListView(), sorts->ListView(), {5, 5}));
    EXPECT_EQ(Keys(sorts), (std::vector<std::string>{"NIGHTS"}));
    // The sort list onto the columns is refused.
    sorts->SetSelected("NIGHTS");
    EXPECT_FALSE(DragTo(sorts->ListView(), columns->ListView(), Middle(columns, "NIGHTS")));
    // A field of the tree before the first column, once only.
    d.MergesTree()->SelectFieldNode(Key("PAYER|PERSON|NAME"));
    EXPECT_TRUE(DragTo(tree, columns->ListView(), Middle(columns, "NIGHTS")));
    // The second drop is accepted like the first but adds nothing, since the path is already a
    // column.
    EXPECT_TRUE(DragTo(tree, columns->ListView(), Middle(columns, "NIGHTS")));
    EXPECT_EQ(Keys(columns), (std::vector<std::string>{"PAYER|PERSON|NAME", "NIGHTS", "GUEST"}));
    // A memo field is refused with the hint, in either list.
    tFieldPath note;
    // The path is put together by hand: NOTE directly in STAYS, with no joined table on the way.
    note.Table = stays;
    note.FieldName = "NOTE";
    EXPECT_EQ(ErrorText([&] { columns->AddItem(note, true); }),
              "Поле данного типа невозможно добавить в список полей для визуализации");
    EXPECT_EQ(ErrorText([&] { sorts->AddItem(note, true); }),
              "Поле данного типа невозможно добавить в список полей для сортировки");
    // The refused memo field left nothing behind: still the two original columns and the one from
    // the tree.
    EXPECT_EQ(columns->GetCount(), 3);
    // A column within its list, to the end.
    columns->SetSelected(Key("PAYER|PERSON|NAME"));
    // The point lies far below the three items, so the drop lands after the last one instead of
    // before an item.
    EXPECT_TRUE(DragTo(columns->ListView(), columns->ListView(), {5, 1000}));
    EXPECT_EQ(Keys(columns), (std::vector<std::string>{"NIGHTS", "GUEST", "PAYER|PERSON|NAME"}));
    columns->SetSelected("GUEST");
    Focus(columns);
    TAction* right = d.Action("Action_TextAlignRight");
    // The action's state depends on what is focused and selected, so it is updated after both are
    // set, and again after Execute so that Checked shows the new alignment.
    Update(right);
    ASSERT_TRUE(right->Enabled());
    right->Execute();
    Update(right);
    EXPECT_TRUE(right->Checked());
    d.MergesTree()->SelectFieldNode(Key("PAYER|PERSON|TID"));
    QApplication::processEvents();
    WindowShot(d.Dialog(), "change_view_dbgrid.png");
    d.Action("Action_Ok")->Execute();
  }));
  std::vector<std::string> fields;
  for (const TColumnItem* item : info->Layout()->Columns()->Items())
    fields.push_back(item->Field());
  // The column known in the dialog as PAYER|PERSON|NAME is stored in the layout as [PERSON].NAME,
  // a reference to a joined table instead of the whole path.
  EXPECT_EQ(fields, (std::vector<std::string>{"NIGHTS", "GUEST", "[PERSON].NAME"}));
  // Index 1 is GUEST, because the payer's name was moved from the front to the end.
  EXPECT_EQ(info->Layout()->Columns()->Items().at(1)->Alignment(), caRight);
  ASSERT_NE(info->SortInfo(), nullptr);
  EXPECT_EQ(info->SortInfo()->Items().at(0)->Field(), "NIGHTS");
}

// The dialog's image list is read with the form and fills itself only once
// loaded: the tree's and the lists' pictures must still be found by name.
TEST_F(ChangeViewDialog, TheStoredFormsPicturesReachTheTreeAndTheColumns) {
  Owned<TGridInfo> info = Info({"NIGHTS"});
  // The step leaves the dialog open, so Run cancels it; the result does not matter here.
  Run(*info, true, [&](tChangeViewDBGrid& d) {
    const tImageIndexes* indexes = d.MergesTree()->ImageIndexes();
    ASSERT_NE(indexes, nullptr);
    d.MergesTree()->SelectFieldNode(Key("NIGHTS"));
    tNodeAdapter* column = d.MergesTree()->FieldViewer()->GetSelected();
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetImageIndex(), indexes->GetIndexByImage(im_Checked));
    // Two failed lookups could give equal indexes and pass the comparison above, so the index must
    // also be a real one.
    EXPECT_GE(indexes->GetIndexByImage(im_Checked), 0);
    // The alignment marks are the lists' state pictures.
    EXPECT_EQ(d.ColumnsList()->ListView()->StateImages(), d.MergesTree()->Images());
    EXPECT_EQ(d.SortList()->ListView()->StateImages(), d.MergesTree()->Images());
  });
}

TEST_F(ChangeViewDialog, ToggledTreeFieldsComeAndGoOnce) {
  Owned<TGridInfo> info = Info({"NIGHTS"});
  EXPECT_TRUE(Run(*info, true, [&](tChangeViewDBGrid& d) {
    TAction* toggle = d.Action("Action_ToggleGridField");
    d.MergesTree()->SelectFieldNode(Key("GUEST|PERSON|NAME"));
    Update(toggle);
    EXPECT_TRUE(toggle->Enabled());
    // Three runs add the field, remove it and add it again. The odd count leaves it in the list,
    // once.
    toggle->Execute();
    toggle->Execute();
    toggle->Execute();
    EXPECT_EQ(Keys(d.ColumnsList()), (std::vector<std::string>{"NIGHTS", "GUEST|PERSON|NAME"}));
    d.Action("Action_Ok")->Execute();
  }));
  EXPECT_EQ(info->Layout()->Columns()->Items().at(1)->Field(), "[PERSON].NAME");
}

TEST_F(ChangeViewDialog, AStoredLayoutWithACyclicAliasChainOpensWithAPlainField) {
  auto* joins = new TJoinInfo(nullptr);
  // LOOP:1 is reached from LOOP:2 and LOOP:2 from LOOP:1, so following the sources from either
  // alias would never arrive at the grid's own table.
  for (const auto& [source, alias] :
       {std::pair{"[LOOP:2].PID", "LOOP:1"}, {"[LOOP:1].PID", "LOOP:2"}}) {
    auto* item = new tJoinItem(joins);
    item->SetSource(source);
    item->SetTarget("[LOOP]");
    item->SetAlias(alias);
  }
  // The first column uses an alias of the cycle, the second an alias that no join defines.
  Owned<TGridInfo> info = Info({"[LOOP:1].NIGHTS", "[NOJOIN].GUEST"}, joins);
  EXPECT_FALSE(Run(*info, true, [&](tChangeViewDBGrid& d) {
    // Both columns fall back to the bare field name. The step does not confirm, so Run returns
    // false.
    EXPECT_EQ(Keys(d.ColumnsList()), (std::vector<std::string>{"NIGHTS", "GUEST"}));
  }));
}

}  // namespace
