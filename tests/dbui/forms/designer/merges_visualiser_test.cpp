// The merges tree over an engine database of towns and their guests: the
// datasets as nodes, paths and datasets of nodes, names edited in the tree,
// the pictures by node flags, and the tree drawn.
#include "dbui/forms/designer/merges_visualiser.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "core/bus/bus.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/forms/designer/merged_tables.h"
#include "dbui/forms/designer/merges_datasets.h"
#include "dblayer/tables/table.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/views.h"
#include "uiframework/forms/pictures/image_list.h"
#include "tests/dbui/forms/designer/towns_schema.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/requests/field_viewer_fixture.h"
#include "uiframework/forms/requests/field_viewer.h"

namespace {

using designertest::Child;
using designertest::DescribeTowns;

// The tree's pictures from the library's resources, named in the reverse
// order of their kinds: the visualiser finds each by its name.
void NameImages(TSImageList& images) {
  TStringList names;
  for (int k = im_Connect_On_Checked; k >= im_Empty; --k)
    names.Add(MergeTreeImageName(static_cast<tMergeTreeImage>(k)));
  images.SetResourceIds(&names);
}
int32_t Pos(tMergeTreeImage Kind) { return im_Connect_On_Checked - Kind; }

class MergesVisualiserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override {
    tree_ = new TTreeView(&form_);
    tree_->SetParent(&form_);
    tree_->SetAlign(alClient);
    viewer_ = new tFieldViewer(&form_);
    viewer_->SetTreeView(tree_);
    guests_ = db_.Connection()->OpenDataSet("GUESTS", false);
    towns_ = db_.Connection()->OpenDataSet("TOWNS", false);
  }
  void TearDown() override {
    visualiser_.SetFieldViewer(nullptr);
    FreeObject(guests_);
    FreeObject(towns_);
  }

  // The towns' table node below the guests' TID (the first dataset's), the
  // nodes on the way opened.
  tNodeAdapter* GuestsTown() {
    tNodeAdapter* guestsNode = viewer_->GetItem(0);
    guestsNode->Expand();
    tNodeAdapter* tid = Child(guestsNode, "TID");
    tid->Expand();
    tNodeAdapter* town = tid->GetFirstChild();
    town->Expand();
    return town;
  }

  EngineConnection db_{DescribeTowns};
  TForm form_;
  TTreeView* tree_ = nullptr;
  tFieldViewer* viewer_ = nullptr;
  TMeridDB_Table* guests_ = nullptr;
  TMeridDB_Table* towns_ = nullptr;
  tMergesTreeVisualiser visualiser_;
};

TEST(MergesTreeImages, ByNodeFlags) {
  const struct {
    int Flags;
    tMergeTreeImage Image;
  } cases[] = {{0, im_Empty},      {1, im_Checked},           {2, im_Empty},
               {3, im_Empty},      {4, im_Connect_Off},       {5, im_Connect_Off_Checked},
               {6, im_Connect_On}, {7, im_Connect_On_Checked}};
  for (const auto& c : cases) EXPECT_EQ(MergeTreeImageByFlags(c.Flags), c.Image) << c.Flags;
}

