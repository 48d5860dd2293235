/*
 * Runs the report designer window: the handler loads its form from a resource, adds the inspector,
 * merges tree, rulers and drawing surface, and answers their events. A report enters through
 * SetReport, whose PrepareDesigner rebuilds the tabs, the object list and the tree's data sets.
 * The surface works directly on objects_ and selection_, while the inspector gets a copy in
 * inspected_. Report commands reach shared execute and update handlers, which tell them apart by
 * component name. Handler and form are destroyed together, whichever goes first. Two smaller
 * classes choose the surface's pop-up menu and a band's connector.
 */
#include "dbui/forms/designer/designer_form.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/bus/bus.h"
#include "core/refs/safe_ref.h"
#include "core/sys/message_box.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/forms/designer/design_dialogs.h"
#include "dbui/forms/designer/design_ruler.h"
#include "dbui/forms/designer/format_actions.h"
#include "dbui/forms/designer/layout_editor.h"
#include "dbui/forms/designer/merges_datasets.h"
#include "dbui/forms/designer/merges_visualiser.h"
#include "dbui/forms/designer/page_setting_dialog.h"
#include "dbui/forms/designer/properties_frame.h"
#include "dbui/forms/designer/report_clipboard.h"
#include "dbui/forms/tarqks_forms_module.h"
#include "dbui/reportsupp/design_report.h"
#include "dbui/reportsupp/report_datasets.h"
#include "dbui/reportsupp/report_file.h"
#include "dbui/reportsupp/report_id.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/lists.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/reportpack/frx_engine.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/tb_items.h"
#include "platform/widgets/views.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/browser_services.h"
#include "uiframework/forms/pictures/image_list.h"
#include "uiframework/forms/requests/field_viewer.h"
#include "uiframework/forms/shell/standard_menus.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"
#include "uiframework/requests/dataset_limits.h"
#include "uiframework/requests/request_helpers.h"

namespace {

// Callers use the result without a null check, so each name passed in must belong to a component
// of class T in the form resource.
template <class T>
T* Part(TComponent* Root, const std::string& Name) {
  auto* found = As<T>(TryFindComponentByName(Root, Name, true));
  if (found == nullptr) (void)FindComponentByName(Root, Name, true);  // its own error
  return found;
}

// Millimetres to whole surface pixels, by way of centimetres: a sheet 210 mm wide becomes 21 *
// kFrxPixelsPerCm, rounded to the nearest pixel.
int32_t Pixels(double Mm) { return int32_t(std::lround(Mm / 10 * kFrxPixelsPerCm)); }

const char kAddBandPrefix[] = "Action_AddBand_";

// Pairs the tail of an action's name with a band class: "Action_AddBand_MasterData" without its
// prefix leaves "MasterData", which picks TfrxMasterData. An action renamed in the form needs its
// suffix changed here as well.
struct TBandKind {
  const char* Suffix;
  TClass Class;
};
// The bands that AddBand can create. The table is a local static, so the class references are
// fetched at the first call and not while globals are initialised. The digits of suffix and class
// differ: SubDetailData2 gives TfrxDataBand4.
const std::vector<TBandKind>& BandKinds() {
  static const std::vector<TBandKind> kinds{{"PageHeader", TfrxPageHeader::StaticClass()},
                                            {"ReportTitle", TfrxReportTitle::StaticClass()},
                                            {"PageFooter", TfrxPageFooter::StaticClass()},
                                            {"MasterData", TfrxMasterData::StaticClass()},
                                            {"DetailData", TfrxDetailData::StaticClass()},
                                            {"SubDetailData1", TfrxSubdetailData::StaticClass()},
                                            {"SubDetailData2", TfrxDataBand4::StaticClass()},
                                            {"SubDetailData3", TfrxDataBand5::StaticClass()},
                                            {"SubDetailData4", TfrxDataBand6::StaticClass()},
                                            {"Child", TfrxChild::StaticClass()}};
  return kinds;
}

// Bands a page holds at most once, by the suffix of their command.
const std::vector<TBandKind>& SingleBands() {
  static const std::vector<TBandKind> kinds{{"ReportTitle", TfrxReportTitle::StaticClass()},
                                            {"ReportSummary", TfrxReportSummary::StaticClass()},
                                            {"ColumnHeader", TfrxColumnHeader::StaticClass()},
                                            {"ColumnFooter", TfrxColumnFooter::StaticClass()},
                                            {"PageHeader", TfrxPageHeader::StaticClass()},
                                            {"PageFooter", TfrxPageFooter::StaticClass()}};
  return kinds;
}

// A table node without a parent stands for a whole data set. Null answers false, so callers may
// pass a selection that isn't there.
bool IsRootNode(tNodeAdapter* Node) {
  return Node != nullptr && Node->GetParent() == nullptr && Node->GetIsTableNode();
}

// The selected nodes of the tree: all selected ones with multiple
// selection, else the current one.
std::vector<tNodeAdapter*> SelectedNodes(tFieldViewer* Viewer) {
  std::vector<tNodeAdapter*> nodes;
  if (Viewer->MultiSelect()) {
    for (int i = 0; i < Viewer->GetSelectedCount(); ++i)
      nodes.push_back(Viewer->GetSelectedItems(i));
  } else if (tNodeAdapter* node = Viewer->GetSelected()) {
    nodes.push_back(node);
  }
  return nodes;
}

// Answers kEvCreateViewByListItem for the text item, returning the new view through the event's
// View field. When the event comes from a drop on the surface, hnd_Workspace_DragDrop then
// replaces the position and size set here.
void CreateTextView(void*, TComEvent& Event) {
  auto* d = static_cast<tEvent_CreateViewByListItem*>(Event.Data);
  if (d->Owner == nullptr) throw Exception(_SNoViewOwner);
  TfrxMemoView* memo = CreateMemoView(d->Owner);
  memo->SetText("Текст");
  memo->SetLeft(1);
  memo->SetTop(1);
  memo->SetWidth(100);
  // A font's height may be negative, hence the abs: -13 gives -19.5, which rounds to -20 and
  // leaves a height of 20.
  memo->SetHeight(std::abs(std::lround(1.5 * memo->Font()->Height())));
  d->View = memo;
  Event.Handled = true;
}

// The exception leaves hnd_Workspace_DragDrop before anything is added to objects_, so dropping
// this item changes nothing in the report.
void CreateFormulaView(void*, TComEvent&) { throw Exception(_SNoFormula); }

}  // namespace

// Makes a cell without frame lines. With expressions off, square brackets in its text are printed
// as they stand; CreateSimpleReport builds its page number cell directly because there "[Page#]"
// has to be evaluated.
TfrxMemoView* CreateMemoView(TComponent* Owner) {
  auto* memo = new TfrxMemoView(Owner);
  memo->CreateUniqueName();
  memo->Frame()->SetTyp(0);
  memo->SetAllowExpressions(false);
  return memo;
}

// --- construction ---------------------------------------------------------------

