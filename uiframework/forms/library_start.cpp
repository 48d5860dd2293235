/*
 * Starts and stops the framework library in three counted units: the data-layer defaults, the
 * class registry and the visual-layer defaults. Each unit asks Counts whether the call is the
 * first start or the last stop, and otherwise returns with only its counter changed. The pair of
 * functions at the end runs the units in order and undoes them in reverse, so what was installed
 * last goes first. Within a unit the stop branch mirrors the start branch, apart from class
 * registrations and process-wide settings, which stay.
 */
#include "uiframework/forms/library_start.h"

#include "core/bus/bus.h"
#include "descriptions/components/common_registration.h"
#include "descriptions/components/table_factory.h"
#include "platform/classes/persistent.h"
#include "platform/rtl/class_alias.h"
#include "platform/widgets/action_update.h"
#include "platform/widgets/dbedits.h"
#include "platform/widgets/tb_items.h"
#include "platform/widgets/tbx_bars.h"
#include "uiframework/browsing/content_loaders.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/datasets/code_increment.h"
#include "uiframework/datasets/data_defaults.h"
#include "uiframework/datasets/dataset_layout.h"
#include "uiframework/datasets/db_object_defs.h"
#include "uiframework/datasets/db_object_handlers.h"
#include "uiframework/datasets/db_objects.h"
#include "uiframework/datasets/global_params.h"
#include "uiframework/datasets/mdb_datasets.h"
#include "uiframework/datasets/mdb_fields.h"
#include "uiframework/datasets/memory_dataset.h"
#include "uiframework/datasets/table_data_source.h"
#include "uiframework/datasets/virtual_fields.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/cards/tech_data_frame.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/choice/db_object_choice_controller.h"
#include "uiframework/forms/combo_box_history.h"
#include "uiframework/forms/controls/captioned_control.h"
#include "uiframework/forms/controls/sactions.h"
#include "uiframework/forms/controls/sgroup_box.h"
#include "uiframework/forms/controls/spage_control.h"
#include "uiframework/forms/data_links.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/grids/field_visualiser.h"
#include "uiframework/forms/grids/grid_code_view.h"
#include "uiframework/forms/grids/grid_copy.h"
#include "uiframework/forms/grids/grid_field_search.h"
#include "uiframework/forms/grids/grid_layout.h"
#include "uiframework/forms/grids/grid_memo_search.h"
#include "uiframework/forms/grids/merges_tree_struct.h"
#include "uiframework/forms/idle_controllers.h"
#include "uiframework/forms/input/blob_input.h"
#include "uiframework/forms/input/boolean_controller.h"
#include "uiframework/forms/input/common_controller.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/file_input_control.h"
#include "uiframework/forms/input/keyboard_layouts.h"
#include "uiframework/forms/input/project_defaults_dialog.h"
#include "uiframework/forms/input/record_input_install.h"
#include "uiframework/forms/layouts/control_loader.h"
#include "uiframework/forms/layouts/edit_form_layout.h"
#include "uiframework/forms/layouts/section_browser_layout.h"
#include "uiframework/forms/pictures/image_list.h"
#include "uiframework/forms/reports/banded/ar_edit_rep.h"
#include "uiframework/forms/reports/banded/ar_graphics.h"
#include "uiframework/forms/reports/export_menu.h"
#include "uiframework/forms/reports/pdf_form_filling.h"
#include "uiframework/forms/reports/rtf_template_drawing.h"
#include "uiframework/forms/requests/field_viewer.h"
#include "uiframework/forms/sections/designed_section.h"
#include "uiframework/forms/sections/request_sections.h"
#include "uiframework/forms/sections/section_list.h"
#include "uiframework/forms/shell/about_box.h"
#include "uiframework/forms/shell/authorization_forms.h"
#include "uiframework/forms/shell/authorization_handlers.h"
#include "uiframework/forms/shell/help_viewer_dummy.h"
#include "uiframework/forms/shell/library_defaults.h"
#include "uiframework/forms/shell/message_service.h"
#include "uiframework/forms/shell/standard_dialog_hooks.h"
#include "uiframework/forms/shell/transactions_checker.h"
#include "uiframework/forms/text/rich_text_target.h"
#include "uiframework/forms/text/syntax_memo.h"
#include "uiframework/forms/text/text_box.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"
#include "uiframework/forms/wait_cursor.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/date_preset.h"
#include "uiframework/input/field_validator.h"
#include "uiframework/input/responsible_preset.h"
#include "uiframework/reports/photo_tables.h"
#include "uiframework/reports/rwf_factories.h"
#include "uiframework/requests/dataset_limit_factories.h"
#include "uiframework/requests/limit_factories.h"
#include "uiframework/requests/record_factories.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/requests/user_req_factories.h"
#include "uiframework/shell/desktop_file.h"
#include "uiframework/shell/script_modules.h"
#include "uiframework/shell/shell_utils.h"

