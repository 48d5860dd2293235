/*
 * Turns the table behind an event into a list of slot names and calls those slots one after
 * another. The list functions only compute names and touch no event, while the handlers take the
 * table from the event's data, ask the matching list function and pass the result to CallSlots.
 * The order of names in a list is therefore the order in which the routines run. Apart from the
 * technical data frames, which get a record of their own, the slots receive the handler's own
 * event.
 */
#include "app/workspace/workspace_attach.h"

#include "app/records/lock_checkers.h"
#include "app/records/registration_lock_frame.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "descriptions/db_const.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_forms.h"
#include "uiframework/forms/cards/tech_data_frame.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/input/record_control.h"
#include "uiframework/shell/row_command_access.h"

namespace {

// Gives an empty string both for a null dataset and for one that has no table name, so callers
// test a single case.
std::string TableOf(TObject* DataSet) {
  std::string table;
  return DataSet != nullptr && TryGetTableName(DataSet, table) ? table : std::string();
}

void CallSlots(const std::vector<std::string>& Names, TComEvent& Event) {
  for (const std::string& name : Names) CallEventSlot(name, Event);
}

struct TTableSlots {
  const char* Table;
  std::vector<std::string> Slots;
};

}  // namespace

// The fixed rows are searched first and the first match wins. The two protocol tables are handled
// after them because they share two handlers, to which each then adds one of its own at the end.
std::vector<std::string> CardHandlerSlots(const std::string& Table) {
  static const std::vector<TTableSlots> rows = {
      {"REGISTRY", {"TFHKaloRegistry"}},       {"PERSON", {"CardHandlers_PERSON"}},
      {"HOSTSIDE", {"CardHandlers_HOSTSIDE"}}, {"DOCUMENT", {"CardHandlers_DOCUMENT"}},
      {"COMPANY", {"TFHKaloCompany"}},         {"REG_FILE", {"TFHGraphicFormatChecker"}},
      {"PR_FILE", {"TFHKaloPR_FILE"}},         {"PREDREG", {"CardHandlers_PREDREG"}},
      {"PERS_RF", {"CardHandlers_PERS_RF"}},   {"REG_RF", {"CardHandlers_REG_RF"}},
      {"LEG_REPR", {"CardHandlers_LEG_REPR"}}, {"V_GRUPP", {"CardHandlers_V_GRUPP"}},
  };
  for (const TTableSlots& row : rows)
    if (AnsiSameText(Table, row.Table)) return row.Slots;
  if (AnsiSameText(Table, "REG_PROT") || AnsiSameText(Table, "REGPR_RF")) {
    std::vector<std::string> names = {"TFHChangeAnswerDateCaption", "TFHExportedFileSave"};
    if (Table == "REG_PROT") names.push_back("CardHandlers_REG_PROT");
    if (Table == "REGPR_RF") names.push_back("CardHandlers_REGPR_RF");
    return names;
  }
  return {};
}

// Plug-ins come first and colourings after them. For example, REGISTRY on a desktop with Colored
// true gives the help plug-in and then two colourizers, three names in all; with Colored false
// only the help plug-in remains, and off the desktop only the two colourizers.
std::vector<std::string> BrowserSlots(const std::string& Table, int AccessLevel, bool OnDesktop,
                                      bool Colored) {
  const auto is = [&](const char* Name) { return AnsiSameText(Table, Name); };
  std::vector<std::string> names;
  if (is("PROTOCOL") && AccessLevel == 0) names.push_back("TKaloRepeatExportToTerritoryPlugIn");
  if (is("ADDR_REG")) {
    names.push_back("TAddrRegChangeActualityPlugin");
  } else if (is("PREDREG")) {
    names.push_back("TCreateRegistryRecordPlugIn");
  } else if (is("REG_PROT") || is("REGPR_RF")) {
    names.push_back("TExportedFileSavePlugIn");
  } else if ((is("REG_RF") || is("REGISTRY")) && OnDesktop) {
    names.push_back("TShowRegistryHelpPlugin");
  }
  // Only the colourings depend on this flag; the plug-ins gathered above are returned either way.
  if (!Colored) return names;
  if (is("REGISTRY")) {
    names.insert(names.end(),
                 {"TRegistryRecordColorizerHandler", "TRegistryStatusRecordColorizerHandler"});
  } else if (is("REG_RF")) {
    names.insert(names.end(),
                 {"TRegRFRecordColorizerHandler", "TRegRFStatusRecordColorizerHandler"});
  } else if (is("REG_PROT")) {
    names.push_back("TRegProtRecordColorizerHandler");
  } else if (is("REGPR_RF")) {
    names.push_back("TRegPrRFRecordColorizerHandler");
  }
  return names;
}