tDesignerFormHandler::tDesignerFormHandler(TMeridDB_Connection* Connection)
    : connection_(Connection) {
  // Starts empty but owning. SetReport makes the designer the owner of what it is given, and Edit
  // takes that ownership back for a caller's report.
  reportRef_ = new TSafeRef(nullptr, true);
  form_ = new TForm(nullptr);
  try {
    LoadComponentFromResource(form_, TarqksFormsModule(), kDesignerFormId);
    // Several designers may be open: the application's windows keep no
    // name, which its owner would need once.
    form_->SetName("");
    Application()->InsertComponent(form_);
    actions_ = Part<TActionList>(form_, "ActionList");
    sections_ = Part<TTabControl>(form_, "DesigningSections");
    additionalViews_ = Part<TListView>(form_, "AdditionalViews");
    colorDialog_ = Part<TColorDialog>(form_, "ColorDialog");
    fontDialog_ = Part<TFontDialog>(form_, "FontDialog");
    // The inspector: a change of a property repaints the surface.
    inspector_ = new tfrObjInspectorFrame(form_);
    inspector_->SetName("ObjectInspector");
    inspector_->SetParent(Part<TWinControl>(form_, "ObjInspectorPanel"));
    inspector_->SetAlign(alClient);
    inspector_->Designer = this;
    inspector_->OnModify = TNotifyEvent::Bind<&tDesignerFormHandler::InspectorModified>(this);
    inspector_->OnSelectionChanged =
        TNotifyEvent::Bind<&tDesignerFormHandler::InspectorSelectionChanged>(this);
    // The merges tree over the field tree, showing the root.
    auto* viewer = Part<tFieldViewer>(form_, "FieldViewerFrame");
    viewer->SetShowRoot(true);
    visualiser_ = new tMergesTreeVisualiser(form_);
    visualiser_->SetName("MergesTreeVisualiser");
    visualiser_->SetFieldViewer(viewer);
    InstallEventHandler(visualiser_, kEvMergesTreeFieldsUsed,
                        TComEventHandler::Bind<&tDesignerFormHandler::hnd_FieldsUsed>(this));
    InstallEventHandler(visualiser_, kEvMergesTreeFieldShown,
                        TComEventHandler::Bind<&tDesignerFormHandler::hnd_FieldShown>(this));
    InstallEventHandler(visualiser_, kEvMergesTreeGetImage,
                        TComEventHandler::Bind<&tDesignerFormHandler::hnd_NodeImage>(this));
    visualiser_->SetImages(Part<TSImageList>(form_, "ImageList"));
    InstallEventHandler(viewer, kEvFieldViewerNodeEdited,
                        TComEventHandler::Bind<&tDesignerFormHandler::hnd_NodeEdited>(this));
    sections_->SetOnChange(
        TNotifyEvent::Bind<&tDesignerFormHandler::OnDesigningSectionsChange>(this));
    FillAdditionalViews();
    GiveToolbarImages();
    // The rulers along the top and the left, the surface in its scroll box
    // in the rest of the tabs.
    horzRuler_ = new tDesignRuler(form_);
    horzRuler_->SetName("HorzRuler");
    horzRuler_->SetParent(sections_);
    horzRuler_->SetAlign(alTop);
    vertRuler_ = new tDesignRuler(form_);
    vertRuler_->SetName("VertRuler");
    vertRuler_->SetVertical(true);
    vertRuler_->SetParent(sections_);
    vertRuler_->SetWidth(tDesignRuler::kThickness);
    vertRuler_->SetAlign(alLeft);
    scrollBox_ = new TScrollBox(form_);
    scrollBox_->SetName("ScrollBox");
    scrollBox_->SetParent(sections_);
    scrollBox_->SetAlign(alClient);
    workspace_ = new tReportDesigner(form_);
    workspace_->SetName("Workspace");
    workspace_->SetParent(scrollBox_);
    // The surface receives the addresses of both vectors, not copies. The handler therefore
    // changes their contents in place, and must repaint the surface itself after a change that the
    // surface did not make.
    workspace_->SetObjects(&objects_);
    workspace_->SetSelectedObjects(&selection_);
    workspace_->SetShowBandCaptions(true);
    // With tracking on, valueChanged fires while the thumb is still being dragged, so the rulers
    // move along with the surface instead of jumping when the button is released.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(scrollBox_->Widget())) {
      for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
        bar->setTracking(true);
        scrollBox_->Connect(bar, &QScrollBar::valueChanged, [this] { workspace_->Scrolled(); });
      }
    }
    // No member keeps the manager: it hooks itself to the workspace's events and frees itself when
    // the workspace is destroyed.
    new tDesignPopupMenuManager(workspace_, form_);
    clipboard_ = new tReportClipboard(this);
    // Comes after the inspector, workspace and clipboard have been made, because it hands this
    // handler to tFormatActions.
    InitActionList();
    new tDesignObjectsLayoutEditor(actions_, &selection_);
    clipboard_->BindActions(actions_);
    InstallEventHandler(form_, kEvDestroying,
                        TComEventHandler::Bind<&tDesignerFormHandler::hnd_Form_Destroying>(this));
    InstallEventHandler(
        workspace_, kEvControlDragOver,
        TComEventHandler::Bind<&tDesignerFormHandler::hnd_Workspace_DragOver>(this));
    InstallEventHandler(
        workspace_, kEvControlDragDrop,
        TComEventHandler::Bind<&tDesignerFormHandler::hnd_Workspace_DragDrop>(this));
    InstallEventHandler(
        workspace_, kEvDesignerSelectionChanged,
        TComEventHandler::Bind<&tDesignerFormHandler::hnd_Workspace_SelectionChanged>(this));
    InstallEventHandler(
        workspace_, kEvDesignerCursorPos,
        TComEventHandler::Bind<&tDesignerFormHandler::hnd_Workspace_CursorPos>(this));
    InstallEventHandler(
        workspace_, kEvDesignerScrolled,
        TComEventHandler::Bind<&tDesignerFormHandler::hnd_Workspace_Scrolled>(this));
    InstallEventHandler(
        workspace_, kEvDesignerObjectsDeleted,
        TComEventHandler::Bind<&tDesignerFormHandler::hnd_Workspace_ObjectsDeleted>(this));
    // Registered last, so a failure in any step above leaves no application-wide handler bound to
    // an object that was never finished.
    InstallAppEventHandler(
        kEvCreateReportById,
        TComEventHandler::Bind<&tDesignerFormHandler::hnd_CreateReportById>(this));
  } catch (...) {
    // The destructor does not run when a constructor throws, so what was built so far has to be
    // freed here. Freeing the form also takes the controls that it owns.
    FreeObject(formatActions_);
    FreeObject(clipboard_);
    FreeObject(form_);
    FreeObject(reportRef_);
    throw;
  }
}

tDesignerFormHandler::~tDesignerFormHandler() {
  // The application's handler list outlives this object, so the binding goes first; otherwise a
  // later request for a built-in report would call into freed memory.
  RemoveAppEventHandler(kEvCreateReportById,
                        TComEventHandler::Bind<&tDesignerFormHandler::hnd_CreateReportById>(this));
  FreeObject(formatActions_);
  FreeObject(clipboard_);
  // Raising the flag before freeing the form makes the form's own kEvDestroying return at once
  // from hnd_Form_Destroying, instead of deleting this handler a second time.
  if (!formDestroyed_) {
    formDestroyed_ = true;
    FreeObject(form_);
  }
  FreeObject(reportRef_);
}

// The other direction of the same teardown: when the form goes first, it takes the handler with
// it. The flag set here tells the destructor to leave the form alone, since its destruction is
// already under way.
void tDesignerFormHandler::hnd_Form_Destroying(TComEvent&) {
  if (formDestroyed_) return;
  formDestroyed_ = true;
  FreeObject(this);
}

// Report commands are recognised by their category in the form resource, so an action put into
// "Action_Report_Edit" gets both handlers without a change here. It still needs its own branch in
// the execute handler, which raises on unknown names.
void tDesignerFormHandler::InitActionList() {
  for (int i = 0; i < actions_->ActionCount(); ++i) {
    TContainedAction* action = actions_->Actions(i);
    if (action->Category() == "Action_Report_Edit") {
      InstallEventHandler(
          action, kEvActionExecute,
          TComEventHandler::Bind<&tDesignerFormHandler::hnd_Action_Execute_ReportEdit>(this));
      InstallEventHandler(
          action, kEvActionUpdate,
          TComEventHandler::Bind<&tDesignerFormHandler::hnd_Action_Update_ReportEdit>(this));
    } else if (action->Name() == "Action_Undocument") {
      InstallEventHandler(
          action, kEvActionExecute,
          TComEventHandler::Bind<&tDesignerFormHandler::hnd_Action_Execute_FastReportHelper>(this));
    }
  }
  formatActions_ = new tFormatActions(this);
}

