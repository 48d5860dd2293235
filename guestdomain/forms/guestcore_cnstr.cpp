#include "guestdomain/forms/guestcore_cnstr.h"

#include <filesystem>
#include <string>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/python/py_engine.h"
#include "guestdomain/checks/date_time_check.h"
#include "guestdomain/common/record_rules.h"
#include "guestdomain/forms/address/address_card.h"
#include "guestdomain/forms/change_actuality_plugin.h"
#include "guestdomain/forms/choice_origin.h"
#include "guestdomain/forms/document_card.h"
#include "guestdomain/forms/legal_representative_switch.h"
#include "guestdomain/forms/network_cache_check.h"
#include "guestdomain/forms/person_cards.h"
#include "guestdomain/forms/residence_document.h"
#include "guestdomain/forms/russian_address_switch.h"
#include "guestdomain/forms/snils_card.h"
#include "guestdomain/wiring/guestcore_app_handlers.h"
#include "guestdomain/wiring/guestcore_object_descriptions.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/forms/sections/request_sections.h"
#include "uiframework/input/compound_keys.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/record_doubling.h"
#include "uiframework/shell/row_command_checkers.h"

namespace {

constexpr TGuestcoreCardFrame kCardFrames[] = {
    {"ADDRESS", "{5D6102FA-F4D0-4D0B-9F9F-C5956175E362}"},
    {"ADDROBJ", "{31DE096F-C706-4E6F-8FFF-A5502DACF73B}"},
    {"COMPANY", "{B2734C4D-E5E0-4B04-AA71-449901C66565}"},
    {"DOCUMENT", "{AD89DC42-CD02-491F-9AC7-100721A16586}"},
    {"FRG_ADDR", "{4EA6ADB8-CCCE-49F3-A439-50389A751167}"},
    {"HOSTSIDE", "{39F1AB9B-E8F6-4C32-A839-71231ED73FE7}"},
    {"LEG_REPR", "{9E89903D-53BE-4C8F-88AF-73C25BB932A3}"},
    {"MDF_ADDR", "{F1A6CC4F-A6BA-4BDF-A91A-CC6F78F8EF61}"},
    {"PERS_RF", "{DEF9EB42-B2D0-4931-908F-2065E69AFD91}"},
    {"PERSON", "{7BFB294F-D5D8-45E1-8DA9-AA889515CC71}"},
    {"PRJ_PROT", "{6B3385AA-B1C1-44AB-ADF3-39BF71414ACC}"},
    {"REG_RF", "{48FE46A7-0F60-4466-97F6-CED21C0A5A75}"},
    {"REGISTRY", "{07715E49-B875-40E6-ADAA-2BAF30A6059F}"},
    {"S_DISTR", "{3E835440-A975-4DCB-BEE4-933E745141C0}"},
    {"SNILS", "{E860B903-9BB4-4B48-9CD2-E8D39BEF93D3}"},
    {"USERS", "{66E3FF88-AC40-4495-B118-55859C892C72}"},
};

// The address-register browser searches a large table: a typed text waits
// a full second before the search.
constexpr int32_t kAddressObjectsFilterDelayMs = 1000;

void hnd_CreateCard(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_RowCommandForm*>(Event.Data);
  const std::string table = GuestTableName(data->NewDataSet);
  for (const TGuestcoreCardFrame& frame : kCardFrames) {
    if (!AnsiSameText(table, frame.TableName)) continue;
    data->Form = CreateFormByCommand(data->DataSet, data->NewDataSet, std::string(frame.FrameId),
                                     data->Command);
    Event.Handled = data->Form != nullptr;
    return;
  }
}

void hnd_PrepareCard(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_RowCommandForm*>(Event.Data);
  auto* form = As<tCommonViewEditForm>(data->Form);
  if (form == nullptr) return;
  const std::string table = GuestTableName(data->NewDataSet);
  auto is = [&](const char* name) { return AnsiSameText(table, name); };
  if (is("PERSON")) {
    InstallGuestcoreFormHandlers_Person(form);
  } else if (is("DOCUMENT")) {
    new TFHDocument(form);
  } else if (is("ADDRESS")) {
    new TFHAddress(form);
  } else if (is("HOSTSIDE")) {
    new TFHGuestcoreHostSide(form);
  } else if (is("SNILS")) {
    new TFHGuestcoreSNILS(form);
  } else if (is("PERS_RF")) {
    PreparePersonRFForm(form);
  } else if (is("LEG_REPR")) {
    InstallGuestcoreFormHandlers_LegRepr(form);
  } else if (is("REG_RF")) {
    InstallGuestcoreFormHandlers_RegRF(form);
  } else if (is("REGISTRY")) {
    InstallGuestcoreFormHandlers_Registry(form);
  }
}

void hnd_PrepareBrowser(void*, TComEvent& Event) {
  PassEvent(Event);
  TTableBrowserConnector* connector =
      static_cast<TEvent_TableBrowser_Prepare*>(Event.Data)->Connector;
  TTableBrowser* browser = connector->Browser;
  const std::string table = GuestTableName(browser->GetDataSet());
  if (AnsiSameText(table, "COMPANY")) {
    new TCompany_ChangeActualityPlugin(connector);
  } else if (AnsiSameText(table, "HOSTSIDE")) {
    new THostSide_ChangeActualityPlugin(connector);
  } else if (AnsiSameText(table, "ADDROBJ")) {
    if (TGridFilter* filter = GetGridFilterHandler(browser->Grid()))
      filter->SetDelay(kAddressObjectsFilterDelayMs);
  }
}

// A database on a share whose attribute cache the user declines to live
// with ends the program before its window shows.
void hnd_AppRunning(void*, TComEvent&) {
  auto* connection = As<TMeridDB_Connection>(GetDataBaseConnection());
  if (connection == nullptr || connection->DBDName().empty()) return;
  const std::string folder = std::filesystem::path(connection->DBDName()).parent_path().string();
  if (!CheckSMB2CacheParameters(folder)) throw EAbort("");
}

// Opened from the choice FieldName of a card over one of Tables.
bool FromChoice(TDataSet* DataSet, std::string_view FieldName,
                std::initializer_list<std::string_view> Tables) {
  TDBObjectChoice* choice = OpeningChoice(DataSet);
  if (choice == nullptr || choice->FieldName() != FieldName) return false;
  const std::string table = OpeningChoiceTable(DataSet);
  for (std::string_view t : Tables)
    if (AnsiSameText(table, t)) return true;
  return false;
}

bool LegReprAllowed(TDataSet* DataSet) {
  const Variant attr = DataSet->get_Attr(kLegReprInsertAllowedAttr);
  return (!attr.IsNull() && !attr.IsEmpty()) || FromChoice(DataSet, "КодЗакПред", {"REGISTRY"});
}

// Persons and addresses are added only where the guest's data belong
// together; the rows a card makes of its own are never added by hand.
bool InsertRefused(TDataSet* DataSet) {
  const std::string table = GuestTableName(DataSet);
  // A person is entered through its own card, never as a row of another
  // card's section.
  if (AnsiSameText(table, "PERSON") || AnsiSameText(table, "PERS_RF")) {
    return IsSectionDataSet(DataSet);
  }
  if (table == "ADDRESS") return FromChoice(DataSet, "АдрРегистр", {"REGISTRY", "REG_RF"});
  if (table == "MDF_ADDR" || table == "A_N_FIAS") return true;
  if (table == "LEG_REPR") {
    if (LegReprAllowed(DataSet)) return false;
    TDataSet* scrolling = nullptr;
    return !TryGetScrollingDataSet(DataSet, scrolling) || scrolling == nullptr ||
           !LegReprAllowed(scrolling);
  }
  return false;
}

void hnd_CheckRowCommand(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_CheckSchemaRowCommand*>(Event.Data);
  if (data->RowCommand != ROW_DOUBLE && data->RowCommand != ROW_INSERT) return;
  if (!InsertRefused(data->DataSet)) return;
  data->Result = false;
  Event.Handled = true;
}

void SetupApp(std::string_view Id, void (*Handler)(void*, TComEvent&), bool Install) {
  SetupAppEventHandler(Id, ProcToEventHandler(Handler), Install);
}

int gStarts = 0;
// The script engine was started by this unit, which then ends it too, so
// that the interpreter does not outlive the program's libraries.
bool gStartedPython = false;

}  // namespace