// The list is never empty: a table without lock checkers, and even an empty table name, still gets
// the first entry. That is why the calling handler tests for an empty name itself.
std::vector<std::string> CheckerSlots(const std::string& Table) {
  std::vector<std::string> names = {"TRCACDisableAccess"};
  for (std::string_view name : LockCheckerClasses(Table)) names.emplace_back(name);
  return names;
}

std::vector<std::string> ValidatorSlots(const std::string& Table) {
  const auto is = [&](const char* Name) { return AnsiSameText(Table, Name); };
  if (is("REG_RF")) return {"TRegistryRFDateValidator"};
  if (is("SNILS")) return {"TKaloSNILSValidator"};
  if (is("LEG_REPR")) return {"LegReprDocumentValidators"};
  return {};
}

// Unlike the card and browser lists, this one compares the table name exactly, letter case
// included.
std::vector<std::string> TechDataFrameSlots(const std::string& Table) {
  if (Table == "REGISTRY") return {"AddRegistrationLockFrame", "AddRegistrationCheckFrame"};
  if (Table == "REG_RF") return {"AddRegistrationLockFrame"};
  return {};
}

void hnd_PrepareCardForm(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_RowCommandForm*>(Event.Data);
  CallSlots(CardHandlerSlots(TableOf(data->NewDataSet)), Event);
}

void hnd_TableBrowserPrepare(void*, TComEvent& Event) {
  PassEvent(Event);
  TTableBrowser* browser =
      static_cast<TEvent_TableBrowser_Prepare*>(Event.Data)->Connector->Browser;
  // The attribute marks a browser inside a card section, so its absence (a null value) is what
  // turns colouring on.
  const bool colored = browser->get_Attr(kSectionBrowserAttr).IsNull();
  CallSlots(
      BrowserSlots(browser->TableName(), UserAccessLevel, IsPlacedOnDesktop(browser), colored),
      Event);
}

void hnd_CollectRowCommandCheckers(void*, TComEvent& Event) {
  PassEvent(Event);
  const std::string table =
      TableOf(static_cast<TEvent_CollectRowCommandCheckers*>(Event.Data)->DataSet);
  // This test comes after PassEvent, so the event is passed on even when the dataset has no table
  // name; only the checkers are left out.
  if (table.empty()) return;
  CallSlots(CheckerSlots(table), Event);
}

// Answers for one layout and one table, and leaves the event untouched for any other. The slot is
// expected to put its form into the event data: Handled becomes true only when the slot call
// succeeded and a form is there. When the call returns false, Handled keeps its value.
void hnd_CreateTableBrowserForm(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_CreateTableBrowserForm*>(Event.Data);
  if (data->LayoutName != "LayoutWithFrame" || !AnsiSameText(data->TableName, "REG_FILE")) return;
  if (CallEventSlot(kScansListFormSlot, Event)) Event.Handled = data->Form != nullptr;
}

void workspace::hnd_PrepareRecordController(void*, TComEvent& Event) {
  TDataSetRecordController* controller =
      static_cast<TEvent_RecordController*>(Event.Data)->Controller;
  const std::string table = TableOf(controller->DataSet());
  const auto is = [&](const char* Name) { return AnsiSameText(table, Name); };
  // The flag is set before the validators run, so their routines already find it on the
  // controller. For other tables the controller keeps its own setting.
  if (is("REGISTRY") || is("REG_RF") || is("PREDREG")) controller->DeletePrepostedOnCancel = true;
  CallSlots(ValidatorSlots(table), Event);
}

void hnd_PrepareTechDataFrame(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_PrepareTechDataFrame*>(Event.Data);
  const std::string table = TableOf(data->Form->MainDataSet());
  if (table.empty()) return;
  PassEvent(Event);
  // The frame routines expect a different data record from the one that arrived, so they get an
  // event of their own. Both the record and the event live on this stack frame, so a routine must
  // not keep a pointer to either after it returns, and a Handled flag it sets does not reach the
  // incoming event.
  TEvent_AddRegistrationLockFrame frame{data->Form, data->Frame};
  TComEvent event{};
  event.Data = &frame;
  CallSlots(TechDataFrameSlots(table), event);
}