// Each list item carries its own creation procedure as an event handler. A drop sends the event to
// the selected item, so another kind of view needs one more entry here and no change to the drop
// code.
void tDesignerFormHandler::FillAdditionalViews() {
  struct {
    const char* Caption;
    TEventProc Create;
  } items[] = {{"Текст", CreateTextView}, {"Формула", CreateFormulaView}};
  for (const auto& entry : items) {
    TListItem* item = additionalViews_->Items()->Add();
    item->SetCaption(entry.Caption);
    InstallEventHandler(item, kEvCreateViewByListItem, ProcToEventHandler(entry.Create));
  }
}

void tDesignerFormHandler::GiveToolbarImages() {
  // Each item's picture is the one named like the item; its caption stays
  // as its hint where the action has none.
  std::function<void(TMenuItem*, TSImageList*)> give = [&](TMenuItem* item, TSImageList* images) {
    for (int i = 0; i < item->Count(); ++i) {
      TMenuItem* child = item->Items(i);
      // An item whose name has no picture, or whose toolbar has no image list, gets -1 and so
      // shows no image.
      child->SetImageIndex(images != nullptr ? images->ResourceIds()->IndexOf(child->Name()) : -1);
      // The hint goes to the action where there is one, so that other controls tied to the same
      // action can show it too. A hint that is already set is kept.
      if (auto* action = As<TCustomAction>(child->Action())) {
        if (action->Hint().empty()) action->SetHint(action->Caption());
      } else if (child->Hint().empty()) {
        child->SetHint(child->Caption());
      }
      child->QtAction()->setToolTip(ToQString(child->Hint()));
      // Descends into submenus; a leaf has a Count of 0, which ends the recursion.
      give(child, images);
    }
  };
  for (const char* name :
       {"Toolbar_Standard", "Toolbar_TextFormat", "Toolbar_Align", "Toolbar_Border"}) {
    auto* bar = Part<TTBXToolbar>(form_, name);
    give(bar->GetItems(), As<TSImageList>(bar->Images()));
  }
}

TAction* tDesignerFormHandler::Action(const std::string& Name) const {
  return Part<TAction>(form_, Name);
}

// --- showing -------------------------------------------------------------------------

void tDesignerFormHandler::Edit(TfrxReport* Report) {
  // SetReport frees the report it replaces if the designer owns it. Giving up ownership beforehand
  // keeps a report held from an earlier call alive.
  reportRef_->SetOwned(false);
  SetReport(Report);
  // SetReport made the designer the owner; the caller keeps this one.
  reportRef_->SetOwned(false);
  DoShow(true);
}

// Giving up in the dialog leaves the report reference as it was. In a new designer that means
// empty, so DoShow raises _SNoReportToEdit instead of showing a window with nothing in it, and
// DesignReport frees the designer.
void tDesignerFormHandler::Edit(bool Create) {
  if (Create)
    CreateReport();
  else
    OpenReport();
  DoShow(false);
}

void tDesignerFormHandler::DoShow(bool Modal) {
  CheckReport();
  if (Modal)
    form_->ShowModal();
  else
    form_->Show();
}

// Raises when the reference is empty, so callers need no null check. The message includes the name
// that SetReport remembered, because the object itself can no longer be asked for it.
TfrxReport* tDesignerFormHandler::GetReport() const {
  if (!reportRef_->Assigned())
    throw Exception(reportName_.empty()
                        ? std::string("Попытка использования неопределённого объекта.")
                        : "Попытка использования неопределённого объекта (" + reportName_ + ").");
  return static_cast<TfrxReport*>(reportRef_->get_Instance());
}

void tDesignerFormHandler::CheckReport() const {
  if (!reportRef_->Assigned()) throw EDesignerFormHandler(_SNoReportToEdit);
}

// Swaps the edited report: lets go of the old one, takes ownership of the new one and rebuilds the
// window around it.
void tDesignerFormHandler::SetReport(TfrxReport* Report) {
  TComponent* owner = nullptr;
  if (reportRef_->Assigned()) {
    TfrxReport* old = GetReport();
    // Remembered before the old report may be freed, so that the new one can take its place under
    // the same owner further down.
    owner = old->Owner();
    // These lists and the surface hold plain pointers into the old report, so they are emptied
    // before it is freed; a repaint in between would otherwise follow dangling pointers.
    objects_.clear();
    selection_.clear();
    currentPage_ = nullptr;
    workspace_->SetPage(nullptr);
    if (reportRef_->Owned()) FreeObject(old);
  }
  reportRef_->Assign(Report, true);
  CheckReport();
  reportName_ = Report->Name().empty() ? Report->ClassName() : Report->Name();
  if (owner != nullptr && Report->Owner() != owner) owner->InsertComponent(Report);
  Report->EngineOptions()->SetDestroyForms(false);
  // The clipboard works with the picture cache of the report being edited, so it has to be
  // redirected with every change of report.
  if (clipboard_ != nullptr) clipboard_->SetPictureCache(Report->PictureCache());
  // PrepareDesigner refuses to run while editing_ is true. Clearing it here is what allows a
  // second report to be opened in the same window.
  editing_ = false;
  PrepareDesigner();
}

// Fills the window from the current report. The order matters: ReloadSections chooses
// currentPage_, ReloadObjects lists that page's objects, and only then can the surface be given
// the page and its dimensions.
void tDesignerFormHandler::PrepareDesigner() {
  if (editing_) throw EDesignerFormHandler(_SAlreadyEditing);
  editing_ = true;
  ReloadSections();
  ReloadObjects();
  workspace_->SetOrigin(10, 10);
  workspace_->SetPage(currentPage_);
  workspace_->EnableUpdates();
  UpdateDesigningSectionBounds();
  tDataSets* sets = visualiser_->DataSets();
  TfrxReport* report = GetReport();
  // Batches the changes to the tree's data sets. EndUpdate is called on both the normal and the
  // failing path, or the list would stay locked.
  sets->BeginUpdate();
  try {
    sets->Clear();
    for (int i = 0; i < report->DataSets()->Count(); ++i) {
      auto* connector = As<TfrxDBDataset>(report->DataSets()->Items(i).DataSet);
      sets->Add(connector != nullptr ? As<TMeridDB_Table>(connector->DataSet()) : nullptr);
    }
  } catch (...) {
    sets->EndUpdate();
    throw;
  }
  sets->EndUpdate();
}

// Keeps the tabs and sectionPages_ parallel, so that tab 2 shows sectionPages_[2]. Pages that
// aren't report pages, such as the data page, are skipped in both, which means that a tab index is
// not an index into the report's own pages.
void tDesignerFormHandler::ReloadSections() {
  TfrxReport* report = GetReport();
  sections_->Tabs()->Clear();
  sectionPages_.clear();
  currentPage_ = nullptr;
  for (int i = 0; i < report->PagesCount(); ++i) {
    auto* page = As<TfrxReportPage>(report->Pages(i));
    if (page == nullptr) continue;
    std::string caption = page->Name();
    // A page that belongs to a subreport is captioned with the subreport object's name, which is
    // what the user sees on the parent page.
    for (TfrxComponent* c : report->AllObjects())
      if (auto* sub = As<TfrxSubreport>(c); sub != nullptr && sub->Page() == page)
        caption = sub->Name();
    sections_->Tabs()->Add(caption);
    sectionPages_.push_back(page);
    if (currentPage_ == nullptr) currentPage_ = page;
  }
  // The rest of the designer needs a page to work on, so a report with nothing but data pages is
  // refused.
  if (currentPage_ == nullptr) throw EDesignerFormHandler(_SNoSections);
  sections_->SetTabIndex(0);
}

// Lists what the surface and the inspector work with: the page's objects, then the report, then
// the page itself. Those last two places are relied on when a dropped view is inserted. The page
// starts out as the selection.
void tDesignerFormHandler::ReloadObjects() {
  objects_.clear();
  selection_.clear();
  if (currentPage_ == nullptr) return;
  objects_ = currentPage_->AllObjects();
  objects_.push_back(GetReport());
  objects_.push_back(currentPage_);
  selection_.push_back(currentPage_);
  InspectSelection();
}

