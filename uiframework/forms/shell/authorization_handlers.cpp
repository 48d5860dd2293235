/*
 * Event handlers that impose the rules of the rights tables on whatever record controller, browser
 * row or card the framework is handling at the moment. Most of the work happens when a record
 * controller is prepared: the table's name decides which presets it gets and which checks are
 * attached to its dataset, where they run later, at post or delete. The other handlers each answer
 * one application event, and leave it unhandled when it does not concern them. Installation and
 * removal go through one function, which must name the same handlers both times.
 */
#include "uiframework/forms/shell/authorization_handlers.h"

#include <string>

#include "core/bus/bus.h"
#include "core/sys/resources.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/object_descriptions.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/cards/form_rec_notify.h"
#include "uiframework/forms/layouts/layout_manager.h"
#include "uiframework/forms/shell/action_object_commands.h"
#include "uiframework/input/record_control.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/elem_right_handler.h"
#include "uiframework/shell/right_object_description.h"
#include "uiframework/shell/rights_guards.h"

namespace {

using TGuard = void (*)(TCustomConnection*, TDataSet*);

// A dataset handler that runs one guard on the dataset and its connection.
template <TGuard Guard>
void RunGuard(void*, TComEvent& event) {
  // The guard is a template argument, so each one yields a plain function that needs no context
  // object. The guard returns nothing and does not see the event, so a refusal has to come out of
  // it as an exception.
  TDataSet* dataSet = static_cast<TEvent_DataSet_Notify*>(event.Data)->DataSet;
  Guard(GetIDataSetWithConnection(dataSet)->GetDBConnection(), dataSet);
}

// Attaches to this one dataset, not to the application, so other datasets on the same table need
// their own call.
void Attach(TDataSet* DataSet, std::string_view Event, void (*Handler)(void*, TComEvent&)) {
  InstallEventHandler(DataSet, Event, ProcToEventHandler(Handler));
}

void hnd_PrepareRecordController(void*, TComEvent& event) {
  TDataSetRecordController* controller =
      static_cast<TEvent_RecordController*>(event.Data)->Controller;
  TDataSet* dataSet = controller->DataSet();
  std::string table;
  // This runs for the controllers of other tables as well; one without a dataset or a table name
  // is left as it is.
  if (dataSet == nullptr || !TryGetTableName(dataSet, table)) return;
  // The tests from here on are separate ifs because one table can match several: "RTSUBROL" may
  // become view-only here and still gets its post check below.
  if ((table == "RTELRIGT" || table == "RTRTOBAT" || table == "RTSUBROL") &&
      dataSet->get_Attr(kRightsDetailAttr).IsNull())
    controller->SetViewOnly(true);
  if (table == "RTSUBROL") Attach(dataSet, kEvBeforePost, &RunGuard<&CheckSubRolePost>);
  if (table == "RTATOBSB") Attach(dataSet, kEvBeforePost, &RunGuard<&CheckAttributeBindingPost>);
  // Used twice: it decides whether the use of a new role is fixed, and it is the mark written into
  // new records.
  const int32_t developer = GetRolesDeveloper();
  if (table == "RTROLES") {
    // Local administrators make ordinary roles only.
    controller->AddPreset({"ВидПримен", Variant(kOrdinaryRole),
                           developer == kLocalAdministrator ? fpkFixed : fpkNonFixed});
    Attach(dataSet, kEvBeforePost, &RunGuard<&CheckRolePost>);
  }
  // New records of the rights model carry the mark of this installation.
  if (table != "RTROLDEV" && dataSet->FindField("РазрабРоли") != nullptr)
    controller->AddPreset({"РазрабРоли", Variant(developer), fpkFixed});
  if (table == "RTELRIGT") new TElemRightHandler(dataSet);  // freed with the dataset
  if (table == "USERS") {
    Attach(dataSet, kEvBeforePost, &RunGuard<&CheckUserPost>);
    Attach(dataSet, kEvBeforeDelete, &RunGuard<&CheckUserDelete>);
  }
}

// A delete of a record that may not change does nothing.
void hnd_PerformBrowserRowCommand(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_TableBrowser_RowCommand*>(event.Data);
  if (data->Command != ROW_DELETE) return;
  TDataSet* dataSet = data->Browser->GetDataSet();
  // Marking the event handled without acting is what swallows the delete; the user gets no message
  // from here. Other commands, and a browser without a dataset, pass on to the usual processing.
  if (dataSet != nullptr && !IsRightsRecordChangeable(data->Browser->Connection(), dataSet))
    event.Handled = true;
}

// A rights record that may not change is shown read-only in its card.
void hnd_RecordInForm(void*, TComEvent& event) {
  TDataSetRecordController* controller = static_cast<TEvent_RecordInForm*>(event.Data)->Controller;
  TDataSet* dataSet = controller != nullptr ? controller->DataSet() : nullptr;
  ComPtr<IDataSetWithConnection> intf;
  // The check needs a connection, so a dataset that offers none is passed over and its card stays
  // as it was.
  if (dataSet == nullptr || !TryGetIDataSetWithConnection(dataSet, intf)) return;
  if (!IsRightsRecordChangeable(intf->GetDBConnection(), dataSet))
    controller->SetRecordReadOnly(true);
}

// The built-in list layout of right objects, asked for by its name.
constexpr char kRightObjectLayoutName[] = "FZA5OQEGA";
constexpr char kRightObjectLayout[] = "{CA42EB83-F7C8-4CB3-B1C7-F5E45CF949CE}";

bool IsRightObjectLayout(const std::string& Table, const std::string& Kind) {
  // The table's name is compared without regard to case, the layout's name exactly: "rtrtobj" with
  // "FZA5OQEGA" matches, "RTRTOBJ" with "fza5oqega" does not.
  return AnsiSameText(Table, "RTRTOBJ") && Kind == kRightObjectLayoutName;
}

void hnd_RightObjectLayoutStream(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetTableLayoutStream*>(event.Data);
  if (!IsRightObjectLayout(data->TableName, data->Kind)) return;
  // Ownership leaves with release(): whoever raised the event must free the stream.
  data->Stream = GetComponentStream(kRightObjectLayout).release();
  event.Handled = true;
}

void hnd_RightObjectLayout(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_GetTableLayout*>(event.Data);
  if (!IsRightObjectLayout(data->TableName, data->Kind)) return;
  // The same layout as the stream handler gives, but as a built component, so both ways of asking
  // must keep to the same resource.
  data->Layout = LoadComponent(nullptr, kRightObjectLayout);
  event.Handled = true;
}

}  // namespace