TEST_F(MergesVisualiserTest, TwoDatasetsAreTopNodesWithTheirFields) {
  tDataSets* sets = visualiser_.DataSets();
  sets->Add(guests_);
  sets->Add(towns_, "Города гостей");
  visualiser_.SetFieldViewer(viewer_);
  // Showing opens the datasets.
  EXPECT_TRUE(sets->GetActiveAll());
  ASSERT_TRUE(visualiser_.DataSetsVisible());
  tNodeAdapter* guestsNode = viewer_->GetItem(0);
  ASSERT_NE(guestsNode, nullptr);
  EXPECT_EQ(guestsNode->GetText(), "Гости");
  tNodeAdapter* townsNode = guestsNode->GetNextSibling();
  ASSERT_NE(townsNode, nullptr);
  EXPECT_EQ(townsNode->GetText(), "Города гостей");
  EXPECT_EQ(visualiser_.DataSetByRoot(guestsNode), guests_);
  EXPECT_EQ(visualiser_.DataSetByRoot(townsNode), towns_);

  guestsNode->Expand();
  tNodeAdapter* tid = Child(guestsNode, "TID");
  tNodeAdapter* surname = Child(guestsNode, "SURNAME");
  ASSERT_NE(tid, nullptr);
  ASSERT_NE(surname, nullptr);
  EXPECT_EQ(visualiser_.DataSetByNode(tid), guests_);
  EXPECT_EQ(visualiser_.GetNodePath(tid), std::vector<tNodeAdapter*>{tid});
  tid->Expand();
  tNodeAdapter* town = tid->GetFirstChild();
  ASSERT_NE(town, nullptr);
  ASSERT_TRUE(town->GetIsTableNode());
  town->Expand();
  tNodeAdapter* townName = Child(town, "TOWN_NAME");
  ASSERT_NE(townName, nullptr);
  // Field, table, field: the dataset's node is not part of the path.
  EXPECT_EQ(visualiser_.GetNodePath(townName), (std::vector<tNodeAdapter*>{tid, town, townName}));
  EXPECT_EQ(visualiser_.DataSetByNode(townName), guests_);

  // Flags and pictures: without images every node has none.
  EXPECT_EQ(visualiser_.GetNodeFlags(tid), kNodeExpandable);
  EXPECT_EQ(visualiser_.GetNodeFlags(surname), 0);
  EXPECT_EQ(tid->GetImageIndex(), -1);
  // A list without names gives no pictures either.
  TImageList plain;
  plain.Add(QImage(16, 16, QImage::Format_ARGB32));
  visualiser_.SetImages(&plain);
  visualiser_.RefreshImages(nullptr);
  EXPECT_EQ(tid->GetImageIndex(), -1);
  TSImageList images;
  NameImages(images);
  ASSERT_EQ(images.Count(), 6) << "every picture is in the library";
  visualiser_.SetImages(&images);
  visualiser_.RefreshImages(nullptr);
  EXPECT_EQ(tid->GetImageIndex(), Pos(im_Connect_Off));
  EXPECT_EQ(surname->GetImageIndex(), Pos(im_Empty));
  EXPECT_EQ(townName->GetImageIndex(), Pos(im_Empty));
  EXPECT_EQ(townsNode->GetImageIndex(), Pos(im_Connect_Off));
  // A listener may give its own picture.
  struct Own {
    static void Checked(void*, TComEvent& e) {
      auto* node = static_cast<tNodeAdapter*>(e.Data);
      node->SetImageIndex(node->GetText() == "SURNAME" ? im_Checked : im_Empty);
      e.Handled = true;
    }
  };
  InstallEventHandler(&visualiser_, kEvMergesTreeGetImage, ProcToEventHandler(&Own::Checked));
  visualiser_.RefreshImages(guestsNode);
  EXPECT_EQ(surname->GetImageIndex(), im_Checked);
  EXPECT_EQ(tid->GetImageIndex(), im_Empty);
  RemoveEventHandler(&visualiser_, kEvMergesTreeGetImage, ProcToEventHandler(&Own::Checked));
  visualiser_.RefreshImages(nullptr);

  // Wrong kinds of nodes.
  EXPECT_EQ(ErrorText<EError>([&] { visualiser_.DataSets()->SetNode(0, tid); }),
            "tDataSetItem.SetDataSetNode: Узел \"TID\" не визуализирует набор данных.");
  EXPECT_EQ(visualiser_.DataSetByRoot(guestsNode), guests_);
  EXPECT_EQ(ErrorText([&] { visualiser_.GetNodePath(nullptr); }),
            "tMergesTreeVisualiser.CheckNode: Не задан узел визуализатора.");
  EXPECT_EQ(ErrorText([&] { visualiser_.DataSetByRoot(tid); }),
            "tMergesTreeVisualiser.CheckTableNode: Узел \"TID\" не визуализирует таблицу.");
  EXPECT_EQ(ErrorText([&] { visualiser_.DataSetByRoot(town); }),
            "tMergesTreeVisualiser.DataSetByRoot: Узел \"" + town->GetText() +
                "\" не визуализирует набор данных.");
  EXPECT_EQ(ErrorText([&] { visualiser_.DataSetByNode(guestsNode); }),
            "tMergesTreeVisualiser.DataSetByNode: Не найден набор данных, которому принадлежит "
            "поле, визуализируемое узлом \"Гости\".");

  form_.SetBounds(0, 0, 280, 260);
  form_.Show();
  tree_->SetSelected(townName->Node());
  TempDir dir;
  EXPECT_TRUE(viewertest::SavePng(form_.Widget(), dir.path(), "merges_tree.png"));
}