// Calls the change handler itself instead of counting on SetTabIndex to raise the event. A page
// without a tab returns false and leaves the window as it was.
bool tDesignerFormHandler::ShowPage(TfrxPage* Page) {
  const auto at = std::find(sectionPages_.begin(), sectionPages_.end(), Page);
  if (at == sectionPages_.end()) return false;
  sections_->SetTabIndex(static_cast<int>(at - sectionPages_.begin()));
  OnDesigningSectionsChange(sections_);
  return true;
}

void tDesignerFormHandler::OnDesigningSectionsChange(TObject*) {
  int index = sections_->TabIndex();
  // No tab may be chosen, for instance while the tabs are being rebuilt; the current page then
  // stays.
  if (index < 0 || size_t(index) >= sectionPages_.size()) return;
  currentPage_ = sectionPages_[size_t(index)];
  workspace_->SetPage(currentPage_);
  ReloadObjects();
  UpdateDesigningSectionBounds();
}

void tDesignerFormHandler::UpdateDesigningSectionBounds() {
  // The surface is put back to its top left corner before it is resized, so each page opens at its
  // beginning.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(scrollBox_->Widget())) {
    area->horizontalScrollBar()->setValue(0);
    area->verticalScrollBar()->setValue(0);
  }
  auto* page = As<TfrxReportPage>(currentPage_);
  if (page == nullptr) return;
  // A page marked for a large design height is shown five times as tall, which leaves room for
  // many bands: 297 mm of paper become 1485 mm of surface. The paper height stored in the page is
  // not touched.
  double height = page->PaperHeight() * (page->LargeDesignHeight() ? 5 : 1);
  // The TRect carries four margin widths, not the corners of a rectangle.
  workspace_->SetPageDimensions(Pixels(page->PaperWidth()), Pixels(height),
                                TRect{Pixels(page->LeftMargin()), Pixels(page->TopMargin()),
                                      Pixels(page->RightMargin()), Pixels(page->BottomMargin())});
  scrollBox_->FitInside();
  // The rulers follow the page's new place.
  workspace_->Scrolled();
}

// --- built-in reports ------------------------------------------------------------

TfrxReport* tDesignerFormHandler::CreateEmptyReport() {
  // The smallest report the designer can work with: AddDataSet looks for a data page, and
  // ReloadSections needs at least one report page. The result has no owner, so the caller must
  // free it or pass it on.
  auto* report = new TfrxReport(nullptr);
  auto* data = new TfrxDataPage(report);
  data->SetName("Data");
  auto* page = new TfrxReportPage(report);
  page->SetName("Page1");
  return report;
}

TfrxReport* tDesignerFormHandler::CreateSimpleReport() {
  TfrxReport* report = CreateEmptyReport();
  auto* page = As<TfrxReportPage>(report->FindObject("Page1"));
  // The band positions are multiples of the gap that the surface uses between bands, which leaves
  // open space to work in: the title stands at 1 gap, the data at 80 and the footer at 240.
  const double h = tReportDesigner::kBandGap;
  struct {
    TClass Class;
    const char* Name;
    double Top;
  } bands[] = {{TfrxReportTitle::StaticClass(), "ReportTitle1", h},
               {TfrxMasterData::StaticClass(), "MasterData1", 80 * h},
               {TfrxPageFooter::StaticClass(), "PageFooter1", 240 * h}};
  // Ends up as the last band of the table, so the page footer has to stay the last entry for the
  // page number to land in it.
  TfrxBand* footer = nullptr;
  for (const auto& b : bands) {
    auto* band = static_cast<TfrxBand*>(b.Class->CreateInstance());
    band->SetParent(page);
    band->SetName(b.Name);
    band->SetTop(b.Top);
    band->SetHeight(20);
    // Bands span the printable width: paper 210 mm wide with margins of 10 gives 190 mm.
    band->SetWidth(MMToFrxPixels(page->PaperWidth() - page->LeftMargin() - page->RightMargin()));
    footer = band;
  }
  auto* memo = new TfrxMemoView(footer);
  memo->SetName("Memo1");
  // Starts 20 mm before the right end of the band and is 2 cm wide, so the cell ends flush with
  // it: from 170 to 190 mm in a band of 190.
  memo->SetLeft(MMToFrxPixels(page->PaperWidth() - page->LeftMargin() - page->RightMargin() - 20));
  memo->SetTop(0);
  memo->SetWidth(kFrxPixelsPerCm * 2);
  memo->SetHeight(MMToFrxPixels(5));
  memo->SetHAlign(haRight);
  memo->SetText("[Page#]");
  return report;
}

// Answers for the identifiers of built-in reports. Any other kind or location is left unhandled,
// which allows other handlers of the event to supply the report.
void tDesignerFormHandler::hnd_CreateReportById(TComEvent& Event) {
  auto* d = static_cast<tEvent_CreateReportById*>(Event.Data);
  tReportId id = ParseReportId(d->Id);
  if (id.Kind != kReportKindBuiltIn) return;
  if (id.Location == "Empty")
    d->Report = CreateEmptyReport();
  else if (id.Location == "Simple")
    d->Report = CreateSimpleReport();
  else
    return;
  Event.Handled = true;
}

// --- report commands --------------------------------------------------------------

void tDesignerFormHandler::hnd_Action_Execute_ReportEdit(TComEvent& Event) {
  auto* action = static_cast<TComponent*>(EventObject(Event));
  const std::string& name = action->Name();
  // The names must match those in the form resource. An action of this category without a branch
  // here raises _SUnknownCommand when used, which makes a forgotten branch show at once.
  if (name == "Action_Report_Create") {
    CreateReport();
  } else if (name == "Action_Report_Open") {
    OpenReport();
  } else if (name == "Action_Report_Save") {
    SaveReportToFile(false);
  } else if (name == "Action_Report_SaveAs") {
    SaveReportToFile(true);
  } else if (name == "Action_Report_Run") {
    Run();
  } else if (HasPrefix(name, kAddBandPrefix)) {
    AddBand(name);
  } else if (name == "Action_ReportDataSet_Add") {
    AddDataSet();
  } else if (name == "Action_ReportDataSet_Delete") {
    DeleteDataSet();
  } else if (name == "Action_ReportDataSet_EditRequest") {
    EditRequest();
  } else if (name == "Action_ReportDataSet_Select") {
    SelectDataSet();
  } else if (name == "Action_ReportPageSetting") {
    EditPageSetting();
  } else {
    throw EDesignerFormHandler(Format(_SUnknownCommand, name.c_str()));
  }
  Event.Handled = true;
}

// Giving up in the dialog arrives as EAbort and ends here, before SetReport, so the report being
// edited stays open and unchanged.
void tDesignerFormHandler::CreateReport() {
  tReportCreateDialog dialog(connection_, "");
  try {
    dialog.Execute();
  } catch (const EAbort&) {
    return;
  }
  SetReport(dialog.Report());
}

void tDesignerFormHandler::OpenReport() {
  tReportOpenDialog dialog(connection_);
  try {
    dialog.Execute();
  } catch (const EAbort&) {
    return;
  }
  SetReport(dialog.Report());
}

// EAbort means that the user gave up, and saving simply doesn't happen. Other exceptions pass
// through to the caller.
void tDesignerFormHandler::SaveReportToFile(bool SaveAs) {
  tReportSaver saver(SaveAs);
  saver.SetReport(GetReport());
  try {
    saver.Execute();
  } catch (const EAbort&) {
  }
}

