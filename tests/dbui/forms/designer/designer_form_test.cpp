// The report designer's window over an engine database of towns and their
// guests: its actions bound by category, the built-in reports, the report
// on the tabs and the surface, bands by command with their enabling rules,
// datasets added, deleted, restricted and given to a band, a run that
// leaves the report untouched, fields and list items dropped as cells, the
// pop-up menus by selection, and the window drawn.
#include "dbui/forms/designer/designer_form.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <cmath>
#include <functional>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/forms/designer/design_ruler.h"
#include "dbui/forms/designer/designer_registries.h"
#include "dbui/forms/designer/merges_datasets.h"
#include "dbui/forms/designer/merges_visualiser.h"
#include "dbui/reportsupp/design_report.h"
#include "dbui/reportsupp/report_datasets.h"
#include "dbui/reportsupp/report_id.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/reportpack/frx_engine.h"
#include "platform/widgets/reportpack/frx_preview.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "platform/widgets/reportpack/frx_views.h"
#include "platform/widgets/reportpack/frx_xml.h"
#include "platform/widgets/tb_items.h"
#include "platform/widgets/views.h"
#include "tests/dbui/forms/designer/towns_schema.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/dialog_answer.h"
#include "tests/support/engine_connection.h"
#include "tests/support/error_text.h"
#include "tests/support/handler_counts.h"
#include "tests/support/modal_script.h"
#include "tests/support/window_shot.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/forms/browser/browser_services.h"
#include "uiframework/forms/pictures/image_list.h"
#include "uiframework/forms/requests/field_viewer.h"
#include "uiframework/forms/shell/standard_menus.h"

namespace {

using designertest::Child;
using designertest::DescribeTowns;

// Runs the designer's window against a small database and checks the report, the surface and the
// dataset tree after each command. The fixture makes a fresh designer for every test and replaces
// the table choice, the message box and the cell editor with functions that answer from globals,
// so that those steps open no window. A test sets this table name or the answer first, gives the
// designer a report, then executes actions by name. Modal windows that do open are answered by a
// script or a queued answer prepared beforehand. Actions are updated before their enabled state is
// read.
std::string gChosenTable;
bool ChooseTable(TCustomConnection*, std::string& table) {
  table = gChosenTable;
  return !table.empty();
}

// Counts the calls that would open the cell editor. The stub returns false, so it reports no edit.
int gCellEdits = 0;
bool EditCell(TfrxView*) {
  ++gCellEdits;
  return false;
}

// SetUp doesn't reset this, so a test that answers No has to put Yes back itself.
int gAnswer = kMbResultYes;
std::vector<std::string> gQuestions;
// Keeps the question's text, so a test can check which question was asked and not merely that
// there was one.
int AnswerBox(const std::string& text, int, int) {
  gQuestions.push_back(text);
  return gAnswer;
}

// Holds the database, the designer and the replaced entry points. The globals are emptied in SetUp
// because they outlive the fixture object.
class DesignerFormTest : public WidgetsTest {
 protected:
  void SetUp() override {
    InstallAppEventHandler(kEvGetDataBaseConnection, AnswerConnection());
    // std::exchange puts the stub in and hands back the old function in one step, for TearDown to
    // restore.
    savedChoice_ = std::exchange(MenuEntryPoints().ChoiceTableFromSchema, &ChooseTable);
    savedBox_ = std::exchange(MessageBoxWindowProc, &AnswerBox);
    savedEditor_ = SetCellEditorProc(&EditCell);
    gQuestions.clear();
    gCellEdits = 0;
    // Created last, when the connection handler and the stubs are already in place.
    designer_ = new tDesignerFormHandler(db_.Connection());
  }
  void TearDown() override {
    // The designer goes first, while its connection and the replaced functions still exist. db_ is
    // a member and is destroyed after TearDown.
    FreeObject(designer_);
    SetCellEditorProc(savedEditor_);
    MessageBoxWindowProc = savedBox_;
    MenuEntryPoints().ChoiceTableFromSchema = savedChoice_;
    RemoveAppEventHandler(kEvGetDataBaseConnection, AnswerConnection());
  }
  // Called once to install and once to remove, so both results must compare equal. The fixture
  // travels as self because the inner lambda can't capture.
  TComEventHandler AnswerConnection() {
    return ProcToEventHandler(this, [](void* self, TComEvent& event) {
      static_cast<TEvent_GetDataBaseConnection*>(event.Data)->Connection =
          static_cast<DesignerFormTest*>(self)->db_.Connection();
      event.Handled = true;
    });
  }
  // The update and the execution of an action, as the window does them.
  TAction* Update(const std::string& name) {
    TAction* action = designer_->Action(name);
    // The enabled state is worked out by the update handler, so reading it without this call could
    // give an outdated value.
    action->Update();
    return action;
  }
  // Needs a report in the designer already. It also leaves "GUESTS" as the chosen table until a
  // test changes it.
  void AddGuests() {
    gChosenTable = "GUESTS";
    designer_->Action("Action_ReportDataSet_Add")->Execute();
  }
  TfrxReportPage* Page() { return As<TfrxReportPage>(designer_->CurrentPage()); }

