// The framework library's start and end: the classes stored forms name are
// found, a second start only counts, and the end takes away every handler
// the start put on the application list.
#include "uiframework/forms/library_start.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/bus/bus.h"
#include "platform/rtl/object.h"
#include "tests/support/handler_counts.h"
#include "uiframework/forms/layouts/edit_form_layout.h"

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

}  // namespace