TEST_F(MergesVisualiserTest, AFieldOfAReferencedTableMergesItsTableOnce) {
  visualiser_.DataSets()->Add(guests_);
  visualiser_.DataSets()->Add(towns_);
  visualiser_.SetFieldViewer(viewer_);
  tNodeAdapter* guestsNode = viewer_->GetItem(0);
  guestsNode->Expand();
  tNodeAdapter* tid = Child(guestsNode, "TID");
  tNodeAdapter* surname = Child(guestsNode, "SURNAME");
  tid->Expand();
  tNodeAdapter* town = tid->GetFirstChild();
  town->Expand();
  tNodeAdapter* townName = Child(town, "TOWN_NAME");
  ASSERT_NE(townName, nullptr);
  const std::vector<tNodeAdapter*> path = visualiser_.GetNodePath(townName);

  // Own fields need no merge.
  TField* own = visualiser_.FieldByNode(surname);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->FieldName(), "SURNAME");
  // Not merged yet: nothing, and the walk stopped at the guests' table.
  tMergesNodeData before = visualiser_.GetNodeData(path);
  EXPECT_FALSE(before.Exists());
  EXPECT_EQ(before.Last, guests_->Selection());
  EXPECT_EQ(before.Position, -1);
  EXPECT_EQ(visualiser_.GetNodeFlags(tid), kNodeExpandable);
  EXPECT_FALSE(visualiser_.GetNodeData(visualiser_.GetNodePath(town)).Exists());
  const int fields = guests_->FieldCount();
  EXPECT_EQ(ErrorText([&] { visualiser_.DoMerge(path, tMergesNodeData{}); }),
            "tMergesTreeVisualiser.DoMerge: Отсутствует целевая таблица.");
  EXPECT_EQ(ErrorText([&] { visualiser_.DoMerge({tid}, before); }),
            "tMergesTreeVisualiser.DoMerge: Индекс \"1\" узла вне границ.");
  EXPECT_EQ(guests_->FieldCount(), fields);

  TField* name = visualiser_.FieldByNode(townName);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(guests_->FieldCount(), fields + 3) << "the towns' three fields";
  EXPECT_NE(name->FieldName().find("TOWN_NAME"), std::string::npos) << name->FieldName();
  EXPECT_TRUE(guests_->Active());
  // Merged: the same field again without a second merge.
  EXPECT_EQ(visualiser_.FieldByNode(townName), name);
  EXPECT_EQ(guests_->FieldCount(), fields + 3);
  EXPECT_EQ(visualiser_.GetNodeFlags(tid), kNodeMerged | kNodeExpandable);
  EXPECT_NE(visualiser_.GetNodeData(visualiser_.GetNodePath(town)).Table, nullptr);
  EXPECT_EQ(visualiser_.GetNodeFlags(town), kNodeMerged | kNodeExpandable);
  EXPECT_EQ(visualiser_.GetNodeFlags(surname), 0);

  // A field's node is found along its merge chain, the nodes opened.
  tid->Collapse(true);
  viewer_->ClearSelection();
  visualiser_.SelectFieldNode(name->FieldName(), guests_);
  EXPECT_EQ(viewer_->GetSelected(), townName);
  visualiser_.SelectFieldNode("SURNAME");
  EXPECT_EQ(viewer_->GetSelected(), surname);
  visualiser_.SelectFieldNode("TID", towns_);
  EXPECT_EQ(viewer_->GetSelected()->GetText(), "TID");
  EXPECT_EQ(visualiser_.DataSetByNode(viewer_->GetSelected()), towns_);
  EXPECT_EQ(ErrorText([&] { visualiser_.SelectFieldNode("NO_SUCH"); }),
            "Поле 'NO_SUCH' не найдено");

  // The report shows the town's name: its node is checked.
  struct Shown {
    static void TownName(void*, TComEvent& e) {
      auto* data = static_cast<tEvent_MergesTreeFieldShown*>(e.Data);
      data->Shown = data->Field->FieldName().find("TOWN_NAME") != std::string::npos;
    }
  };
  InstallEventHandler(&visualiser_, kEvMergesTreeFieldShown, ProcToEventHandler(&Shown::TownName));
  EXPECT_EQ(visualiser_.GetNodeFlags(townName), kNodeShown);
  TSImageList images;
  NameImages(images);
  visualiser_.SetImages(&images);
  visualiser_.RefreshImages(nullptr);
  EXPECT_EQ(tid->GetImageIndex(), Pos(im_Connect_On));
  EXPECT_EQ(town->GetImageIndex(), Pos(im_Connect_On));
  EXPECT_EQ(townName->GetImageIndex(), Pos(im_Checked));
  form_.SetBounds(0, 0, 280, 260);
  form_.Show();
  TempDir dir;
  EXPECT_TRUE(viewertest::SavePng(form_.Widget(), dir.path(), "merges_tree_merged.png"));
  RemoveEventHandler(&visualiser_, kEvMergesTreeFieldShown, ProcToEventHandler(&Shown::TownName));
}