  // Declared ahead of designer_ and built before SetUp runs, so the connection is ready for the
  // designer's constructor.
  EngineConnection db_{DescribeTowns};
  tDesignerFormHandler* designer_ = nullptr;
  bool (*savedChoice_)(TCustomConnection*, std::string&) = nullptr;
  TMessageBoxWindowProc savedBox_ = nullptr;
  TCellEditorProc savedEditor_ = nullptr;
};

TEST_F(DesignerFormTest, ActionsAreBoundByTheirCategory) {
  for (const char* name : {"Action_Report_Run", "Action_AddBand_MasterData",
                           "Action_ReportDataSet_Add", "Action_ReportPageSetting"}) {
    // Exactly one handler for each event: none would leave the command dead, two would run it
    // twice.
    auto counts = HandlerCounts(designer_->Action(name));
    EXPECT_EQ(counts[std::string(kEvActionExecute)], 1) << name;
    EXPECT_EQ(counts[std::string(kEvActionUpdate)], 1) << name;
  }
  // The layout editor's and the clipboard's categories are theirs.
  for (const char* name : {"Action_ReportClipboard_Copy", "Action_ReportBand_AutoHeight",
                           "Action_ReportCell_WordWrap", "Action_Align_Left"}) {
    auto counts = HandlerCounts(designer_->Action(name));
    // For these categories just the execution is counted, not the update.
    EXPECT_EQ(counts[std::string(kEvActionExecute)], 1) << name;
  }
  TAction* undocumented = designer_->Action("Action_Undocument");
  EXPECT_FALSE(undocumented->Visible());
  EXPECT_FALSE(undocumented->Enabled());
  EXPECT_EQ(designer_->Form()->Caption(), "Дизайнер отчета");
  EXPECT_EQ(designer_->Action("Action_Report_Run")->ShortCut(), 120) << "F9";
  EXPECT_EQ(ErrorText([&] { designer_->DoShow(false); }), _SNoReportToEdit);
  // An action without a reaction must fail with its own name in the message instead of doing
  // nothing.
  EXPECT_EQ(ErrorText([&] { designer_->Action("Action_Section_Create")->Execute(); }),
            "Реакция на команду \"Action_Section_Create\" не определена.");
}

TEST_F(DesignerFormTest, BuiltInReportsEmptyAndSimple) {
  Owned<TfrxReport> empty(CreateReportById(CreateReportId("Пустой", kReportKindBuiltIn, "Empty")));
  // A built-in report has its data page at 0 and the page to design at 1, which is why the tests
  // here take Pages(1) for the surface.
  ASSERT_EQ(empty->PagesCount(), 2);
  EXPECT_TRUE(empty->Pages(0)->Is<TfrxDataPage>());
  EXPECT_EQ(empty->Pages(0)->Name(), "Data");
  EXPECT_EQ(empty->Pages(1)->Name(), "Page1");
  EXPECT_TRUE(empty->Pages(1)->Objects().empty());

  Owned<TfrxReport> simple(CreateReportById("Шаблон=BuiltIn:///Simple"));
  auto* page = As<TfrxReportPage>(simple->Pages(1));
  // The bands are placed in multiples of the designer's band gap: 1, 80 and 240 of them from the
  // top.
  const double h = tReportDesigner::kBandGap;
  const struct {
    const char* Name;
    TClass Class;
    double Top;
  } bands[] = {{"ReportTitle1", TfrxReportTitle::StaticClass(), h},
               {"MasterData1", TfrxMasterData::StaticClass(), 80 * h},
               {"PageFooter1", TfrxPageFooter::StaticClass(), 240 * h}};
  ASSERT_EQ(page->Objects().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // The order of the objects is checked along with their places, so the bands must be created
    // from the top down.
    TfrxComponent* band = page->Objects()[i];
    EXPECT_EQ(band->Name(), bands[i].Name);
    EXPECT_EQ(band->ClassType(), bands[i].Class);
    EXPECT_DOUBLE_EQ(band->Top(), bands[i].Top);
    EXPECT_DOUBLE_EQ(band->Height(), 20);
  }
  auto* memo = As<TfrxMemoView>(simple->FindObject("Memo1"));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Parent()->Name(), "PageFooter1");
  // 210 mm of paper less two margins of 10 and the memo's own width of 20 leaves 170 mm, which
  // puts the memo flush with the right margin.
  EXPECT_DOUBLE_EQ(memo->Left(), (210 - 10 - 10 - 20) * kFrxPixelsPerMm);
  EXPECT_DOUBLE_EQ(memo->Width(), 2 * kFrxPixelsPerCm);
  EXPECT_DOUBLE_EQ(memo->Height(), 5 * kFrxPixelsPerMm);
  EXPECT_EQ(memo->HAlign(), haRight);
  EXPECT_EQ(memo->Text(), "[Page#]");
  // Other locations are nobody's.
  EXPECT_NE(ErrorText([] { FreeObject(CreateReportById("X=BuiltIn:///Other")); }), "<no error>");
}

