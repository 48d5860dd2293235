#include "app/cards/document_filter_plugin.h"

#include "app/common/browser_frame_button.h"
#include "core/bus/bus.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/classes/lists.h"
#include "platform/widgets/controls.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_params.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/controls/sactions.h"

TDocumentFilterPlugin::TDocumentFilterPlugin(TTableBrowserConnector* Connector,
                                             std::string RequestName)
    : TTableBrowserPlugIn(Connector), requestName_(std::move(RequestName)) {
  const TBrowserFrameButton made = InsertBrowserFrameButton(
      get_Browser(), kDocumentFilterFrame, kShowAllDocumentsAction, kShowAllDocumentsButton);
  action_ = made.Action;
  button_ = made.Button;
  InstallEventHandler(button_, kEvControlClick,
                      TComEventHandler::Bind<&TDocumentFilterPlugin::hnd_Click>(this));
  InstallEventHandler(action_, kEvActionExecute,
                      TComEventHandler::Bind<&TDocumentFilterPlugin::hnd_Execute>(this));
}

void TDocumentFilterPlugin::hnd_Click(TComEvent& Event) {
  PassEvent(Event);
  if (action_->Enabled()) action_->Execute();
}

void TDocumentFilterPlugin::hnd_Execute(TComEvent& Event) {
  Event.Handled = true;
  TDataSet* ds = get_Browser()->GetDataSet();
  if (RemoveDataSetRequest(ds, requestName_) && ds->Active()) RequeryDataSet(ds);
  action_->SetEnabled(false);
  button_->SetEnabled(false);
}

TDocumentFilterPluginCreator::TDocumentFilterPluginCreator(TTableBrowser* Browser,
                                                           std::string RequestName)
    : browser_(Browser), requestName_(std::move(RequestName)) {
  InstallAppEventHandler(kEvTableBrowserPrepare,
                         TComEventHandler::Bind<&TDocumentFilterPluginCreator::hnd_Prepare>(this));
  InstallEventHandler(Browser, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TDocumentFilterPluginCreator::~TDocumentFilterPluginCreator() {
  RemoveAppEventHandler(kEvTableBrowserPrepare,
                        TComEventHandler::Bind<&TDocumentFilterPluginCreator::hnd_Prepare>(this));
}

void TDocumentFilterPluginCreator::hnd_Prepare(TComEvent& Event) {
  PassEvent(Event);
  TTableBrowserConnector* connector =
      static_cast<TEvent_TableBrowser_Prepare*>(Event.Data)->Connector;
  if (connector->Browser != browser_) return;
  new TDocumentFilterPlugin(connector, requestName_);
}

void OfferDocumentsByRequest(TTableBrowser* Browser, TDataSet* Card, const char* RequestId,
                             const TRequestParamFields& Params) {
  Owned<tRootReq> request(LoadRequestFromRes(ConnectionOfDataSet(Card), "DOCUMENT", RequestId));
  for (const auto& [param, name] : Params) {
    TField* field = Card->FieldByName(name);
    if (!field->IsNull()) SetReqParam(request.get(), param, field->AsInteger());
  }
  AddDataSetRequest(Browser->GetDataSet(), RequestId, request.release());
  new TDocumentFilterPluginCreator(Browser, RequestId);
}