// Which merges of the chain guests -> towns -> countries stay when the
// report uses the fields of some of them.
TEST_F(MergesVisualiserTest, UnmergingKeepsWhatTheReportStillNeeds) {
  const struct {
    std::vector<std::string> Used;
    int Kept;  // 0 none, 1 the towns, 2 both
  } cases[] = {{{}, 0}, {{"TOWN_NAME"}, 1}, {{"COUNTRY"}, 2}, {{"TOWN_NAME", "COUNTRY"}, 2}};
  visualiser_.DataSets()->Add(guests_);
  visualiser_.DataSets()->Add(towns_);
  visualiser_.SetFieldViewer(viewer_);
  const int own = guests_->FieldCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kept);
    // Fresh nodes each time: the tree may have been rebuilt.
    tNodeAdapter* cid = Child(GuestsTown(), "CID");
    cid->Expand();
    tNodeAdapter* country = cid->GetFirstChild();
    country->Expand();
    TField* merged = nullptr;
    ASSERT_NO_THROW(merged = visualiser_.FieldByNode(Child(country, "COUNTRY")));
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(guests_->FieldCount(), own + 5);

    struct Uses {
      const std::vector<std::string>* Names;
      static void Answer(void* self, TComEvent& e) {
        auto* data = static_cast<tEvent_MergesTreeFieldsUsed*>(e.Data);
        for (const std::string& name : *static_cast<Uses*>(self)->Names)
          for (int i = 0; i < data->Fields->Count(); ++i)
            if (data->Fields->Get(i).find(name) != std::string::npos) data->Used = true;
      }
    } uses{&c.Used};
    InstallEventHandler(&visualiser_, kEvMergesTreeFieldsUsed,
                        ProcToEventHandler(&uses, &Uses::Answer));
    ASSERT_NO_THROW(visualiser_.PerformUnmerge());
    RemoveEventHandler(&visualiser_, kEvMergesTreeFieldsUsed,
                       ProcToEventHandler(&uses, &Uses::Answer));
    const int kept = c.Kept == 0 ? 0 : c.Kept == 1 ? 3 : 5;
    EXPECT_EQ(guests_->FieldCount(), own + kept) << c.Kept;
    EXPECT_EQ(guests_->Selection()->SubjectTables().size(), static_cast<size_t>(c.Kept));
    EXPECT_TRUE(guests_->Active());
    // Everything goes before the next case.
    visualiser_.PerformUnmerge();
    EXPECT_EQ(guests_->FieldCount(), own);
  }
  // Merged again after a removal: the join description was cut as well.
  guests_->Update();
  EXPECT_EQ(guests_->FieldCount(), own);
}