TEST_F(DesignerFormTest, TheReportComesOnTabsAndTheSurfaceOnce) {
  TfrxReport* report = tDesignerFormHandler::CreateSimpleReport();
  designer_->SetReport(report);
  EXPECT_TRUE(designer_->Editing());
  // One tab for two pages: the data page gets none.
  ASSERT_EQ(designer_->Sections()->Tabs()->Count(), 1);
  EXPECT_EQ(designer_->Sections()->Tabs()->Get(0), "Page1");
  EXPECT_EQ(designer_->CurrentPage(), report->Pages(1));
  EXPECT_EQ(designer_->Objects().size(), 4u + 2u) << "three bands, the memo, report and page";
  // The page comes last in the list, after the components on it.
  EXPECT_EQ(designer_->Objects().back(), report->Pages(1));
  // A newly set report starts with its page selected, not with an empty selection.
  EXPECT_EQ(designer_->Selection(), tDesignObjects{report->Pages(1)});
  EXPECT_FALSE(report->EngineOptions()->DestroyForms());
  // The page width is 21 cm of A4 turned into pixels and rounded, and the margin below is 10 mm
  // done the same way.
  EXPECT_EQ(designer_->Workspace()->PageWidth(), std::lround(21 * kFrxPixelsPerCm));
  EXPECT_EQ(designer_->Workspace()->Margins().Left, std::lround(kFrxPixelsPerCm));
  // Preparing twice is refused while a report is being edited.
  EXPECT_EQ(ErrorText([&] { designer_->PrepareDesigner(); }), _SAlreadyEditing);
  // A report of nothing but data has no section to design.
  auto* dataOnly = new TfrxReport(nullptr);
  // The page attaches itself to the report passed as its owner, so the pointer isn't kept.
  new TfrxDataPage(dataOnly);
  EXPECT_EQ(ErrorText([&] { designer_->SetReport(dataOnly); }), _SNoSections);
}

// The subreport's editor shows the subreport's page, its tab chosen; a
// subreport without a page, or an editor without a designer, changes nothing.
TEST_F(DesignerFormTest, TheSubreportsEditShowsItsPage) {
  TfrxReport* report = tDesignerFormHandler::CreateSimpleReport();
  auto* inner = new TfrxReportPage(report);
  inner->SetName("Page2");
  // Both subreports stand on the title band. The first is given the inner page, the second is left
  // without one.
  auto* sub = new TfrxSubreport(report->Pages(1)->FindObject("ReportTitle1"));
  sub->SetName("Subreport1");
  sub->SetPage(inner);
  auto* empty = new TfrxSubreport(report->Pages(1)->FindObject("ReportTitle1"));
  empty->SetName("Subreport2");
  designer_->SetReport(report);
  ASSERT_EQ(designer_->Sections()->Tabs()->Count(), 2);
  // The tab of a subreport's page is titled by the subreport, not by the page's own name "Page2".
  EXPECT_EQ(designer_->Sections()->Tabs()->Get(1), "Subreport1");
  TPopupMenu menu(nullptr);
  // With no designer passed the editor still says it can edit, but Edit returns false and the
  // current page stays.
  auto alone = frxComponentEditors()->GetComponentEditor(sub, nullptr, &menu);
  EXPECT_TRUE(alone->HasEditor());
  EXPECT_FALSE(alone->Edit());
  EXPECT_EQ(designer_->CurrentPage(), report->Pages(1));
  auto editor = frxComponentEditors()->GetComponentEditor(sub, designer_, &menu);
  EXPECT_TRUE(editor->Edit());
  EXPECT_EQ(designer_->CurrentPage(), inner);
  EXPECT_EQ(designer_->Sections()->TabIndex(), 1);
  // The tab, the current page, the surface and the object list must all move to the inner page
  // together. The checks around this one cover each of them.
  EXPECT_EQ(designer_->Workspace()->Page(), inner);
  EXPECT_NE(std::find(designer_->Objects().begin(), designer_->Objects().end(), inner),
            designer_->Objects().end());
  // A subreport without a page returns false and leaves the inner page showing.
  EXPECT_FALSE(frxComponentEditors()->GetComponentEditor(empty, designer_, &menu)->Edit());
  EXPECT_EQ(designer_->CurrentPage(), inner);
}

