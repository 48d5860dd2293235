/*
 * Loads a stored frame into a browser and docks the frame's button below the list.
 */
#include "app/common/browser_frame_button.h"

#include "descriptions/components/component_utils.h"
#include "platform/widgets/controls.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/controls/sactions.h"

namespace {

constexpr int32_t kButtonHeight = 26;

}  // namespace

TBrowserFrameButton InsertBrowserFrameButton(TTableBrowser* Browser, const char* FrameId,
                                             const char* ActionName, const char* ButtonName) {
  TComponent* frame = LoadComponent(nullptr, FrameId);
  // The frame is loaded without an owner, so it is handed to the browser before the look-ups; if
  // one of them fails, the browser still owns it.
  Browser->InsertComponent(frame);
  TBrowserFrameButton made;
  made.Action = FindComponentOfClass<TSAction>(frame, ActionName);
  made.Button = FindComponentOfClass<TControl>(frame, ButtonName);
  made.Button->SetHeight(kButtonHeight);
  AddTableBrowserBottomControl(Browser, made.Button);
  return made;
}