void tDesignerFormHandler::Run() {
  // The preview works on a copy, written to memory and read back, so that running a report can't
  // alter the one on the surface.
  TMemoryStream stream;
  TfrxReport* report = GetReport();
  // Writing marks the report compressed; a run must leave it as it was.
  bool compressed = report->ReportOptions()->Compressed();
  try {
    SaveReportToStream(report, &stream);
  } catch (...) {
    report->ReportOptions()->SetCompressed(compressed);
    throw;
  }
  report->ReportOptions()->SetCompressed(compressed);
  // Writing leaves the position at the end of the stream; without the rewind the loader would find
  // nothing to read.
  stream.SetPosition(0);
  Owned<TfrxReport> copy(LoadReportFromStream(&stream, connection_));
  // Tables are queried afresh so that the preview shows current data. The first pass reaches
  // tables through their connectors, the second those that are components of the report itself.
  for (TfrxComponent* c : copy->AllObjects())
    if (auto* connector = As<TfrxDBDataset>(c))
      if (auto* table = As<TMeridDB_Table>(connector->DataSet())) table->Requery();
  for (int i = 0; i < copy->ComponentCount(); ++i)
    if (auto* table = As<TMeridDB_Table>(copy->Components(i))) table->Requery();
  copy->PreviewOptions()->SetButtons(PreviewButton(pbPrint) | PreviewButton(pbLoad) |
                                     PreviewButton(pbSave) | PreviewButton(pbZoom) |
                                     PreviewButton(pbFind) | PreviewButton(pbOutline) |
                                     PreviewButton(pbPageSetup) | PreviewButton(pbNavigator));
  copy->ShowReport();
}

// Turns an action's name into a band class and lets the surface place the band on the current
// page. A name without the prefix, a page that isn't a report page and a suffix missing from
// BandKinds each raise their own error.
void tDesignerFormHandler::AddBand(const std::string& ActionName) {
  std::string suffix;
  if (!HasPrefix(ActionName, kAddBandPrefix, suffix))
    throw EDesignerFormHandler(Format(_SNotBandAction, ActionName.c_str()));
  if (As<TfrxReportPage>(currentPage_) == nullptr) throw EDesignerFormHandler(_SPageTakesNoBands);
  for (const TBandKind& kind : BandKinds()) {
    if (suffix != kind.Suffix) continue;
    workspace_->AddBand(currentPage_, kind.Class);
    return;
  }
  throw EDesignerFormHandler(Format(_SUnknownBand, ActionName.c_str()));
}

void tDesignerFormHandler::AddDataSet() {
  std::string table;
  auto choose = MenuEntryPoints().ChoiceTableFromSchema;
  // With no chooser installed, or when the user picks nothing, the command ends quietly before
  // anything is created.
  if (choose == nullptr || !choose(connection_, table)) return;
  TfrxReport* report = GetReport();
  TfrxDataPage* dataPage = nullptr;
  for (int i = 0; i < report->PagesCount() && dataPage == nullptr; ++i)
    dataPage = As<TfrxDataPage>(report->Pages(i));
  // Connectors live on the data page, so without one there is nowhere to put the new connector.
  // The check comes before the table is created and leaves nothing to undo.
  if (dataPage == nullptr) throw EDesignerFormHandler(_SNoDataPage);
  TDataSet* created = CreateReportDataSet(report);
  auto* dataSet = As<TMeridDB_Table>(created);
  TfrxDBDataset* connector = nullptr;
  try {
    Contract(dataSet != nullptr, "tDesignerFormHandler.AddDataSet: набор данных не создан");
    dataSet->SetConnection(connection_);
    dataSet->SetTableName(table);
    dataSet->Open();
    // The table has to be in the visualiser's list before the connector is named, because the
    // display name is looked up by its index there.
    visualiser_->DataSets()->Add(dataSet);
    connector = new TfrxDBDataset(dataPage);
    connector->CreateUniqueName();
    tDataSets* sets = visualiser_->DataSets();
    connector->SetUserName(sets->GetDisplayName(sets->IndexOf(dataSet)));
    connector->SetDataSet(dataSet);
    report->DataSets()->Add(connector);
  } catch (...) {
    FreeObject(connector);
    FreeObject(created);
    throw;
  }
}

void tDesignerFormHandler::DeleteDataSet() {
  if (MessageBox(os::AnsiToOem(_SDeleteDataSets), kMbKindConfirmation | kMbYesNo) != kMbResultYes)
    return;
  tDataSets* sets = visualiser_->DataSets();
  // The tables are collected before any is freed, because freeing them changes the tree whose
  // nodes are being read here.
  std::vector<TMeridDB_Table*> doomed;
  for (tNodeAdapter* node : SelectedNodes(visualiser_->FieldViewer()))
    if (IsRootNode(node))
      if (TMeridDB_Table* table = visualiser_->DataSetByRoot(node)) doomed.push_back(table);
  sets->BeginUpdate();
  try {
    for (TMeridDB_Table* table : doomed) FreeObject(table);
    // Requests of the remaining tables may refer to a deleted one, so each table checks its own
    // again.
    for (int i = 0; i < sets->GetCount(); ++i)
      GetIRequests(sets->GetDataSet(i))->ValidateRequests();
  } catch (...) {
    sets->EndUpdate();
    throw;
  }
  sets->EndUpdate();
  TfrxReportDataSets* used = GetReport()->DataSets();
  used->BeginUpdate();
  // A connector whose table was freed is recognised by its null data set; one that had no table to
  // begin with is removed as well. They are gathered first because freeing them changes the
  // report's object list.
  std::vector<TfrxDBDataset*> empty;
  for (TfrxComponent* c : GetReport()->AllObjects())
    if (auto* connector = As<TfrxDBDataset>(c);
        connector != nullptr && connector->DataSet() == nullptr)
      empty.push_back(connector);
  for (TfrxDBDataset* connector : empty) FreeObject(connector);
  used->EndUpdate();
  workspace_->Invalidate();
}

// The event's receiver edits the requests and sets Changed. The table is queried again only then,
// which spares a round trip to the database when the user changed nothing.
void tDesignerFormHandler::EditRequest() {
  TMeridDB_Table* dataSet = visualiser_->DataSetByRoot(visualiser_->FieldViewer()->GetSelected());
  if (dataSet == nullptr) return;
  std::vector<TDataSource*> sources = GetLinkDataSources(dataSet);
  TEvent_EditRequests data{
      dataSet, &sources,
      Format(_SRequestTitle, GetDataSourceNameInRequests(GetDataSource(dataSet)).c_str()), false};
  SendEvent(GetAppEventList(), kEvEditRequests, &data);
  if (data.Changed) dataSet->Requery();
}

// Lists the data sources that the requests of Table may refer to.
std::vector<TDataSource*> tDesignerFormHandler::GetLinkDataSources(TDataSet* Table) {
  std::vector<TDataSource*> sources;
  TfrxReportDataSets* used = GetReport()->DataSets();
  for (int i = 0; i < used->Count(); ++i) {
    auto* connector = As<TfrxDBDataset>(used->Items(i).DataSet);
    auto* other = connector != nullptr ? As<TMeridDB_Table>(connector->DataSet()) : nullptr;
    if (other == nullptr || other == Table) continue;
    // Leaves out tables that already depend on Table. If the requests of B use A, then B isn't
    // offered while A is edited, since the two would otherwise wait for each other's data.
    if (RequestsUsesDataSet(GetIRequests(other)->GetRequests(), Table)) continue;
    sources.push_back(GetDataSource(other));
  }
  return sources;
}

TDataSource* tDesignerFormHandler::GetDataSource(TDataSet* Table) {
  TDataSource* source = GetReportDataSource(Table);
  // namedSources_ remembers which sources already have the naming handler, so it is installed once
  // per source however often the requests are edited.
  if (std::find(namedSources_.begin(), namedSources_.end(), source) == namedSources_.end()) {
    namedSources_.push_back(source);
    InstallEventHandler(source, kEvDataSourceGetNameInRequests,
                        TComEventHandler::Bind<&tDesignerFormHandler::hnd_DataSourceName>(this));
  }
  return source;
}

void tDesignerFormHandler::hnd_DataSourceName(TComEvent& Event) {
  auto* source = As<TDataSource>(EventObject(Event));
  tDataSets* sets = visualiser_->DataSets();
  // Sources whose table isn't in the tree stay unhandled and keep whatever name they would have
  // had; the others are shown under the tree's display name.
  int index = source != nullptr ? sets->IndexOf(As<TMeridDB_Table>(source->DataSet())) : -1;
  if (index < 0) return;
  *static_cast<std::string*>(Event.Data) = sets->GetDisplayName(index);
  Event.Handled = true;
}