void InstallAuthorizationHandlers(bool Install) {
  // Leaves before removal as well as before installation, so the answer must not change between
  // the two calls, or the handlers would stay installed.
  if (OldAuthorization(kMainModule)) return;
  const TComEventHandler prepare = ProcToEventHandler(&hnd_PrepareRecordController);
  const TComEventHandler perform = ProcToEventHandler(&hnd_PerformBrowserRowCommand);
  const TComEventHandler inForm = ProcToEventHandler(&hnd_RecordInForm);
  const TComEventHandler describe = ProcToEventHandler(&hnd_DescribeRightObject);
  const TComEventHandler layoutStream = ProcToEventHandler(&hnd_RightObjectLayoutStream);
  const TComEventHandler layout = ProcToEventHandler(&hnd_RightObjectLayout);
  if (Install) {
    InstallActionObjectCommands(true);
    InstallAppEventHandler(kEvPrepareRecordController, prepare);
    InstallAppEventHandler(kEvPerformBrowserRowCommand, perform);
    InstallAppEventHandler(kEvRecordInForm, inForm);
    InstallAppEventHandler(kEvGetObjectDescription, describe);
    InstallAppEventHandler(kEvGetTableLayoutStream, layoutStream);
    InstallAppEventHandler(kEvGetTableLayout, layout);
  } else {
    // A handler added to the branch above needs its removal here. The action object commands,
    // installed first, are removed last.
    RemoveAppEventHandler(kEvGetTableLayout, layout);
    RemoveAppEventHandler(kEvGetTableLayoutStream, layoutStream);
    RemoveAppEventHandler(kEvGetObjectDescription, describe);
    RemoveAppEventHandler(kEvRecordInForm, inForm);
    RemoveAppEventHandler(kEvPrepareRecordController, prepare);
    RemoveAppEventHandler(kEvPerformBrowserRowCommand, perform);
    InstallActionObjectCommands(false);
  }
}