TEST_F(DesignerFormTest, BandsByCommandWithTheirEnablingRules) {
  designer_->SetReport(tDesignerFormHandler::CreateEmptyReport());
  // The order matters: a new band becomes the selection, so Child is added right after MasterData
  // and belongs to it. The rules checked after the loop rely on that.
  const struct {
    const char* Suffix;
    TClass Class;
  } cases[] = {{"PageHeader", TfrxPageHeader::StaticClass()},
               {"ReportTitle", TfrxReportTitle::StaticClass()},
               {"PageFooter", TfrxPageFooter::StaticClass()},
               {"MasterData", TfrxMasterData::StaticClass()},
               {"Child", TfrxChild::StaticClass()},
               {"DetailData", TfrxDetailData::StaticClass()},
               {"SubDetailData1", TfrxSubdetailData::StaticClass()},
               {"SubDetailData2", TfrxDataBand4::StaticClass()},
               {"SubDetailData3", TfrxDataBand5::StaticClass()},
               {"SubDetailData4", TfrxDataBand6::StaticClass()}};
  for (const auto& c : cases) {
    std::string name = std::string("Action_AddBand_") + c.Suffix;
    designer_->Action(name)->Execute();
    // The new band must be the one thing selected, since the next command works from the
    // selection.
    ASSERT_EQ(designer_->Selection().size(), 1u) << name;
    EXPECT_EQ(designer_->Selection().front()->ClassType(), c.Class) << name;
  }
  // The page header and the report title are allowed once, and the loop has added both. Master
  // data may be added again.
  EXPECT_FALSE(Update("Action_AddBand_PageHeader")->Enabled());
  EXPECT_FALSE(Update("Action_AddBand_ReportTitle")->Enabled());
  EXPECT_TRUE(Update("Action_AddBand_ReportSummary")->Enabled());
  EXPECT_TRUE(Update("Action_AddBand_MasterData")->Enabled());
  // The child: only for one band that has none.
  EXPECT_TRUE(Update("Action_AddBand_Child")->Enabled()) << "the last band has no child";
  TfrxComponent* master = Page()->FindObject("MasterData1");
  // The selection is assigned directly, and the update that follows reads it afresh. This master
  // already has the child from the loop.
  designer_->Selection() = {master};
  EXPECT_FALSE(Update("Action_AddBand_Child")->Enabled());
  // Two selected bands disable the command too, since it wouldn't be clear which of them gets the
  // child.
  designer_->Selection() = {master, Page()->FindObject("PageHeader1")};
  EXPECT_FALSE(Update("Action_AddBand_Child")->Enabled());
  EXPECT_EQ(ErrorText([&] { designer_->Action("Action_AddBand_ReportSummary")->Execute(); }),
            "tDesignerFormHandler.AddBand: Не удалось создать полосу по команде "
            "\"Action_AddBand_ReportSummary\".");
  // The band is derived from the action's name, so an action of another category is refused by
  // name.
  EXPECT_EQ(ErrorText([&] { designer_->AddBand("Action_Report_Run"); }),
            "Действие Action_Report_Run не реализует добавление полосы отчета.");
}

