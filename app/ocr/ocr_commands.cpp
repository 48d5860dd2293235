/*
 * Hooks two application events to hang the zone reading on a browser and on a picture view. Both
 * handlers let the rest of their chain run first, then look into the event's data and create an
 * object bound to the connector or to the input. A click on the browser's button goes through the
 * action, whose update handler sets the enabled state that the click then obeys. The tool bar has
 * an action of its own and ends in the same ShowBlobMRZ.
 */
#include "app/ocr/ocr_commands.h"

#include "app/common/browser_frame_button.h"
#include "app/ocr/mrz.h"
#include "app/workspace/app_module.h"
#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/component_utils.h"
#include "ocr/tesseract_ocr.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/controls.h"
#include "uiframework/forms/controls/sactions.h"
#include "uiframework/forms/input/image_view.h"

namespace {

constexpr char kOCRButton[] = "SpeedButton_OCR";

void hnd_TableBrowserPrepare(void*, TComEvent& Event) {
  PassEvent(Event);
  TTableBrowserConnector* connector =
      static_cast<TEvent_TableBrowser_Prepare*>(Event.Data)->Connector;
  // The scans of registrations only, by the table's exact name.
  if (connector->Browser->TableName() == "REG_FILE") new TOZRTestPlugIn(connector);
}

void hnd_CreatePreviewControl(void*, TComEvent& Event) {
  PassEvent(Event);
  auto* data = static_cast<TEvent_CreatePreviewControlForBLOB*>(Event.Data);
  // Control is tested after PassEvent, so a control put there by the rest of the chain is seen;
  // without one there is nothing to hang the tool bar on.
  if (data->Control == nullptr || data->Provider == nullptr || data->BLOBInput == nullptr) return;
  std::string type;
  data->Provider->GetContentType(data->Field, type);
  // The constructor names the tool bar kOCRToolBarName, so a second preview for the same input
  // finds it by that name and adds none.
  if (type != kContentTypeImage ||
      IsComponentFoundByName(data->BLOBInput, kOCRToolBarName, false)) {
    return;
  }
  new TToolBarOCRForImage(data->BLOBInput, data->Control);
}

}  // namespace

TOZRTestPlugIn::TOZRTestPlugIn(TTableBrowserConnector* Connector) : TTableBrowserPlugIn(Connector) {
  const TBrowserFrameButton made =
      InsertBrowserFrameButton(get_Browser(), kOCRBrowserFrame, kOCRAction, kOCRButton);
  action_ = made.Action;
  button_ = made.Button;
  InstallEventHandler(button_, kEvControlClick,
                      TComEventHandler::Bind<&TOZRTestPlugIn::hnd_Click>(this));
  InstallEventHandler(action_, kEvActionExecute,
                      TComEventHandler::Bind<&TOZRTestPlugIn::hnd_Execute>(this));
  InstallEventHandler(action_, kEvActionUpdate,
                      TComEventHandler::Bind<&TOZRTestPlugIn::hnd_Update>(this));
  // Runs hnd_Update for the first state, so action_, button_ and the handlers must be set before
  // it.
  action_->Update();
}

void TOZRTestPlugIn::hnd_Click(TComEvent& Event) {
  PassEvent(Event);
  // The dataset may have been closed or emptied since the last update, so the state is renewed
  // before it is tested.
  action_->Update();
  if (action_->Enabled()) action_->Execute();
}

void TOZRTestPlugIn::hnd_Execute(TComEvent& Event) {
  Event.Handled = true;
  ShowBlobMRZ(get_Browser()->GetDataSet()->FieldByName("Binary"));
}

void TOZRTestPlugIn::hnd_Update(TComEvent& Event) {
  Event.Handled = true;
  TDataSet* data = get_Browser()->GetDataSet();
  const bool enabled = data != nullptr && data->Active() && !data->IsEmpty();
  action_->SetEnabled(enabled);
  button_->SetEnabled(enabled);
}

TToolBarOCRForImage::TToolBarOCRForImage(TDBInputCustomBLOB* BLOBInput, TControl* Control)
    : TAbstractToolBar(BLOBInput, Control), view_(dynamic_cast<TDBInputImage*>(Control)) {
  // The cast gives null for a control of another class; DoActionExecute uses view_ without a test
  // of its own.
  Contract(view_ != nullptr, "Распознавание требует вид изображения");
  SetName(kOCRToolBarName);
  Build(kOCRToolBarLayout, KaloAppModule());
  UpdateActions();
}

void TToolBarOCRForImage::DoActionExecute(TCustomAction*) {
  ShowBlobMRZ(view_->DataLink()->Field());
}

void TToolBarOCRForImage::DoActionUpdate(TCustomAction* Action) {
  Action->SetEnabled(OCRDLLLoaded());
}

void InstallOCRCommands(bool Install) {
  SetupAppEventHandler(kEvTableBrowserPrepare, ProcToEventHandler(&hnd_TableBrowserPrepare),
                       Install);
  SetupAppEventHandler(kEvCreatePreviewControlForBLOB,
                       ProcToEventHandler(&hnd_CreatePreviewControl), Install);
}