// The merge chain guests -> towns -> countries taken in two drops: the
// countries are merged into the towns' part that the first drop brought.
TEST_F(MergesVisualiserTest, ASecondDropMergesBelowTheFirstOnesTable) {
  visualiser_.DataSets()->Add(guests_);
  visualiser_.DataSets()->Add(towns_);
  visualiser_.SetFieldViewer(viewer_);
  const int own = guests_->FieldCount();
  tNodeAdapter* town = GuestsTown();
  ASSERT_NE(visualiser_.FieldByNode(Child(town, "TOWN_NAME")), nullptr);
  tTable* main = guests_->Selection();
  ASSERT_EQ(main->SubjectTables().size(), 1u);
  tTable* towns = main->SubjectTables()[0];
  const int16_t reference = towns->OwnerLinkField;
  tMergedTableList byTid(main, reference);
  ASSERT_EQ(byTid.Count(), 1);
  EXPECT_EQ(byTid.Name(0), "TOWNS");
  EXPECT_EQ(byTid.Find("TOWNS"), towns);
  EXPECT_EQ(byTid.Find("LANDS"), nullptr);
  EXPECT_EQ(tMergedTableList(main, static_cast<int16_t>(reference + 1)).Count(), 0);
  EXPECT_EQ(tMergedTableList(nullptr, reference).Count(), 0);

  tNodeAdapter* cid = Child(town, "CID");
  cid->Expand();
  tNodeAdapter* country = cid->GetFirstChild();
  country->Expand();
  const std::vector<tNodeAdapter*> path = visualiser_.GetNodePath(Child(country, "COUNTRY"));
  // The walk stops below the towns: the countries are not merged yet.
  const tMergesNodeData before = visualiser_.GetNodeData(path);
  EXPECT_FALSE(before.Exists());
  EXPECT_EQ(before.Last, towns);
  EXPECT_EQ(before.Position, 1);
  TField* name = visualiser_.FieldByNode(path.back());
  ASSERT_NE(name, nullptr);
  EXPECT_NE(name->FieldName().find("COUNTRY"), std::string::npos) << name->FieldName();
  EXPECT_EQ(guests_->FieldCount(), own + 5);
  main = guests_->Selection();
  ASSERT_EQ(main->SubjectTables().size(), 2u);
  // The countries hang on a field of the towns' part, not of the guests'.
  EXPECT_GT(main->SubjectTables()[1]->OwnerLinkField, own);
  EXPECT_EQ(visualiser_.GetNodeFlags(cid), kNodeMerged | kNodeExpandable);
  EXPECT_EQ(visualiser_.FieldByNode(path.back()), name);
}

