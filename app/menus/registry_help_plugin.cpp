/*
 * Puts a help button on a table browser's bottom panel and routes its click to the help topic of
 * the list. The constructor loads the frame, takes image and hint from the action and connects the
 * handlers; a click then runs ButtonClick, the action and hnd_Execute in turn, ending in
 * HelpTopicProc.
 */
#include "app/menus/registry_help_plugin.h"

#include "app/menus/help_menus.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/pictures.h"

TShowRegistryHelpPlugin::TShowRegistryHelpPlugin(TTableBrowserConnector* Connector)
    : TTableBrowserPlugIn(Connector) {
  TTableBrowser* browser = get_Browser();
  // Loaded without an owner and then inserted into the browser, which thereby owns the frame and
  // frees it. SetParent only decides where it is displayed.
  auto* frame = As<TFrame>(LoadComponent(nullptr, kRegistryHelpFrame));
  browser->InsertComponent(frame);
  frame->SetParent(browser->BottomPanel());
  frame->SetAlign(alRight);
  // These names must match the components in the frame's layout.
  action_ = As<TAction>(FindComponentByName(frame, "Action_Help_RegistryDesignations", true));
  auto* button = As<TSpeedButton>(FindComponentByName(frame, "SpeedButton", true));
  // The action's image, from the frame's image list, is the button's glyph.
  auto* images = As<TImageList>(FindComponentByName(frame, "ImageList_RegistryHelp", true));
  // A negative index means the action has no image; the button then keeps its own glyph.
  if (images != nullptr && action_->ImageIndex() >= 0)
    button->Glyph()->SetImage(images->Image(action_->ImageIndex()));
  button->SetHint(action_->Hint());
  button->SetShowHint(true);
  button->SetOnClick(TNotifyEvent::Bind<&TShowRegistryHelpPlugin::ButtonClick>(this));
  InstallEventHandler(action_, kEvActionExecute,
                      TComEventHandler::Bind<&TShowRegistryHelpPlugin::hnd_Execute>(this));
}

void TShowRegistryHelpPlugin::ButtonClick(TObject*) { action_->Execute(); }

void TShowRegistryHelpPlugin::hnd_Execute(TComEvent& Event) {
  // Marked as handled before the help is opened, so the mark stands even if opening raises.
  Event.Handled = true;
  HelpTopicProc(kRegistryHelpTopic);
}

namespace {

const bool kRegistered =
    (RegisterEventSlot(TShowRegistryHelpPlugin::StaticClass()->name,
                       [](TComEvent& Event) {
                         new TShowRegistryHelpPlugin(
                             static_cast<TEvent_TableBrowser_Prepare*>(Event.Data)->Connector);
                       }),
     true);

}  // namespace