namespace {

// The main form's actions are updated at most this often (milliseconds).
constexpr int32_t kLibraryActionUpdateDelay = 250;

// One counter for each unit, since the units can also be started singly. With
// TarqCommon_cnstr0(true) called once alone and StartTarqCommon after it, the counters stand at 2,
// 1 and 1; a StopTarqCommon then stops the other two units and leaves the data layer installed,
// with gCnstr0 at 1. They are plain integers without a lock, so starts and stops must not run on
// two threads at once.
int gCnstr0 = 0;
int gRegistration = 0;
int gCnstr = 0;

// Whether this call starts (first start) or ends (last stop) the unit.
bool Counts(int& Counter, bool Start) {
  // The test uses the value before the increment, so only the step from 0 to 1 answers true. Two
  // starts and two stops give 0 to 1 true, 1 to 2 false, 2 to 1 false, 1 to 0 true.
  if (Start) return Counter++ == 0;
  // The counter is checked before it is decremented, so a stop without a start answers false and
  // leaves 0. Without the check it would fall to -1, and the next start would find -1 instead of 0
  // and install nothing.
  return Counter > 0 && --Counter == 0;
}

}  // namespace

// Each of the twelve steps of the start branch has its undoing in the stop branch, in exactly the
// reverse order. A step added to one branch needs its partner at the mirrored place in the other,
// or a stop leaves it in force and a later first start installs it a second time.
void TarqCommon_cnstr0(bool Start) {
  if (!Counts(gCnstr0, Start)) return;
  if (Start) {
    // The application services come first and, at the stop, go last, so they are there for the
    // whole time the other defaults of this unit are installed.
    StartAppServices();
    InstallFieldSpecDefault(true);
    InstallAppTriggersFeature(true);
    InstallDBObjectDataSetDefault(true);
    // The connection, definition and table of DB objects and their parts.
    StartDBObjectPartSpecs();
    StartDBObjects();
    StartDataLinkExtraction();
    InstallDefaultFieldValidators(true);
    InstallDBObjectEventHandlers(true);
    InstallPhotoInfoBuilder(true);
    InitLogSizeChecking();
    InstallQuietErrorsDefault(true);
  } else {
    InstallQuietErrorsDefault(false);
    DoneLogSizeChecking();
    InstallPhotoInfoBuilder(false);
    InstallDBObjectEventHandlers(false);
    InstallDefaultFieldValidators(false);
    StopDataLinkExtraction();
    // The DB objects stop before their part specs, the reverse of the start, so the specs outlast
    // them.
    StopDBObjects();
    StopDBObjectPartSpecs();
    InstallDBObjectDataSetDefault(false);
    InstallAppTriggersFeature(false);
    InstallFieldSpecDefault(false);
    StopAppServices();
  }
}