void tDesignerFormHandler::SelectDataSet() {
  // The update handler enables the command under the same condition. It is repeated here because
  // an action can also be executed without having been updated.
  TfrxDataBand* band = selection_.size() == 1 ? As<TfrxDataBand>(selection_.front()) : nullptr;
  if (band == nullptr) throw EDesignerFormHandler(_SNotDataBand);
  tSelectDataSet dialog(band);
  dialog.Execute();
  workspace_->Invalidate();
}

void tDesignerFormHandler::EditPageSetting() {
  auto* page = As<TfrxReportPage>(currentPage_);
  if (page == nullptr) return;
  tReportPageSettingDialog dialog(page);
  try {
    dialog.Execute();
  } catch (const EAbort&) {
    return;
  }
  // The paper size or the margins may have changed, so the surface and both rulers are laid out
  // again; giving up in the dialog skips this.
  UpdateDesigningSectionBounds();
}

void tDesignerFormHandler::hnd_Action_Update_ReportEdit(TComEvent& Event) {
  auto* action = As<TAction>(EventObject(Event));
  if (action == nullptr) return;
  const std::string& name = action->Name();
  tFieldViewer* viewer = visualiser_->FieldViewer();
  std::vector<tNodeAdapter*> nodes = SelectedNodes(viewer);
  // Deleting is allowed only if each selected node is a data set that isn't an ancestor, that is,
  // one not inherited from a parent report. One field or inherited set among them disables the
  // command.
  auto rootNonAncestor = [&](tNodeAdapter* node) {
    return IsRootNode(node) && !DataSetIsAncestor(visualiser_->DataSetByRoot(node));
  };
  std::string suffix;
  if (name == "Action_ReportDataSet_Add") {
    action->SetEnabled(As<TfrxReportPage>(currentPage_) != nullptr);
  } else if (name == "Action_ReportDataSet_Delete") {
    action->SetEnabled(!nodes.empty() && std::all_of(nodes.begin(), nodes.end(), rootNonAncestor));
  } else if (name == "Action_ReportDataSet_EditRequest") {
    action->SetEnabled(nodes.size() == 1 && IsRootNode(nodes.front()));
  } else if (name == "Action_ReportDataSet_Select") {
    action->SetEnabled(selection_.size() == 1 && As<TfrxDataBand>(selection_.front()) != nullptr);
  } else if (name == "Action_AddBand_Child") {
    // This branch has to stand before the prefix test below, which the name "Action_AddBand_Child"
    // would match too. A child band hangs on one selected band, and that band may have no child
    // yet.
    auto* band = selection_.size() == 1 ? As<TfrxBand>(selection_.front()) : nullptr;
    action->SetEnabled(band != nullptr && band->Child() == nullptr);
  } else if (HasPrefix(name, kAddBandPrefix, suffix)) {
    // Bands that a page holds once are disabled when the page already has one of exactly that
    // class. For suffixes not in this table the enabled state is left untouched, so data bands can
    // be added repeatedly.
    for (const TBandKind& kind : SingleBands()) {
      if (suffix != kind.Suffix) continue;
      bool present = false;
      if (currentPage_ != nullptr)
        for (TfrxComponent* c : currentPage_->Objects())
          present = present || c->ClassType() == kind.Class;
      action->SetEnabled(!present);
    }
  }
  Event.Handled = true;
}

void tDesignerFormHandler::hnd_Action_Execute_FastReportHelper(TComEvent& Event) {
  // The report model has no designer of its own: the command stays hidden.
  Event.Handled = true;
}

// --- drag and drop -----------------------------------------------------------------

void tDesignerFormHandler::hnd_Workspace_DragOver(TComEvent& Event) {
  auto* d = static_cast<TEvent_Control_DragOver*>(Event.Data);
  tFieldViewer* viewer = visualiser_->FieldViewer();
  // From the tree, a drag is accepted when all selected nodes are fields; one table node among
  // them refuses it. From elsewhere, any list view will do.
  if (d->Source == viewer->TreeView()) {
    std::vector<tNodeAdapter*> nodes = SelectedNodes(viewer);
    d->Accept = !nodes.empty() && std::all_of(nodes.begin(), nodes.end(),
                                              [](tNodeAdapter* n) { return n->GetIsFieldNode(); });
  } else {
    d->Accept = As<TListView>(d->Source) != nullptr;
  }
  PassEvent(Event);
}

void tDesignerFormHandler::hnd_Workspace_DragDrop(TComEvent& Event) {
  auto* d = static_cast<TEvent_Control_DragDrop*>(Event.Data);
  TfrxView* view = nullptr;
  tFieldViewer* viewer = visualiser_->FieldViewer();
  if (d->Source == viewer->TreeView()) {
    TField* field = visualiser_->FieldByNode(viewer->GetSelected());
    // The tree may have nothing selected or a node that isn't a field; the drop then ends without
    // creating a cell.
    if (field == nullptr) return;
    auto* memo = new TfrxMemoView(currentPage_);
    try {
      memo->CreateUniqueName();
      memo->Frame()->SetTyp(0);
      // Raises when the field's table has no connector in the report. The new cell already belongs
      // to the page by then, so the handler below has to free it.
      memo->SetDataSet(FindReportDataSet(field->DataSet()));
      memo->SetDataField(field->FieldName());
      memo->SetAllowExpressions(false);
      memo->SetAutoWidth(true);
    } catch (...) {
      FreeObject(memo);
      throw;
    }
    view = memo;
  } else if (auto* list = As<TListView>(d->Source)) {
    TListItem* item = list->Selected();
    if (item == nullptr) return;
    tEvent_CreateViewByListItem data{currentPage_, nullptr};
    SendEvent(item, kEvCreateViewByListItem, &data);
    view = data.View;
    if (view == nullptr) return;
  } else {
    return;
  }
  // Both kinds of view take the place and size that the surface worked out for the drop, replacing
  // what the creating code had set.
  view->SetLeft(workspace_->InsertLeft());
  view->SetTop(workspace_->InsertTop());
  view->SetWidth(workspace_->InsertWidth());
  view->SetHeight(workspace_->InsertHeight());
  // Goes in before the report and the page, which ReloadObjects puts at the end: with three
  // objects on the page the list has five entries, and the view is inserted at index 3. The min
  // keeps the position inside a shorter list.
  objects_.insert(objects_.end() - std::min<size_t>(2, objects_.size()), view);
  selection_ = {view};
  // A field newly placed on the page changes what hnd_FieldShown answers, so the tree's pictures
  // are refreshed.
  visualiser_->RefreshImages(nullptr);
  PassEvent(Event);
}

// Finds the connector through which the report reaches Table. It raises instead of returning null,
// so callers may use the result directly; the message gives the table name where there is one,
// else the component name.
TfrxDBDataset* tDesignerFormHandler::FindReportDataSet(TDataSet* Table) const {
  if (Table == nullptr) throw EDesignerFormHandler(_SNoTable);
  TfrxReportDataSets* used = GetReport()->DataSets();
  for (int i = 0; i < used->Count(); ++i)
    if (auto* connector = As<TfrxDBDataset>(used->Items(i).DataSet);
        connector != nullptr && connector->DataSet() == Table)
      return connector;
  std::string name = Table->Name();
  if (auto* table = As<TMeridDB_Table>(Table)) name = table->GetTableName();
  throw EDesignerFormHandler(Format(_SNoConnector, name.c_str()));
}

// --- workspace and visualiser events ----------------------------------------------

void tDesignerFormHandler::hnd_Workspace_SelectionChanged(TComEvent& Event) {
  tFieldViewer* viewer = visualiser_->FieldViewer();
  // Mirrors the surface's selection in the tree: the field behind each selected data cell is
  // selected there, and cells without a connector are passed over. Updates are reopened on both
  // paths, or the tree would stay frozen after an error.
  viewer->BeginUpdate();
  try {
    viewer->ClearSelection();
    for (TfrxComponent* c : selection_) {
      auto* memo = As<TfrxMemoView>(c);
      auto* connector = memo != nullptr ? As<TfrxDBDataset>(memo->DataSet()) : nullptr;
      if (connector != nullptr)
        visualiser_->SelectFieldNode(memo->DataField(), As<TMeridDB_Table>(connector->DataSet()));
    }
  } catch (...) {
    viewer->EndUpdate();
    throw;
  }
  viewer->EndUpdate();
  InspectSelection();
  // Several commands depend on the selection, so their enabled state is recalculated at once.
  UpdateActions();
  PassEvent(Event);
}