// Nodes that do not match the datasets, and a table node without the
// reference field that leads to it.
TEST_F(MergesVisualiserTest, MismatchedNodesAndAPathWithoutItsReference) {
  visualiser_.DataSets()->Add(guests_);
  visualiser_.DataSets()->Add(towns_);
  visualiser_.SetFieldViewer(viewer_);
  tNodeAdapter* guestsNode = viewer_->GetItem(0);
  tNodeAdapter* townsNode = guestsNode->GetNextSibling();
  guestsNode->Expand();
  tNodeAdapter* tid = Child(guestsNode, "TID");
  const tMergesNodeData start = visualiser_.GetNodeData({tid});
  EXPECT_EQ(ErrorText([&] { visualiser_.DoMerge({tid, townsNode}, start); }),
            "Не удалось определить номер ссылочного поля \"\" в подсхеме \"\".");

  // A third dataset not shown yet: two top nodes for three datasets.
  TMeridDB_Table* lands = db_.Connection()->OpenDataSet("LANDS", false);
  visualiser_.DataSets()->BeginUpdate();
  visualiser_.DataSets()->Add(lands);
  EXPECT_EQ(ErrorText([&] { SendEvent(viewer_, kEvFieldViewerNodesCreated, viewer_->GetItem(0)); }),
            "tMergesTreeVisualiser.hnd_FieldViewerChildCreated: Количество визуализируемых наборов "
            "данных (2) не совпадает с количеством заданных (3).");
  visualiser_.DataSets()->EndUpdate();
  EXPECT_EQ(visualiser_.DataSetByRoot(viewer_->GetItem(0)->GetNextSibling()->GetNextSibling()), lands);
  visualiser_.DataSets()->Delete(lands);
  FreeObject(lands);
}

// The tree of a field viewer frame, through the published property as a
// stored form sets it; updates hold the tree's drawing.
TEST_F(MergesVisualiserTest, AFrameGivesTheTreeAndUpdatesHoldItsDrawing) {
  visualiser_.DataSets()->Add(guests_);
  visualiser_.DataSets()->Add(towns_);
  auto* frame = new tFieldViewerFrame(&form_);
  const TPropInfo* property = GetPropInfo(tMergesTreeVisualiser::StaticClass(), "FieldViewerFrame");
  ASSERT_NE(property, nullptr);
  property->SetObject(&visualiser_, frame);
  EXPECT_EQ(visualiser_.FieldViewerFrame(), frame);
  ASSERT_EQ(visualiser_.FieldViewer(), frame->FieldViewer());
  // The frame's tree is sorted: the towns come first and stay the towns.
  tNodeAdapter* first = frame->FieldViewer()->GetItem(0);
  EXPECT_EQ(first->GetText(), "Города");
  EXPECT_EQ(visualiser_.DataSetByRoot(first), towns_);
  EXPECT_EQ(visualiser_.DataSetByRoot(first->GetNextSibling()), guests_);
  TSImageList images;
  NameImages(images);
  GetPropInfo(tMergesTreeVisualiser::StaticClass(), "Images")->SetObject(&visualiser_, &images);
  EXPECT_EQ(frame->FieldViewer()->Images(), &images);

  QWidget* drawn = frame->Tree()->Widget();
  visualiser_.BeginUpdate();
  visualiser_.BeginUpdate();
  EXPECT_FALSE(drawn->updatesEnabled());
  visualiser_.EndUpdate();
  EXPECT_FALSE(drawn->updatesEnabled());
  visualiser_.EndUpdate();
  EXPECT_TRUE(drawn->updatesEnabled());
  visualiser_.EndUpdate();  // never below none
  visualiser_.BeginUpdate();
  EXPECT_FALSE(drawn->updatesEnabled());
  visualiser_.EndUpdate();

  // Update shows the datasets again, opening what was closed.
  guests_->Close();
  visualiser_.Update();
  EXPECT_TRUE(visualiser_.DataSets()->GetActiveAll());
  EXPECT_EQ(visualiser_.DataSetByRoot(frame->FieldViewer()->GetItem(0)->GetNextSibling()), guests_);

  // A frame without the tree is refused; a freed frame is let go.
  TFrame bare(&form_);
  EXPECT_EQ(ErrorText([&] { visualiser_.SetFieldViewerFrame(&bare); }),
            "Компонент с именем \"FieldViewer\" не найден. Поиск производился в компоненте с именем \"\".");
  EXPECT_EQ(visualiser_.FieldViewerFrame(), frame);
  EXPECT_EQ(visualiser_.FieldViewer(), frame->FieldViewer());
  FreeObject(frame);
  EXPECT_EQ(visualiser_.FieldViewerFrame(), nullptr);
  EXPECT_EQ(visualiser_.FieldViewer(), nullptr);
}