// Unlike the other two units, this one undoes almost nothing: a stop takes back the report
// factories' answer alone, and the classes, the alias and the script modules are left registered.
// After a full stop a new first start runs the whole registration again, so each call below has to
// accept what is already registered.
void TarqCommon_Registration(bool Start) {
  if (!Counts(gRegistration, Start)) return;
  if (!Start) {
    UninstallReportFactoryAnswer();
    return;
  }
  // A stored stream names its classes as text, and the registry turns the name back into a class
  // to create. tSectionBrowserLayout, for instance, is written into a card's stored layout under
  // that name and must be registered for the layout to be read back. A new streamable class
  // therefore has to stand in this list or in one of those registered by the calls below.
  RegisterClasses({TaParamLimitFactory::StaticClass(),
                   taParamLimitFactory_1v::StaticClass(),
                   TBooleanController::StaticClass(),
                   TBooleanControllerFactory::StaticClass(),
                   TCaptionedPanel::StaticClass(),
                   tCmpFieldsReqFactory::StaticClass(),
                   TColumnInfo::StaticClass(),
                   TColumnItem::StaticClass(),
                   TComboBoxHistory::StaticClass(),
                   TCommonController::StaticClass(),
                   TComponentLoader::StaticClass(),
                   TContentLoader::StaticClass(),
                   TContext::StaticClass(),
                   TControlLoader::StaticClass(),
                   TDataSetLayout::StaticClass(),
                   TDataSetLimitFactory::StaticClass(),
                   tDataSetLimitFactory_1v::StaticClass(),
                   TDataSetValueLimitFactory::StaticClass(),
                   tDataSetValueLimitFactory_1v::StaticClass(),
                   TDBEditFrame::StaticClass(),
                   TDBInputCustomBLOB::StaticClass(),
                   TDBMemo::StaticClass(),
                   TDBObject::StaticClass(),
                   TDBObjectChoice::StaticClass(),
                   TDBObjectChoiceController::StaticClass(),
                   TDBObjectPartLinkSpec::StaticClass(),
                   TDBObjectSpec::StaticClass(),
                   TDBObjectTablePartSpec::StaticClass(),
                   TDBObjectVirtualPartSpec::StaticClass(),
                   TDesignedSection::StaticClass(),
                   TDesktopFactory::StaticClass(),
                   tDiffInfo::StaticClass(),
                   tDiffParam::StaticClass(),
                   TDopReqFactory::StaticClass(),
                   tDOWLimitInfo::StaticClass(),
                   tDOWReqFactory::StaticClass(),
                   tFieldInfo::StaticClass(),
                   tFieldViewer::StaticClass(),
                   tFieldViewerFrame::StaticClass(),
                   tFieldVisualiser::StaticClass(),
                   TFileNameController::StaticClass(),
                   TFileNameControllerFactory::StaticClass(),
                   TGParamLimitFactory::StaticClass(),
                   tGParamLimitFactory_1v::StaticClass(),
                   TGridLayout::StaticClass(),
                   TGrProjReqFactory::StaticClass(),
                   TInput_DBObjectChoice::StaticClass(),
                   TLimitByReqFactory::StaticClass(),
                   TLimitByReqFactory_1v::StaticClass(),
                   TLimitFactory::StaticClass(),
                   tLimitFactory_1v::StaticClass(),
                   tLimitReqFactory::StaticClass(),
                   tLogicReqFactory::StaticClass(),
                   TMemoryDataSet::StaticClass(),
                   TMemRecordFactory::StaticClass(),
                   tMergesTreeStructVisualiser::StaticClass(),
                   TOraReqOptions::StaticClass(),
                   TParamLimitFactory::StaticClass(),
                   tParamLimitFactory_1v::StaticClass(),
                   TRecordFactory::StaticClass(),
                   TRecordField::StaticClass(),
                   TRecordField_1v::StaticClass(),
                   TRelLimitFactory::StaticClass(),
                   tRelLimitFactory_1v::StaticClass(),
                   tReqLimitFactory::StaticClass(),
                   TRequestFactory::StaticClass(),
                   tRootReqFactory::StaticClass(),
                   tRsItemFactory::StaticClass(),
                   TSAction::StaticClass(),
                   TSActionList::StaticClass(),
                   TSection_Browser::StaticClass(),
                   TSection_LinkedRecord::StaticClass(),
                   tSectionBrowserLayout::StaticClass(),
                   TSectionLayout::StaticClass(),
                   TSectionList::StaticClass(),
                   TSectionListLayout::StaticClass(),
                   TSGroupBox::StaticClass(),
                   TSImageList::StaticClass(),
                   TMeridDB_BytesField::StaticClass(),
                   TMeridDB_Record::StaticClass(),
                   TSPageControl::StaticClass(),
                   TSTabSheet::StaticClass(),
                   tStringItem::StaticClass(),
                   TSyntaxMemo::StaticClass(),
                   TTableBrowser::StaticClass(),
                   TTableBrowserFormFactory::StaticClass(),
                   TTableBrowserLayout::StaticClass(),
                   TTableDataSource::StaticClass(),
                   TTableSpecFactory::StaticClass(),
                   TTBXDock::StaticClass(),
                   TTBXItem::StaticClass(),
                   TTBXJoiner::StaticClass(),
                   TTBXToolbar::StaticClass(),
                   TTechDataFrame::StaticClass(),
                   tTechInfoRequest::StaticClass(),
                   TTextBoxFormFactory::StaticClass(),
                   tTransfInfo::StaticClass(),
                   TVirtualFieldsLink::StaticClass(),
                   TAREditRep::StaticClass(),
                   tARFieldFactory::StaticClass(),
                   tARFStrFactory::StaticClass(),
                   tARFNodeFactory::StaticClass(),
                   tARFDBFieldFactory::StaticClass(),
                   tFDItemFactory::StaticClass(),
                   tFSColFactory::StaticClass(),
                   tFFStrFactory::StaticClass(),
                   tRFStrFactory::StaticClass(),
                   tRFNullFactory::StaticClass(),
                   tRFPartValueFactory::StaticClass(),
                   tRFParamFactory::StaticClass(),
                   tRFCalcFactory::StaticClass(),
                   tRFExceptionFactory::StaticClass(),
                   tRFShNameFactory::StaticClass(),
                   tRFFlNameFactory::StaticClass(),
                   tRFNumberFactory::StaticClass(),
                   tRFGroupTotalFactory::StaticClass(),
                   tRFReportFactory::StaticClass(),
                   tRFPictureFactory::StaticClass(),
                   tRFValueFactory::StaticClass(),
                   tRFPageBreakFactory::StaticClass()});
  // Card layouts were once stored under the factory's name.
  RegisterClassAlias(TCommonViewEditFormLayout::StaticClass(), kOldCardLayoutClassName);
  // The libraries' own lists, for the classes they register beside these.
  RegisterCommonClasses();
  RegisterRequestFactoryClasses();
  // Stands ahead of InstallReportFactoryAnswer, so the factories' classes are registered before
  // the answer about them is in force. That answer is the one step of this unit that a stop
  // removes.
  RegisterReportFactoryClasses();
  // Stored reports name their factories by the objects they describe.
  InstallReportFactoryAnswer();
  // Scripts import the framework's modules by name.
  RegisterScriptModules();
}