void tDesignerFormHandler::UpdateActions() {
  for (int i = 0; i < actions_->ActionCount(); ++i) actions_->Actions(i)->Update();
}

void tDesignerFormHandler::hnd_Workspace_CursorPos(TComEvent& Event) {
  auto* p = static_cast<tEvent_DesignerPoint*>(Event.Data);
  // The point arrives in report pixels, while the rulers count in centimetres.
  vertRuler_->SetPosition(p->Y / kFrxPixelsPerCm);
  horzRuler_->SetPosition(p->X / kFrxPixelsPerCm);
}

void tDesignerFormHandler::hnd_Workspace_Scrolled(TComEvent&) {
  // The surface's top left corner in the scroll box's client area, and
  // that area's place in the box (inside its frame).
  auto* area = qobject_cast<QAbstractScrollArea*>(scrollBox_->Widget());
  QWidget* client = area != nullptr ? area->viewport() : scrollBox_->Widget();
  QPoint at = workspace_->Widget()->mapTo(client, QPoint(0, 0));
  QPoint frame = client->mapTo(scrollBox_->Widget(), QPoint(0, 0));
  int32_t left = at.x(), top = at.y();
  // The rulers' zero stands where the surface's is: at the printable corner
  // of the page, which our surface draws inside its own margin.
  QPointF zero = workspace_->ToScreen(0, 0);
  int32_t zeroX = frame.x() + int32_t(std::lround(zero.x()));
  int32_t zeroY = frame.y() + int32_t(std::lround(zero.y()));
  // At most one of offset and start takes up the surface's shift: scrolled 40 pixels to the right,
  // left is -40, so it adds 0 to the offset and start is 40. The top ruler also runs above the
  // left one, so the scroll box's Left is added here; the left ruler begins level with the box and
  // needs no such term.
  horzRuler_->SetOffset((left < 0 ? 0 : left) + scrollBox_->Left() + zeroX);
  horzRuler_->SetStart(left < 0 ? -left : 0);
  vertRuler_->SetOffset((top < 0 ? 0 : top) + zeroY);
  vertRuler_->SetStart(top < 0 ? -top : 0);
}

// Called after objects were deleted, when a merged table may have lost its last cell. The pictures
// are refreshed even if unmerging fails, because part of the tree may have changed by then.
void tDesignerFormHandler::UnmergeUnused() {
  if (visualiser_->DataSets()->GetCount() == 0) return;
  try {
    visualiser_->PerformUnmerge();
  } catch (...) {
    visualiser_->RefreshImages(nullptr);
    throw;
  }
  visualiser_->RefreshImages(nullptr);
}

void tDesignerFormHandler::hnd_Workspace_ObjectsDeleted(TComEvent&) { UnmergeUnused(); }

// Collects the cells bound to a field from all report pages, not just the current one, so a field
// used on another tab still counts as used. A cell needs both a data set and a field name to be
// included.
std::vector<TfrxMemoView*> tDesignerFormHandler::CreateDataCells() const {
  std::vector<TfrxMemoView*> cells;
  for (TfrxPage* page : sectionPages_) {
    for (TfrxComponent* c : page->AllObjects())
      if (auto* memo = As<TfrxMemoView>(c);
          memo != nullptr && memo->DataSet() != nullptr && !memo->DataField().empty())
        cells.push_back(memo);
  }
  return cells;
}

void tDesignerFormHandler::hnd_FieldsUsed(TComEvent& Event) {
  auto* d = static_cast<tEvent_MergesTreeFieldsUsed*>(Event.Data);
  for (TfrxMemoView* cell : CreateDataCells()) {
    auto* connector = As<TfrxDBDataset>(cell->DataSet());
    int index = d->Fields->IndexOf(cell->DataField());
    if (connector == nullptr || index < 0) continue;
    auto* field = static_cast<TField*>(d->Fields->GetObject(index));
    // The name alone isn't enough, since two tables may both have a field called ID; the field
    // must also belong to the table behind the cell's connector. Used is left as it came when
    // nothing matches.
    if (field != nullptr && field->DataSet() == connector->DataSet()) {
      d->Used = true;
      break;
    }
  }
  Event.Handled = true;
}

// Gives inherited data sets a picture of their own. Nodes below the root are left to other
// handlers, and without an image list or a matching picture the index is -1.
void tDesignerFormHandler::hnd_NodeImage(TComEvent& Event) {
  auto* node = static_cast<tNodeAdapter*>(Event.Data);
  if (!IsRootNode(node)) return;
  auto* images = As<TSImageList>(visualiser_->Images());
  const char* name =
      DataSetIsAncestor(visualiser_->DataSetByRoot(node)) ? "im_DataSetLock" : "im_DataSet";
  const int32_t image = images != nullptr ? images->ResourceIds()->IndexOf(name) : -1;
  node->SetImageIndex(image);
  node->SetSelectedIndex(image);
  Event.Handled = true;
}

// Marks a field as shown when a cell on any report page is bound to it, comparing both the field
// name and the table. The search stops at the first match.
void tDesignerFormHandler::hnd_FieldShown(TComEvent& Event) {
  auto* d = static_cast<tEvent_MergesTreeFieldShown*>(Event.Data);
  if (d->Field == nullptr) return;
  for (TfrxMemoView* cell : CreateDataCells()) {
    auto* connector = As<TfrxDBDataset>(cell->DataSet());
    if (connector != nullptr && cell->DataField() == d->Field->FieldName() &&
        connector->DataSet() == d->Field->DataSet()) {
      d->Shown = true;
      break;
    }
  }
  Event.Handled = true;
}

void tDesignerFormHandler::hnd_NodeEdited(TComEvent& Event) {
  // Other handlers run first, so the display name read below already reflects the edit.
  PassEvent(Event);
  tNodeAdapter* node = visualiser_->FieldViewer()->GetSelected();
  if (!IsRootNode(node)) return;
  TMeridDB_Table* dataSet = visualiser_->DataSetByRoot(node);
  tDataSets* sets = visualiser_->DataSets();
  int index = sets->IndexOf(dataSet);
  if (index < 0) return;
  // Connectors carry a copy of the display name, which would go on showing the old one on bands
  // and in lists after a rename.
  for (TfrxComponent* c : GetReport()->AllObjects())
    if (auto* connector = As<TfrxDBDataset>(c);
        connector != nullptr && connector->DataSet() == dataSet)
      connector->SetUserName(sets->GetDisplayName(index));
  workspace_->Invalidate();
}

void tDesignerFormHandler::RefreshWorkSpace() { workspace_->Invalidate(); }

void tDesignerFormHandler::InspectorModified(TObject*) { RefreshWorkSpace(); }

// The inspector works with TObject pointers, so both lists are converted. It gets the address of
// inspected_ and writes its own choice there, which is why that vector is a member and not a
// local.
void tDesignerFormHandler::InspectSelection() {
  inspector_->SetObjects(std::vector<TObject*>(objects_.begin(), objects_.end()));
  inspected_.assign(selection_.begin(), selection_.end());
  inspector_->SetSelectedObjects(&inspected_);
}

// The object chosen in the inspector's list becomes the selection.
void tDesignerFormHandler::InspectorSelectionChanged(TObject*) {
  // Copies the inspector's choice back into the vector that the surface reads. This only repaints
  // and doesn't call InspectSelection, which would load the inspector again in the middle of its
  // own event.
  selection_.clear();
  for (TObject* o : inspected_)
    if (auto* c = As<TfrxComponent>(o)) selection_.push_back(c);
  RefreshWorkSpace();
}