TEST_F(DesignerFormTest, DatasetsAddedRestrictedGivenToABandAndDeleted) {
  designer_->SetReport(tDesignerFormHandler::CreateSimpleReport());
  TfrxReport* report = designer_->GetReport();
  // An empty name makes the stub return false, which is how a cancelled choice looks to the
  // designer.
  gChosenTable.clear();
  designer_->Action("Action_ReportDataSet_Add")->Execute();
  EXPECT_EQ(report->DataSets()->Count(), 0) << "a cancelled choice adds nothing";
  AddGuests();
  ASSERT_EQ(report->DataSets()->Count(), 1);
  auto* connector = As<TfrxDBDataset>(report->DataSets()->Items(0).DataSet);
  ASSERT_NE(connector, nullptr);
  // The connector carries the table's title, "Гости", and not the name GUESTS by which it was
  // chosen.
  EXPECT_EQ(connector->UserName(), "Гости");
  // Connectors live on the data page, index 0, and not on the page being designed.
  EXPECT_EQ(connector->Parent(), report->Pages(0));
  auto* guests = As<TMeridDB_Table>(connector->DataSet());
  ASSERT_NE(guests, nullptr);
  EXPECT_TRUE(guests->Active());
  EXPECT_EQ(designer_->Visualiser()->DataSets()->GetCount(), 1);
  // Finds the way back from the table to its connector, and a null table is an error rather than
  // an empty result.
  EXPECT_EQ(designer_->FindReportDataSet(guests), connector);
  EXPECT_EQ(ErrorText([&] { designer_->FindReportDataSet(nullptr); }), _SNoTable);
  gChosenTable = "TOWNS";
  designer_->Action("Action_ReportDataSet_Add")->Execute();
  ASSERT_EQ(report->DataSets()->Count(), 2);
  // Two connectors in one report must not share a component name.
  EXPECT_NE(report->DataSets()->Items(1).DataSet->Name(), connector->Name());

  // The restriction of the selected dataset, titled by its name in requests.
  tFieldViewer* viewer = designer_->Visualiser()->FieldViewer();
  tNodeAdapter* root = viewer->GetItem(0);
  // The restriction and delete commands act on the dataset selected in the tree, so a root node is
  // selected first.
  viewer->SetSelected(root);
  EXPECT_TRUE(Update("Action_ReportDataSet_EditRequest")->Enabled());
  EXPECT_TRUE(Update("Action_ReportDataSet_Delete")->Enabled());
  // Outlives the handler and receives a copy of what was asked, since the event's own data belongs
  // to the sender.
  TEvent_EditRequests asked;
  auto editor = ProcToEventHandler(&asked, [](void* out, TComEvent& e) {
    auto* d = static_cast<TEvent_EditRequests*>(e.Data);
    *static_cast<TEvent_EditRequests*>(out) = *d;
    // Set after the copy is taken, so it goes back to the sender and not into asked.
    d->Changed = true;
    e.Handled = true;
  });
  InstallAppEventHandler(kEvEditRequests, editor);
  designer_->Action("Action_ReportDataSet_EditRequest")->Execute();
  RemoveAppEventHandler(kEvEditRequests, editor);
  // The title is built from the text of the selected root, and the dataset asked about must be the
  // one behind that same root.
  EXPECT_EQ(asked.Name, "Ограничения на источник данных \"" + root->GetText() + "\"");
  EXPECT_EQ(asked.DataSet, designer_->Visualiser()->DataSetByRoot(root));

  // The master band's connector, through the dialog; "Пустой" takes it off.
  TfrxComponent* master = Page()->FindObject("MasterData1");
  // A page is not a data band, so the command is disabled, and calling the method directly raises
  // the error as well.
  designer_->Selection() = {Page()};
  EXPECT_FALSE(Update("Action_ReportDataSet_Select")->Enabled());
  EXPECT_EQ(ErrorText([&] { designer_->SelectDataSet(); }), _SNotDataBand);
  designer_->Selection() = {master};
  EXPECT_TRUE(Update("Action_ReportDataSet_Select")->Enabled());
  std::vector<std::string> shown;
  auto choose = [&](int row) {
    // row is captured by value because it is a parameter, gone by the time the script runs the
    // step. The shown list outlives the step and is shared by reference.
    return [&, row](TCustomForm* form) {
      auto* list = As<TListView>(FindComponentByName(form, "DataSetList", true));
      // Emptied for each window, so it holds the captions of the latest one alone.
      shown.clear();
      for (int i = 0; i < list->Items()->Count(); ++i)
        shown.push_back(list->Items()->Item(i)->Caption());
      list->SetSelected(list->Items()->Item(row));
      auto* action = As<TAction>(FindComponentByName(form, "Action_Select", true));
      // Updated after the row is selected, so that the action sees the selection before it is
      // executed.
      action->Update();
      action->Execute();
    };
  };
  {
    // Row 0 is "Пустой", so the datasets are shifted down by one: row 1 gives the band "Гости",
    // and row 0 in the second window takes it off again.
    ModalScript script({choose(1), choose(0)});
    designer_->Action("Action_ReportDataSet_Select")->Execute();
    EXPECT_EQ(As<TfrxDataBand>(master)->DataSet(), connector);
    EXPECT_EQ(shown, (std::vector<std::string>{"Пустой", "Гости", "Города"}));
    designer_->Action("Action_ReportDataSet_Select")->Execute();
    EXPECT_EQ(As<TfrxDataBand>(master)->DataSet(), nullptr);
    EXPECT_EQ(script.Done(), 2u);
  }

  // Deleting asks first; No keeps everything.
  gAnswer = kMbResultNo;
  designer_->Action("Action_ReportDataSet_Delete")->Execute();
  EXPECT_EQ(report->DataSets()->Count(), 2);
  gAnswer = kMbResultYes;
  // The root is fetched and selected again instead of trusting the pointer from before the refused
  // deletion.
  root = viewer->GetItem(0);
  viewer->SetSelected(root);
  // Copied now, because the node goes away together with its dataset.
  std::string deleted = root->GetText();
  designer_->Action("Action_ReportDataSet_Delete")->Execute();
  EXPECT_EQ(gQuestions.back(), _SDeleteDataSets);
  ASSERT_EQ(report->DataSets()->Count(), 1);
  // The dataset that is left must be the other one. A count of one alone wouldn't show which was
  // deleted.
  EXPECT_NE(report->DataSets()->Items(0).DataSet->UserName(), deleted);
  EXPECT_EQ(designer_->Visualiser()->DataSets()->GetCount(), 1);
}

TEST_F(DesignerFormTest, RunPreviewsACopyAndLeavesTheReportAlone) {
  designer_->SetReport(tDesignerFormHandler::CreateSimpleReport());
  AddGuests();
  // Taken after the dataset is added, so the comparison at the end covers the data page too.
  std::string before = ReportToXML(designer_->GetReport());
  // Starts at -1 so that a preview that never opened differs from one without pages.
  int pages = -1;
  // Queued ahead of the run, which blocks in the preview. Closing whatever dialog comes up keeps
  // the test from hanging, and the page count is read just from a preview form.
  Answer<QDialog>([&](QDialog* dialog) {
    if (auto* preview = dynamic_cast<TfrxPreviewForm*>(dialog))
      pages = preview->Preview()->PageCount();
    dialog->reject();
  });
  designer_->Action("Action_Report_Run")->Execute();
  EXPECT_EQ(pages, 1) << "the preview showed the prepared copy";
  // The whole report is compared as text, so anything the run left behind in it would show up.
  EXPECT_EQ(ReportToXML(designer_->GetReport()), before);
}

