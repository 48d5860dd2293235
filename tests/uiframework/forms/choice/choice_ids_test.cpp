// The identifiers other packages answer and send about choosing related
// records: events, attributes and request names are stored texts that must
// not drift, and the event records keep their field order (other packages
// fill them in that order).
#include <gtest/gtest.h>

#include <string_view>

#include "uiframework/forms/browser/sync_layouts.h"
#include "uiframework/forms/choice/choice_form.h"
#include "uiframework/forms/choice/choice_validation.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/choice/db_object_choice_controller.h"
#include "uiframework/forms/choice/marked_rows.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/input/meaning_edit.h"
#include "uiframework/forms/input/meaning_lookup.h"
#include "uiframework/input/row_commands.h"

namespace {

// Each text is typed out a second time here, so editing a constant alone fails the test. A
// deliberate change has to be made in both places, and it cuts off whatever still uses the old
// text.
TEST(ChoiceIds, TheStoredIdentifiers) {
  // Holding both sides as string_view makes the comparison go by content; two plain character
  // pointers would be compared by address.
  const std::pair<std::string_view, std::string_view> ids[] = {
      {kEvPrepareChoiceBrowser, "4HKQ1RKC"},
      {kEvAppPrepareChoiceBrowser, "BTPYXVESC"},
      {kEvValidateChoiceCandidate, "IWTFNQ1N4"},
      {kMarkedRecordsRequest, "87K96F2Z1"},
      {kOneKeyForChangeAttr, "C8ITJS7D8"},
      {kEvRemoveRowFromChoice, "7IXJBCCCT"},
      {kEvMDBGridToggleRowMark, "IHDFXRTEW"},
      {kEvMDBGridIsRowMarked, "6UAYDOCKO"},
      {kEvMDBGridMarkedCount, "JVNJJK4ZS"},
      {kEvMDBGridSetRowMarks, "6VPAVPZ7S"},
      {kEvMDBGridGetRowMarks, "BUCTA930O"},
      {kEvGetDBObjectChoiceParams, "7Z4TOKQBE"},
      {kEvPrepareDBObjectChoice, "55KF8CDYN"},
      {kPreparedChoiceAttr, "ECKV63HGV"},
      {kControllerRequestName, "BTUFLZ2RV"},
      {kEvDBObjectChoiceGetDescription, "1I4AVSJHI"},
      {kEvAppDBObjectChoiceGetDescription, "27N385K12"},
      {kEvDBObjectChoiceEllipsis, "1UVP1Z1RA"},
      {kEvAppDBObjectChoiceEllipsis, "2KEHEC2AU"},
      {kEvDBObjectChoiceValidate, "JKSWYD1H9"},
      {kEvAppDBObjectChoiceValidate, "D78F8ULZ1"},
      {kChoiceKeyRequest, "9F772TOEJ"},
      {kMeaningSearchRequest, "9YCNATCN5"},
      {kEvMeaningEditGetMeanStrKeyVPair, "9YGZ3W7XC"},
      {kEvMeaningEditOpenList, "H387858DC"},
      {kAttrMeaningLookupError, "9ZMCZAX4H"},
      {kAttrMeaningProgrammatic, "KPMZ3RY8W"},
      {kEvCreateInputController, "CJ4661IHK"},
  };
  // EXPECT_EQ carries on after a mismatch, so one run reports each identifier that differs, with
  // both texts.
  for (const auto& [id, stored] : ids) EXPECT_EQ(id, stored);
}

// The order is checked by the compiler: swapping Choice and Form in the first record, for
// instance, stops this file from building. A newly added field can still compile without being
// named here, so it should be added to the list by hand.
TEST(ChoiceIds, TheRecordsKeepTheirFieldOrder) {
  // Designated initializers compile only in declaration order.
  [[maybe_unused]] TEvent_DBObjectChoice_PrepareChoiceBrowser prepare{.Choice = nullptr,
                                                                      .Form = nullptr,
                                                                      .Browser = nullptr,
                                                                      .IsMultiChoice = true,
                                                                      .Adapter = nullptr};
  // Order matters most here: TableName, KeyName and LayoutName all take texts, and four flags
  // stand side by side. Code that fills the record by position would still compile after a swap
  // within either group and silently pass the wrong setting.
  [[maybe_unused]] TDBObjectChoiceParams params{.TableName = "DICT",
                                                .KeyName = "КОД",
                                                .LayoutName = "",
                                                .HasValueEdit = true,
                                                .HasDescription = true,
                                                .HasEllipsis = true,
                                                .AllowChoice = true,
                                                .MeaningEditMode = mem_Yes,
                                                .MeaningFieldName = "НАЗВАНИЕ"};
  // Uses the params record built above, so that one has to be declared first.
  [[maybe_unused]] TEvent_GetDBObjectChoiceParams get{.Frame = nullptr, .Params = params};
  [[maybe_unused]] tEvent_DBObjectChoice_GetObjectDescription description{.Choice = nullptr,
                                                                          .Description = ""};
  [[maybe_unused]] TEvent_DBObjectChoice_Ellipsis ellipsis{.Choice = nullptr, .Result = false};
  // Connection comes before Choice here, while the prepare, description and ellipsis records begin
  // with Choice.
  [[maybe_unused]] TEvent_DBObjectChoice_Validate validate{
      .Connection = nullptr, .Choice = nullptr, .DataSet = nullptr, .Interactive = true};
  // The numbers are fixed along with the names. A new mode placed between mem_Auto and mem_No
  // would shift mem_No to 2 and mem_Yes to 3, changing what an already stored or passed number
  // means; a new mode belongs after mem_Yes.
  EXPECT_EQ(static_cast<int>(mem_Auto), 0);
  EXPECT_EQ(static_cast<int>(mem_No), 1);
  EXPECT_EQ(static_cast<int>(mem_Yes), 2);
}

}  // namespace