// --- pop-up menus ------------------------------------------------------------------

tDesignPopupMenuManager::tDesignPopupMenuManager(tReportDesigner* Workspace, TForm* Form)
    : workspace_(Workspace) {
  dataBandMenu_ = Part<TPopupMenu>(Form, "ReportDataBand_PopupMenu");
  cellMenu_ = Part<TPopupMenu>(Form, "ReportCell_PopupMenu");
  bandMenu_ = Part<TPopupMenu>(Form, "ReportBand_PopupMenu");
  clipboardJoiner_ = Part<TTBXJoiner>(Form, "ReportClipboard_PopupMenu");
  // Stands in for selections that have no menu of their own; the workspace owns it.
  emptyMenu_ = new TPopupMenu(Workspace);
  InstallEventHandler(Workspace, kEvDesignerSelectionChanged,
                      TComEventHandler::Bind<&tDesignPopupMenuManager::hnd_SelectionChanged>(this));
  InstallEventHandler(
      Workspace, kEvDestroying,
      TComEventHandler::Bind<&tDesignPopupMenuManager::hnd_WorkspaceDestroying>(this));
}

tDesignPopupMenuManager::~tDesignPopupMenuManager() = default;

TPopupMenu* tDesignPopupMenuManager::MenuFor(const tDesignObjects& Selection) const {
  if (Selection.size() == 1) {
    TfrxComponent* c = Selection.front();
    // The narrower class is tested first: a data band is also a TfrxBand and would otherwise get
    // the plain band menu.
    if (c->Is<TfrxDataBand>()) return dataBandMenu_;
    if (c->Is<TfrxBand>()) return bandMenu_;
    if (c->Is<TfrxCustomMemoView>()) return cellMenu_;
    return nullptr;
  }
  // Several objects share a menu only when they are all text cells; a mixed selection or several
  // bands get none.
  if (Selection.size() > 1 && std::all_of(Selection.begin(), Selection.end(), [](TfrxComponent* c) {
        return c->Is<TfrxCustomMemoView>();
      }))
    return cellMenu_;
  return nullptr;
}

void tDesignPopupMenuManager::hnd_SelectionChanged(TComEvent& Event) {
  PassEvent(Event);
  TPopupMenu* menu =
      workspace_->SelectedObjects() != nullptr ? MenuFor(*workspace_->SelectedObjects()) : nullptr;
  workspace_->SetPopupMenu(menu != nullptr ? menu : emptyMenu_);
  // Reads the menu back from the workspace, so it must follow SetPopupMenu; the joined clipboard
  // items then appear in the menu now in use.
  clipboardJoiner_->SetTarget(workspace_->PopupMenu());
}

void tDesignPopupMenuManager::hnd_WorkspaceDestroying(TComEvent&) { FreeObject(this); }

// --- choosing a band's connector -------------------------------------------------

tSelectDataSet::tSelectDataSet(TfrxDataBand* Band) : band_(Band) {
  form_ = new TForm(nullptr);
  try {
    LoadComponentFromResource(form_, TarqksFormsModule(), kSelectDataSetFormId);
    list_ = Part<TListView>(form_, "DataSetList");
    select_ = Part<TAction>(form_, "Action_Select");
    cancel_ = Part<TAction>(form_, "Action_Cancel");
  } catch (...) {
    FreeObject(form_);
    throw;
  }
  InstallEventHandler(select_, kEvActionExecute,
                      TComEventHandler::Bind<&tSelectDataSet::hnd_Select_Execute>(this));
  InstallEventHandler(select_, kEvActionUpdate,
                      TComEventHandler::Bind<&tSelectDataSet::hnd_Select_Update>(this));
  InstallEventHandler(cancel_, kEvActionExecute,
                      TComEventHandler::Bind<&tSelectDataSet::hnd_Cancel_Execute>(this));
  list_->SetOnDblClick(TNotifyEvent::Bind<&tSelectDataSet::ListDblClick>(this));
  for (const char* button : {"Button_Select", "Button_Cancel"})
    Part<TButton>(form_, button)
        ->SetOnClick(TNotifyEvent::Bind<&tSelectDataSet::ButtonClick>(this));
  // This entry carries no data, so choosing it gives the band a null data set and thereby
  // disconnects it. It stays selected when the band has no connector from the list.
  TListItem* empty = list_->Items()->Add();
  empty->SetCaption(_SEmptyDataSet);
  TListItem* current = empty;
  if (TfrxReport* report = Band->Report()) {
    for (int i = 0; i < report->DataSets()->Count(); ++i) {
      TfrxDataSet* connector = report->DataSets()->Items(i).DataSet;
      TListItem* item = list_->Items()->Add();
      item->SetCaption(connector->UserName());
      item->SetImageIndex(0);
      // The list keeps a plain pointer to the connector, which the report goes on owning.
      item->SetData(connector);
      if (connector == Band->DataSet()) current = item;
    }
  }
  current->SetSelected(true);
}

tSelectDataSet::~tSelectDataSet() { FreeObject(form_); }

void tSelectDataSet::Execute() { form_->ShowModal(); }

void tSelectDataSet::hnd_Select_Update(TComEvent& Event) {
  int selected = 0;
  // Each selected row adds 1, so the command is enabled for exactly one selected row.
  for (int i = 0; i < list_->Items()->Count(); ++i) selected += list_->Items()->Item(i)->Selected();
  select_->SetEnabled(selected == 1);
  Event.Handled = true;
}

void tSelectDataSet::hnd_Select_Execute(TComEvent& Event) {
  TListItem* item = list_->Selected();
  if (item == nullptr) return;
  // The band is changed before the dialog closes, so Execute returns no result and its caller just
  // repaints.
  band_->SetDataSet(static_cast<TfrxDataSet*>(item->Data()));
  form_->SetModalResult(mrOk);
  Event.Handled = true;
}

void tSelectDataSet::hnd_Cancel_Execute(TComEvent& Event) {
  form_->SetModalResult(mrCancel);
  Event.Handled = true;
}

void tSelectDataSet::ListDblClick(TObject*) {
  // The enabled state may date from before the click, so it is refreshed first; a double click
  // with no row selected then does nothing.
  select_->Update();
  if (select_->Enabled()) select_->Execute();
}

// Serves both buttons: whichever was pressed, its action is updated and runs only if enabled.
void tSelectDataSet::ButtonClick(TObject* Sender) {
  TAction* action = Sender == Part<TButton>(form_, "Button_Select") ? select_ : cancel_;
  action->Update();
  if (action->Enabled()) action->Execute();
}

// --- entry points -----------------------------------------------------------------

namespace {
// The designer needs the engine's own connection class. Null and connections of another class are
// turned away here, before a window is built.
TMeridDB_Connection* EngineConnectionOf(TCustomConnection* Connection) {
  auto* connection = As<TMeridDB_Connection>(Connection);
  if (connection == nullptr) throw EDesignerFormHandler("Не удалось извлечь соединение с БД.");
  return connection;
}
}  // namespace

// Edits a report that stays the caller's. The designer is freed here only on failure; otherwise it
// lives until its form is destroyed.
void DesignReportModal(TfrxReport* Report, TCustomConnection* Connection) {
  auto* designer = new tDesignerFormHandler(EngineConnectionOf(Connection));
  try {
    designer->Edit(Report);
  } catch (...) {
    FreeObject(designer);
    throw;
  }
}

// Opens a designer that starts with the create or the open dialog and returns while its window is
// still showing, so the handler has to outlive this call. The form's destruction frees it later.
void DesignReport(TCustomConnection* Connection, bool Create) {
  auto* designer = new tDesignerFormHandler(EngineConnectionOf(Connection));
  try {
    designer->Edit(Create);
  } catch (...) {
    FreeObject(designer);
    throw;
  }
}

// Installing lets code that knows nothing of this window open it through the registered procedure;
// with false the registration is cleared to null.
void SetupReportDesigner(bool Install) {
  SetDesignReportProc(Install ? &DesignReportModal : nullptr);
}