TEST_F(DesignerFormTest, DroppedFieldsAndListItemsBecomeCells) {
  designer_->SetReport(tDesignerFormHandler::CreateSimpleReport());
  AddGuests();
  TfrxReport* report = designer_->GetReport();
  tReportDesigner* surface = designer_->Workspace();
  tFieldViewer* viewer = designer_->Visualiser()->FieldViewer();
  tNodeAdapter* root = viewer->GetItem(0);
  // Opened before its children are searched for the field's node.
  root->Expand();
  tNodeAdapter* surname = Child(root, "SURNAME");
  ASSERT_NE(surname, nullptr);
  // A table node is not dropped; a field node is.
  viewer->SetSelected(root);
  TfrxComponent* master = Page()->FindObject("MasterData1");
  // A point 40 pixels in and 2 below the master band's top edge, converted to the surface's
  // coordinates, so that the drop lands in that band.
  QPointF at = surface->ToScreen(40, master->Top() + 2);
  // The source is the tree in both cases, and the selected node decides whether the drag is
  // accepted.
  EXPECT_FALSE(surface->DragOver(viewer->TreeView(), int(at.x()), int(at.y()), dsDragMove));
  viewer->SetSelected(surname);
  EXPECT_TRUE(surface->DragOver(viewer->TreeView(), int(at.x()), int(at.y()), dsDragMove));
  surface->DragDrop(viewer->TreeView(), int(at.x()), int(at.y()));
  ASSERT_EQ(designer_->Selection().size(), 1u);
  auto* cell = As<TfrxMemoView>(designer_->Selection().front());
  ASSERT_NE(cell, nullptr);
  // The cell is bound by field name and connector. It takes no expressions, so its contents come
  // from the field alone.
  EXPECT_EQ(cell->DataField(), "SURNAME");
  EXPECT_EQ(cell->DataSet(), report->DataSets()->Items(0).DataSet);
  EXPECT_EQ(cell->Parent(), master);
  EXPECT_FALSE(cell->AllowExpressions());
  EXPECT_TRUE(cell->AutoWidth());
  EXPECT_EQ(cell->Frame()->Typ(), 0);
  // The starting width of a field's cell, checked with automatic width already on.
  EXPECT_DOUBLE_EQ(cell->Width(), 96);
  EXPECT_EQ(gCellEdits, 1) << "the cell editor opens on the new cell";
  // Lists the cells bound to data. The test comes back to it at the end, when deleting the cell
  // must leave it empty although the text cell is still there.
  EXPECT_EQ(designer_->CreateDataCells(), std::vector<TfrxMemoView*>{cell});
  auto* connector = As<TfrxDBDataset>(report->DataSets()->Items(0).DataSet);
  // Dropping a field also makes it visible in the merges of its dataset.
  EXPECT_TRUE(designer_->Visualiser()->IsVisible(connector->DataSet()->FieldByName("SURNAME")));

  // From the list: "Текст" makes a text cell, "Формула" is refused.
  auto* list = As<TListView>(FindComponentByName(designer_->Form(), "AdditionalViews", true));
  ASSERT_EQ(list->Items()->Count(), 2);
  list->SetSelected(list->Items()->Item(0));
  EXPECT_TRUE(surface->DragOver(list, int(at.x()), int(at.y()) + 30, dsDragMove));
  // The same handler serves the list, and the new cell takes the caption of the dragged item as
  // its text.
  surface->DragDrop(list, int(at.x()), int(at.y()) + 30);
  auto* text = As<TfrxMemoView>(designer_->Selection().front());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text(), "Текст");
  list->SetSelected(list->Items()->Item(1));
  EXPECT_EQ(ErrorText([&] { surface->DragDrop(list, 10, 10); }), _SNoFormula);
  // Deleting the field's cell gives the dataset its unused merges back.
  designer_->Selection() = {cell};
  // Deletes the selection, which is just the field's cell.
  surface->DeleteObjects();
  EXPECT_TRUE(designer_->CreateDataCells().empty());
}

TEST_F(DesignerFormTest, PopupMenusFollowTheSelection) {
  designer_->SetReport(tDesignerFormHandler::CreateSimpleReport());
  TForm* form = designer_->Form();
  auto menu = [&](const char* name) {
    return As<TPopupMenu>(FindComponentByName(form, name, true));
  };
  // It frees itself with the surface.
  auto& manager = *new tDesignPopupMenuManager(designer_->Workspace(), form);
  TfrxComponent* master = Page()->FindObject("MasterData1");
  TfrxComponent* title = Page()->FindObject("ReportTitle1");
  TfrxComponent* memo = Page()->FindObject("Memo1");
  // A line is a component without a menu of its own, used alone and in a mixed selection.
  auto* line = new TfrxLineView(master);
  // A data band has its own menu and other bands share one. Several cells keep the cell menu, but
  // a cell together with a line, or nothing at all, gives no menu.
  const struct {
    tDesignObjects Selection;
    TPopupMenu* Menu;
  } cases[] = {{{master}, menu("ReportDataBand_PopupMenu")},
               {{title}, menu("ReportBand_PopupMenu")},
               {{memo}, menu("ReportCell_PopupMenu")},
               {{memo, memo}, menu("ReportCell_PopupMenu")},
               {{memo, line}, nullptr},
               {{line}, nullptr},
               {{}, nullptr}};
  for (const auto& c : cases) EXPECT_EQ(manager.MenuFor(c.Selection), c.Menu);
  // On the surface: the menu of the selection, else an empty one.
  designer_->Selection() = {master};
  // Assigning the selection tells nobody, so the surface is told by hand and then picks the menu.
  designer_->Workspace()->ChangeCellSelect();
  EXPECT_EQ(designer_->Workspace()->PopupMenu(), menu("ReportDataBand_PopupMenu"));
  designer_->Selection() = {line};
  designer_->Workspace()->ChangeCellSelect();
  // MenuFor gives null for a line, but the surface still gets a menu object, just an empty one.
  EXPECT_NE(designer_->Workspace()->PopupMenu(), nullptr);
}