std::span<const TGuestcoreCardFrame> GuestcoreCardFrames() { return kCardFrames; }

void SetupGuestcoreHandlers(bool Install) {
  SetupApp(kEvCreateRowCommandForm, &hnd_CreateCard, Install);
  SetupApp(kEvPrepareRowCommandForm, &hnd_PrepareCard, Install);
  SetupApp(kEvAppNeedPresetDefaultDate, &hnd_NeedPresetDefaultDate, Install);
  SetupApp(kEvGetCompoundErrorDefaultMessage, &hnd_GetCompoundErrorDefaultMessage, Install);
  SetupApp(kEvPrepareDBLink, &hnd_PrepareDBLink_DuplicateRules, Install);
  SetupApp(kEvPrepareDBFeature, &hnd_PrepareDBFeature_Triggers, Install);
  SetupApp(kEvTableBrowserPrepare, &hnd_PrepareBrowser, Install);
  InstallGuestcoreObjectDescriptions(Install);
  SetupApp(kEvPrepareRecordController, &hnd_PrepareRecordController, Install);
  InstallCheckDateTimeOnUserLogin(Install);
  SetupApp(kEvAppRunning, &hnd_AppRunning, Install);
  SetupApp(kEvCheckSchemaRowCommand, &hnd_CheckRowCommand, Install);
  SetupApp(kEvCollectAppPresets, &hnd_CollectAppPresets, Install);
  SetupApp(kEvGetDatasetFieldsApp, &hnd_GetDatasetFieldsApp, Install);
  InstallAccObjectDoubleHandler(Install);
}

void GuestcoreCnstr(bool Start) {
  if (Start) {
    if (gStarts++ != 0) return;
    gStartedPython = !pyEngineExists();
    if (gStartedPython) pyCreateEngine();
    SetupGuestcoreHandlers(true);
    return;
  }
  if (gStarts == 0 || --gStarts != 0) return;
  SetupGuestcoreHandlers(false);
  if (gStartedPython) pyDestroyEngine();
  gStartedPython = false;
}