// Holds three kinds of step: the parameter providers, installed once per process; the paired
// installs, called with true here and false at the stop; and the settings made on each first start
// and never taken back. A new step has to be sorted into one of these kinds, since only the paired
// ones belong in the stop branch too.
void TarqCommon_cnstr(bool Start) {
  if (!Counts(gCnstr, Start)) return;
  if (Start) {
    // Process-wide for the rest of the run: installed once, never undone.
    static const bool once = [] {
      // These two calls run as the initialiser of a function-local static, which the language
      // completes only once. When the unit is started, fully stopped and started again, its
      // counter goes 1, 0, 1 and the rest of this branch runs a second time, but the providers are
      // not installed twice.
      InstallSnsParam();
      InstallCnfParam();
      return true;
    }();
    (void)once;
    InstallVisualIdleControllers(true);
    InstallDateFieldsPreset(true);
    InstallFormsLibrary(true);
    InstallFormDefaults(true);
    InstallProjectDefaultsDialog(true);
    InstallObjectDescriptionDefault(true);
    InstallResponsiblePreset(true);
    // Duplicate control with its window, and the entry of request parameters.
    InstallRecordInput(true);
    InstallAuthorizationHandlers(true);
    InstallAuthorizationForms(true);
    InstallSimpleCnfErrorHandlers(true);
    InstallStandardDialogHooks(true);
    // Has no partner in the stop branch: the layout is switched on each first start, and this unit
    // does not switch it back.
    SwitchToRussianLayout();
    // For the rest of the run: the wait cursor, the pace of the main form's
    // action updates, and rich-text commands kept to their own editor.
    InstallDataWaitCursor();
    SetActionUpdateDelay(kLibraryActionUpdateDelay);
    // A plain assignment to a global, not a counted install: it replaces whatever look-up stood
    // there, and the old one is not kept, so the stop has nothing to put back.
    RichTextEditorLookup = &NoRichTextEditor;
    InstallShowAboutOnStart(true);
    InstallBeforeRunDefault(true);
    InstallCodesMainKeyIncrement(true);
    InstallCnfDef(true);
    InstallHelpViewerDummy(true);
    InstallLogMessageDefault(true);
    InstallRtfTemplateDrawing(true);
    InstallBandedGridDrawing(true);
    InstallPdfFormFilling(true);
    InstallExportTargets(true);
    InstallGridFieldSearch(true);
    InstallGridCopy(true);
    InstallCodeView(true);
    InstallGridMemoSearch(true);
    // Comes last, once the handlers of this unit are in place. It has no partner in the stop
    // branch, which therefore begins with InstallGridMemoSearch.
    StartTransactionsStateChecker();
  } else {
    InstallGridMemoSearch(false);
    InstallCodeView(false);
    InstallGridCopy(false);
    InstallGridFieldSearch(false);
    InstallExportTargets(false);
    InstallPdfFormFilling(false);
    InstallBandedGridDrawing(false);
    InstallRtfTemplateDrawing(false);
    InstallLogMessageDefault(false);
    InstallHelpViewerDummy(false);
    InstallCnfDef(false);
    InstallCodesMainKeyIncrement(false);
    InstallBeforeRunDefault(false);
    InstallShowAboutOnStart(false);
    // Between this step and the one before it lie, in the start branch, the four settings that are
    // not undone: the keyboard layout, the wait cursor, the update delay and the rich-text
    // look-up. They remain in force after the stop.
    InstallStandardDialogHooks(false);
    InstallSimpleCnfErrorHandlers(false);
    InstallAuthorizationForms(false);
    InstallAuthorizationHandlers(false);
    InstallRecordInput(false);
    InstallResponsiblePreset(false);
    InstallObjectDescriptionDefault(false);
    InstallProjectDefaultsDialog(false);
    InstallFormDefaults(false);
    InstallFormsLibrary(false);
    InstallDateFieldsPreset(false);
    InstallVisualIdleControllers(false);
  }
}

// May be called more than once: each unit counts for itself, so a second call installs nothing,
// but it has to be matched by its own StopTarqCommon. The data-layer defaults and the class names
// are in place before the first visual installer runs.
void StartTarqCommon() {
  TarqCommon_cnstr0(true);
  TarqCommon_Registration(true);
  TarqCommon_cnstr(true);
}

// The visual layer's handlers are removed while the data-layer defaults still stand. After two
// starts the first call takes each counter from 2 to 1 and removes nothing; the second takes them
// to 0 and undoes the units. A call without a start changes nothing.
void StopTarqCommon() {
  TarqCommon_cnstr(false);
  TarqCommon_Registration(false);
  TarqCommon_cnstr0(false);
}