TEST_F(DesignerFormTest, TheProgramsDesignerEditsTheCallersReportAndGoesWithItsWindow) {
  // Puts the designer in place for DesignReport and is taken back right after the call, so other
  // tests aren't affected.
  SetupReportDesigner(true);
  Owned<TfrxReport> report(tDesignerFormHandler::CreateSimpleReport());
  TCustomForm* shown = nullptr;
  ModalScript script({[&](TCustomForm* form) {
    // Keeps the form for the checks after the call, then closes it with mrOk, since DesignReport
    // blocks until the window is done.
    shown = form;
    form->SetModalResult(mrOk);
  }});
  EXPECT_TRUE(DesignReport(report.get(), db_.Connection()));
  SetupReportDesigner(false);
  // The window is hidden, not freed, when DesignReport returns, so its pointer can still be used.
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Caption(), "Дизайнер отчета");
  // Reading the report again shows that the designer didn't take ownership of it. The test's Owned
  // frees it.
  EXPECT_EQ(report->FindObject("Memo1")->Name(), "Memo1") << "the caller's report lives on";
  // Freeing the hidden window frees its designer (no handler stays behind).
  size_t before = AppHandlerCounts()[std::string(kEvCreateReportById)];
  FreeObject(shown);
  // A difference of one is compared, not zero, because handlers of others may still be installed.
  EXPECT_EQ(AppHandlerCounts()[std::string(kEvCreateReportById)], before - 1);
}

TEST_F(DesignerFormTest, TheRulersFollowTheScrolledPageAndTheCursor) {
  designer_->SetReport(tDesignerFormHandler::CreateSimpleReport());
  // With false the call returns while the window is shown, so the test can work on it and hides it
  // at the end.
  designer_->DoShow(false);
  tDesignRuler* horz = designer_->HorzRuler();
  tDesignRuler* vert = designer_->VertRuler();
  ASSERT_NE(horz, nullptr);
  EXPECT_EQ(horz->Height(), tDesignRuler::kThickness);
  EXPECT_EQ(vert->Width(), tDesignRuler::kThickness);
  EXPECT_TRUE(vert->Vertical());
  // The rulers' zero stands exactly over the page's printable corner, also
  // when the page is scrolled down by 100 pixels.
  tReportDesigner* surface = designer_->Workspace();
  // The expected zero is the printable corner taken to global coordinates, less the ruler's own
  // corner, which gives a position within the ruler.
  auto zeroIn = [&](tDesignRuler* ruler) {
    QPoint zero = surface->ToScreen(0, 0).toPoint();
    return surface->Widget()->mapToGlobal(zero) - ruler->Widget()->mapToGlobal(QPoint(0, 0));
  };
  EXPECT_EQ(horz->PixelOf(0), zeroIn(horz).x());
  EXPECT_EQ(vert->PixelOf(0), zeroIn(vert).y());
  EXPECT_EQ(horz->Start(), 0);
  EXPECT_EQ(vert->Start(), 0);
  auto* box = As<TControl>(FindComponentByName(designer_->Form(), "ScrollBox", true));
  auto* area = qobject_cast<QAbstractScrollArea*>(box->Widget());
  ASSERT_NE(area, nullptr);
  area->verticalScrollBar()->setValue(100);
  // Qt limits a scroll bar to its range, so a page shorter than the window would leave this below
  // 100 and make the next checks meaningless.
  ASSERT_EQ(area->verticalScrollBar()->value(), 100) << "the page is taller than the window";
  // The vertical ruler's start follows the scrolled pixels, and its zero must move with the page.
  // The horizontal one stays where it was.
  EXPECT_EQ(vert->Start(), 100);
  EXPECT_EQ(vert->PixelOf(0), zeroIn(vert).y());
  EXPECT_EQ(horz->PixelOf(0), zeroIn(horz).x());
  // The cursor, in pixels from the printable corner, marks centimetres.
  tEvent_DesignerPoint point{189, 378};
  SendEvent(surface, kEvDesignerCursorPos, &point);
  // 189 pixels at about 37.8 to the centimetre make 5, and 378 make 10.
  EXPECT_NEAR(horz->Position(), 5, 0.01);
  EXPECT_NEAR(vert->Position(), 10, 0.01);
  designer_->Form()->Hide();
}

TEST_F(DesignerFormTest, TheWindowWithTheSimpleReportAndADataset) {
  designer_->SetReport(tDesignerFormHandler::CreateSimpleReport());
  AddGuests();
  TfrxComponent* master = Page()->FindObject("MasterData1");
  // The cells are put straight into the report, past the designer's own commands.
  auto* cell = CreateMemoView(master);
  cell->SetDataSet(designer_->GetReport()->DataSets()->Items(0).DataSet);
  cell->SetDataField("SURNAME");
  cell->SetWidth(150);
  cell->SetHeight(18);
  auto* head = CreateMemoView(Page()->FindObject("ReportTitle1"));
  head->SetText("Список гостей");
  head->SetWidth(300);
  head->SetHeight(18);
  head->Frame()->SetTyp(ftBottom);
  // Needed because the designer didn't make these cells: its object list is read again before one
  // of them is selected.
  designer_->ReloadObjects();
  designer_->Selection() = {cell};
  designer_->Workspace()->ChangeCellSelect();
  designer_->DoShow(false);
  WindowShot(designer_->Form(), "report_designer_window.png");
  designer_->Form()->Hide();
}