TEST_F(MergesVisualiserTest, DatasetNamesAreEditedOnlyOnTheirNodes) {
  visualiser_.DataSets()->Add(guests_);
  visualiser_.DataSets()->Add(towns_);
  visualiser_.SetFieldViewer(viewer_);
  tNodeAdapter* guestsNode = viewer_->GetItem(0);
  guestsNode->Expand();
  tNodeAdapter* surname = Child(guestsNode, "SURNAME");
  tEvent_FieldViewerCanEdit can{guestsNode, false};
  SendEvent(viewer_, kEvFieldViewerCanEdit, &can);
  EXPECT_TRUE(can.Allow);
  can = {surname, true};
  SendEvent(viewer_, kEvFieldViewerCanEdit, &can);
  EXPECT_FALSE(can.Allow);

  tEvent_FieldViewer_NodeEdited edited{guestsNode, "  Постояльцы "};
  SendEvent(viewer_, kEvFieldViewerNodeEdited, &edited);
  // The new name rebuilds the tree: the node is a new one.
  EXPECT_EQ(visualiser_.DataSets()->GetDisplayName(0), "Постояльцы");
  EXPECT_EQ(viewer_->GetItem(0)->GetText(), "Постояльцы");
  edited = {viewer_->GetItem(0), "   "};
  SendEvent(viewer_, kEvFieldViewerNodeEdited, &edited);
  EXPECT_EQ(edited.Text, "Постояльцы");
  EXPECT_EQ(visualiser_.DataSets()->GetDisplayName(0), "Постояльцы");

  // No datasets: an empty tree and the check's text.
  visualiser_.DataSets()->Clear();
  EXPECT_EQ(viewer_->GetItemCount(), 0);
  EXPECT_EQ(ErrorText([&] { visualiser_.CheckDataSets(); }),
            "tMergesTreeVisualiser.CheckDataSets: Список наборов данных пуст.");
}

TEST_F(MergesVisualiserTest, OneDatasetWithoutTheRootShowsItsFieldsAtTheTop) {
  visualiser_.DataSets()->Add(guests_);
  visualiser_.SetFieldViewer(viewer_);
  EXPECT_FALSE(visualiser_.DataSetsVisible());
  tNodeAdapter* first = viewer_->GetItem(0);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->GetIsFieldNode());
  // One element more: the top field itself.
  EXPECT_EQ(visualiser_.GetNodePath(first), std::vector<tNodeAdapter*>{first});
  EXPECT_EQ(visualiser_.DataSetByNode(first), guests_);
  tEvent_FieldViewerCanEdit can{first, true};
  SendEvent(viewer_, kEvFieldViewerCanEdit, &can);
  EXPECT_FALSE(can.Allow);
  EXPECT_EQ(ErrorText([&] { visualiser_.DataSetByRoot(first); }),
            "tMergesTreeVisualiser.CheckTableNode: Узел \"" + first->GetText() +
                "\" не визуализирует таблицу.");
  // With the root shown the dataset is a node again.
  viewer_->SetShowRoot(true);
  EXPECT_TRUE(visualiser_.DataSetsVisible());
  visualiser_.DataSets()->Changed();
  EXPECT_EQ(visualiser_.DataSetByRoot(viewer_->GetItem(0)), guests_);
}

}  // namespace
