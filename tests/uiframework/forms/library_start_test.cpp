// The framework library's start and end: the classes stored forms name are
// found, a second start only counts, and the end takes away every handler
// the start put on the application list; the defaults the start adds (the
// project configuration dialog only where no program answered it), and
// the settings it makes for the rest of the run (the wait cursor of data
// opens, the action update delay, rich-text commands on their own editor).
#include "uiframework/forms/library_start.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextEdit>
#include <filesystem>
#include <map>
#include <string>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/startup/net_cnf.h"
#include "platform/classes/actions.h"
#include "platform/rtl/object.h"
#include "platform/widgets/action_update.h"
#include "platform/widgets/rich_view.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/array_dataset.h"
#include "tests/support/handler_counts.h"
#include "tests/support/modal_script.h"
#include "tests/support/sane_config.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"
#include "uiframework/datasets/data_wait.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/forms/input/project_defaults_dialog.h"
#include "uiframework/forms/layouts/edit_form_layout.h"
#include "uiframework/forms/text/rich_text_target.h"
#include "uiframework/forms/text/rtf_editor.h"

namespace {

TEST(LibraryStart, ClassesByNameCountedStartsAndAWholeEnd) {
  // The settings kept for the whole run are made by the first start ever.
  StartTarqCommon();
  StopTarqCommon();
  const std::map<std::string, int> before = AppHandlerCounts();

  StartTarqCommon();
  const std::map<std::string, int> started = AppHandlerCounts();
  EXPECT_NE(started, before);
  // The streamable classes of the framework that this library holds (the
  // rest of the list lands with their own parts).
  for (const char* name : {"TaParamLimitFactory",
                           "taParamLimitFactory_1v",
                           "TBooleanController",
                           "TBooleanControllerFactory",
                           "TCaptionedPanel",
                           "tCmpFieldsReqFactory",
                           "TColumnInfo",
                           "TColumnItem",
                           "TComboBoxHistory",
                           "TCommonController",
                           "TComponentLoader",
                           "TContentLoader",
                           "TContext",
                           "TControlLoader",
                           "TDataSetLayout",
                           "TDataSetLimitFactory",
                           "tDataSetLimitFactory_1v",
                           "TDataSetValueLimitFactory",
                           "tDataSetValueLimitFactory_1v",
                           "TDBEditFrame",
                           "TDBInputCustomBLOB",
                           "TDBMemo",
                           "TDBObject",
                           "TDBObjectChoice",
                           "TDBObjectChoiceController",
                           "TDBObjectPartLinkSpec",
                           "TDBObjectSpec",
                           "TDBObjectTablePartSpec",
                           "TDBObjectVirtualPartSpec",
                           "TDesignedSection",
                           "TDesktopFactory",
                           "tDiffInfo",
                           "tDiffParam",
                           "TDopReqFactory",
                           "tDOWLimitInfo",
                           "tDOWReqFactory",
                           "tFieldInfo",
                           "tFieldViewer",
                           "tFieldViewerFrame",
                           "TFileNameController",
                           "TFileNameControllerFactory",
                           "TGParamLimitFactory",
                           "tGParamLimitFactory_1v",
                           "TGridLayout",
                           "TGrProjReqFactory",
                           "TInput_DBObjectChoice",
                           "TLimitByReqFactory",
                           "TLimitByReqFactory_1v",
                           "TLimitFactory",
                           "tLimitFactory_1v",
                           "tLimitReqFactory",
                           "tLogicReqFactory",
                           "TMemoryDataSet",
                           "TMemRecordFactory",
                           "TOraReqOptions",
                           "TParamLimitFactory",
                           "tParamLimitFactory_1v",
                           "TRecordFactory",
                           "TRecordField",
                           "TRecordField_1v",
                           "TRelLimitFactory",
                           "tRelLimitFactory_1v",
                           "tReqLimitFactory",
                           "TRequestFactory",
                           "tRootReqFactory",
                           "tRsItemFactory",
                           "TSAction",
                           "TSActionList",
                           "TSection_Browser",
                           "TSection_LinkedRecord",
                           "tSectionBrowserLayout",
                           "TSectionLayout",
                           "TSectionList",
                           "TSectionListLayout",
                           "TSGroupBox",
                           "TSImageList",
                           "TMeridDB_BytesField",
                           "TMeridDB_Record",
                           "TSPageControl",
                           "TSTabSheet",
                           "tStringItem",
                           "TSyntaxMemo",
                           "TTableBrowser",
                           "TTableBrowserFormFactory",
                           "TTableBrowserLayout",
                           "TTableDataSource",
                           "TTableSpecFactory",
                           "TTBXDock",
                           "TTBXItem",
                           "TTBXJoiner",
                           "TTBXToolbar",
                           "TTechDataFrame",
                           "tTechInfoRequest",
                           "TTextBoxFormFactory",
                           "tTransfInfo",
                           "TVirtualFieldsLink",
                           "TAREditRep",
                           "tARFieldFactory",
                           "tARFStrFactory",
                           "tARFNodeFactory",
                           "tARFDBFieldFactory",
                           "tFDItemFactory",
                           "tFSColFactory",
                           "tFFStrFactory",
                           "tRFStrFactory",
                           "tRFNullFactory",
                           "tRFPartValueFactory",
                           "tRFParamFactory",
                           "tRFCalcFactory",
                           "tRFExceptionFactory",
                           "tRFShNameFactory",
                           "tRFFlNameFactory",
                           "tRFNumberFactory",
                           "tRFGroupTotalFactory",
                           "tRFReportFactory",
                           "tRFPictureFactory",
                           "tRFValueFactory",
                           "tRFPageBreakFactory"})
    EXPECT_NE(GetClass(name), nullptr) << name;
  // Card layouts stored under their old class name read as layouts.
  EXPECT_EQ(GetClass("TCommonViewEditFormFactory"), TCommonViewEditFormLayout::StaticClass());

  // A second start only counts: nothing is installed twice, and its stop
  // leaves the first start in place.
  StartTarqCommon();
  EXPECT_EQ(AppHandlerCounts(), started);
  StopTarqCommon();
  EXPECT_EQ(AppHandlerCounts(), started);

  StopTarqCommon();
  EXPECT_EQ(AppHandlerCounts(), before);
  // A stop without a start changes nothing.
  StopTarqCommon();
  EXPECT_EQ(AppHandlerCounts(), before);
}

// Each default the start adds beside what the program answers itself is on
// the application list while the library runs and gone after its end.
TEST(LibraryStart, DefaultsAreInstalledAndRemoved) {
  StartTarqCommon();
  StopTarqCommon();
  std::map<std::string, int> before = AppHandlerCounts();
  StartTarqCommon();
  std::map<std::string, int> started = AppHandlerCounts();
  StopTarqCommon();
  std::map<std::string, int> stopped = AppHandlerCounts();
  struct Case {
    const char* id;
    const char* what;
  };
  for (const Case& c :
       {Case{"I2TOFTS2H", "font of a string grid"},
        Case{"L1RCKW6TC", "project configuration dialog"},
        Case{"KQ57V87TC", "configuration before the run"}, Case{"30HOE783E", "date presets"},
        Case{"KYP01N1Y6", "duplicate control of a link"},
        Case{"B6D6WTL1A", "a post refused as a duplicate"}}) {
    EXPECT_GT(started[c.id], before[c.id]) << c.what;
    EXPECT_EQ(stopped[c.id], before[c.id]) << c.what;
  }
}

class LibraryStartSettings : public WidgetsTest {
 protected:
  void SetUp() override { StartTarqCommon(); }
  void TearDown() override { StopTarqCommon(); }
  static bool Busy() {
    return QGuiApplication::overrideCursor() != nullptr &&
           QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
  }
};

// While a dataset opens the cursor is busy, also through an open nested in
// another's after-open, and it is back once the outer open ends.
TEST_F(LibraryStartSettings, DataOpensShowTheBusyCursor) {
  ASSERT_FALSE(Busy());
  TArrayDataSet outer, inner;
  for (TArrayDataSet* rows : {&outer, &inner}) {
    rows->FieldDefs()->Add("A", ftString, 10);
    rows->AddRow({Variant("x")});
  }
  static std::vector<bool> seen;
  static TArrayDataSet* nested = nullptr;
  seen.clear();
  nested = &inner;
  InstallEventHandler(&outer, kEvAfterOpen, ProcToEventHandler([](void*, TComEvent&) {
    seen.push_back(Busy());
    nested->Open();
    seen.push_back(Busy());
  }));
  outer.Open();
  EXPECT_EQ(seen, (std::vector<bool>{true, true}));
  EXPECT_TRUE(inner.Active());
  EXPECT_FALSE(Busy());
  EXPECT_FALSE(DataWaitActive());
  outer.Close();
  EXPECT_FALSE(Busy());
  // A failed open leaves no busy cursor behind.
  TArrayDataSet failing;
  failing.FieldDefs()->Add("A", ftString, 10);
  InstallEventHandler(&failing, kEvAfterOpen,
                      ProcToEventHandler([](void*, TComEvent&) { throw EAbort(); }));
  EXPECT_THROW(failing.Open(), EAbort);
  EXPECT_FALSE(Busy());
}

TEST_F(LibraryStartSettings, ActionsUpdateEvery250MsAndRichTextCommandsStayOnTheirEditor) {
  EXPECT_EQ(ActionUpdateDelay(), 250);
  // Another rich-text editor has the focus; the window's command still
  // goes to its own document.
  TForm other(nullptr);
  auto* focused = new TRichView(&other);
  focused->SetParent(&other);
  static TRichView* inUse = nullptr;
  inUse = focused;
  EXPECT_EQ(RichTextEditorLookup(nullptr), nullptr);
  TForm window(nullptr);
  auto* editor = new TFrame_rvEditor(&window);
  editor->SetParent(&window);
  editor->Edit()->setPlainText(QStringLiteral("свой"));
  editor->ActionNamed("rvActionSelectAll")->Execute();
  EXPECT_TRUE(editor->Edit()->textCursor().hasSelection());
  // A look-up that names the focused editor would have taken the command.
  TRichTextEditorLookup saved = RichTextEditorLookup;
  RichTextEditorLookup = [](TBasicAction*) { return inUse; };
  editor->Edit()->moveCursor(QTextCursor::End);
  editor->ActionNamed("rvActionSelectAll")->Execute();
  EXPECT_FALSE(editor->Edit()->textCursor().hasSelection());
  RichTextEditorLookup = saved;
}

// A program's own answer to the configuration dialog, installed above the
// library's: it answers and marks the event handled.
void ProgramConfigureDialog(void*, TComEvent& Event) {
  static_cast<TEvent_ConfigureDialog*>(Event.Data)->Result = true;
  Event.Handled = true;
}

// The project's network configuration, which a saved dialog writes, in the
// test's own folder.
std::string gNetCnfFile;
void AnswerNetCnfFile(void*, TComEvent& Event) {
  static_cast<tEvent_GetNetCnfFilename*>(Event.Data)->FileName = gNetCnfFile;
  Event.Handled = true;
}

// The library's configuration dialog opens only when nobody answered the
// event and there is a configuration to edit; the user's choice is the
// answer, and a saved one is written out.
TEST_F(LibraryStartSettings, TheProjectDefaultsDialogAnswersOnlyWhenNobodyElseDid) {
  SaneConfig noScanners(0);  // the dialog lists the attached scanners
  TempDir dir;
  gNetCnfFile = dir / "HOTEL.CNF";
  SetupAppEventHandler(kEvGetNetCnfFilename, ProcToEventHandler(&AnswerNetCnfFile), true);
  struct Case {
    const char* name;
    bool programAnswers;
    bool configured;
    TModalResult choice;  // mrNone: no window expected
    bool result;
  };
  for (const Case& c : {
           Case{"the program answers", true, true, mrNone, true},
           Case{"no configuration record", false, false, mrNone, false},
           Case{"the user cancels", false, true, mrCancel, false},
           Case{"the user saves", false, true, mrOk, true},
       }) {
    SCOPED_TRACE(c.name);
    if (c.configured) InitConfigure();
    if (c.programAnswers)
      SetupAppEventHandler(kEvConfigureDialog, ProcToEventHandler(&ProgramConfigureDialog), true);
    std::vector<std::string> captions;
    TEvent_ConfigureDialog data{nullptr, !c.result};
    {
      ModalScript windows({[&](TCustomForm* form) {
        captions.push_back(form->Caption());
        WindowShot(form, "project_defaults.png");
        form->SetModalResult(c.choice);
      }});
      SendEvent(GetAppEventList(), kEvConfigureDialog, &data);
    }
    EXPECT_EQ(data.Result, c.result);
    EXPECT_EQ(std::filesystem::exists(gNetCnfFile), c.choice == mrOk);
    EXPECT_EQ(captions, c.choice == mrNone ? std::vector<std::string>{}
                                           : std::vector<std::string>{_SProjectDefaultsCaption});
    if (c.programAnswers)
      SetupAppEventHandler(kEvConfigureDialog, ProcToEventHandler(&ProgramConfigureDialog), false);
    DoneConfigure();
  }
  SetupAppEventHandler(kEvGetNetCnfFilename, ProcToEventHandler(&AnswerNetCnfFile), false);
}

}  // namespace