// Looks a part up without insisting on it, so a missing tool bar fails the assertion under its own
// name.
template <class T>
T* FormPart(TComponent* root, const std::string& name) {
  return As<T>(TryFindComponentByName(root, name, true));
}

// Every item of the four tool bars shows the picture named like it and
// keeps a hint; the root nodes of the merges tree show a dataset, or a
// locked one for an ancestor's dataset.
TEST_F(DesignerFormTest, ToolBarItemsAndDatasetNodesHavePictures) {
  designer_->SetReport(tDesignerFormHandler::CreateSimpleReport());
  int items = 0;
  // A std::function held by name, because the lambda calls itself for the items nested in a menu.
  std::function<void(TMenuItem*)> check = [&](TMenuItem* item) {
    for (int i = 0; i < item->Count(); ++i) {
      TMenuItem* child = item->Items(i);
      SCOPED_TRACE(child->Name());
      ++items;
      EXPECT_FALSE(child->QtAction()->icon().isNull());
      EXPECT_FALSE(child->QtAction()->icon().pixmap(16, 16).toImage().isNull());
      EXPECT_FALSE(child->Hint().empty());
      // Hints are kept in code page 1251 and Qt's tool tip is Unicode, so the hint is converted
      // before the two are compared.
      EXPECT_EQ(child->QtAction()->toolTip().toStdString(), os::Cp1251ToUtf8(child->Hint()));
      check(child);
    }
  };
  for (const char* name :
       {"Toolbar_Standard", "Toolbar_TextFormat", "Toolbar_Align", "Toolbar_Border"}) {
    auto* bar = FormPart<TTBXToolbar>(designer_->Form(), name);
    ASSERT_NE(bar, nullptr) << name;
    check(bar->GetItems());
  }
  // 41 in all, nested items included. An item added to or taken from a bar must be counted here
  // too.
  EXPECT_EQ(items, 4 + 18 + 12 + 7);
  EXPECT_EQ(FormPart<TTBXItem>(designer_->Form(), "im_Align_Left")->Hint(), "По левому краю");
  EXPECT_EQ(FormPart<TTBXItem>(designer_->Form(), "im_Report_Create")->Hint(), "Создать отчет");

  AddGuests();
  gChosenTable = "TOWNS";
  designer_->Action("Action_ReportDataSet_Add")->Execute();
  auto* images = As<TSImageList>(designer_->Visualiser()->Images());
  ASSERT_NE(images, nullptr);
  // Picture positions are looked up by resource name, so a change in the order of the list doesn't
  // break the test. A missing name would give a negative index and stop at the assertions below.
  const int dataSet = images->ResourceIds()->IndexOf("im_DataSet");
  const int locked = images->ResourceIds()->IndexOf("im_DataSetLock");
  ASSERT_GE(dataSet, 0);
  ASSERT_GE(locked, 0);
  tFieldViewer* viewer = designer_->Visualiser()->FieldViewer();
  // The second root is the dataset added second, TOWNS.
  tNodeAdapter* towns = viewer->GetItem(0)->GetNextSibling();
  ASSERT_NE(towns, nullptr);
  // Marks the dataset as coming from an ancestor report, which is what the locked picture stands
  // for.
  designer_->Visualiser()->DataSetByRoot(towns)->set_Attr(kAttrAncestorDataSet, Variant(true));
  viewer->GetItem(0)->Expand();
  // Changing the attribute doesn't redraw the tree here, so the pictures are worked out again
  // explicitly.
  designer_->Visualiser()->RefreshImages(nullptr);
  EXPECT_EQ(viewer->GetItem(0)->GetImageIndex(), dataSet);
  EXPECT_EQ(viewer->GetItem(0)->GetSelectedIndex(), dataSet);
  EXPECT_EQ(towns->GetImageIndex(), locked);
  EXPECT_EQ(towns->GetSelectedIndex(), locked);
  // A field below the first root, available because that root was expanded above.
  tNodeAdapter* field = viewer->GetItem(0)->GetFirstChild();
  ASSERT_NE(field, nullptr);
  EXPECT_NE(field->GetImageIndex(), dataSet) << "other nodes keep the merges pictures";
  EXPECT_GE(field->GetImageIndex(), 0);

  designer_->DoShow(false);
  QWidget* dock = FormPart<TControl>(designer_->Form(), "ToolBarDock")->Widget();
  // Just the dock and the tree are drawn, not the whole window, so their small pictures can be
  // looked at closely.
  WindowShot(dock, "designer_tool_bar.png");
  WindowShot(FormPart<TControl>(designer_->Form(), "FieldViewerTree")->Widget(),
             "designer_dataset_nodes.png");
  designer_->Form()->Hide();
}

}  // namespace
