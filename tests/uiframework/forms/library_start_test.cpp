// The framework library's start and end: the classes stored forms name are
// found, a second start only counts, and the end takes away every handler
// the start put on the application list; the defaults the start adds, and
// the settings it makes for the rest of the run (the wait cursor of data
// opens, the action update delay, rich-text commands on their own editor).
#include "uiframework/forms/library_start.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextEdit>
#include <map>
#include <string>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/actions.h"
#include "platform/rtl/object.h"
#include "platform/widgets/action_update.h"
#include "platform/widgets/rich_view.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/array_dataset.h"
#include "tests/support/handler_counts.h"
#include "uiframework/datasets/data_wait.h"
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
        Case{"KQ57V87TC", "configuration before the run"}, Case{"30HOE783E", "date presets"}}) {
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

}  // namespace
