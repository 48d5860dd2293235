// The layout plug-in; see layout_plugin.h.
#include "uiframework/forms/layouts/layout_plugin.h"

#include <algorithm>

#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "platform/os/codepage.h"
#include "platform/widgets/menus.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/layouts/layout_manager.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"

namespace {

// Adds commands to a browser's popup menu that save and load its list layout, and moves one
// existing item of that menu into their submenu. The constructor loads the frame, joins it to the
// menu, moves the item and binds the actions. The destructor and the frame's before-free event
// both give the item back through RestoreChangeView, whichever comes first. Ask precedes the store
// in both commands, so a refusal changes nothing.
std::string KindEnding(bool Choice) { return Choice ? _SLayoutForChoice : _SLayoutForView; }

bool Ask(const char* Verb, bool Choice) {
  std::string text = std::string(Verb) + " представление для " + KindEnding(Choice) + "?";
  return MessageBox(os::AnsiToOem(text), kMbKindConfirmation | kMbYesNo) == kMbResultYes;
}

}  // namespace

TLayoutPlugIn::TLayoutPlugIn(TTableBrowserConnector* Connector) : TTableBrowserPlugIn(Connector) {
  TTableBrowser* browser = get_Browser();
  TPopupMenu* popup = browser->Menu();
  TComponent* frame = LoadComponentFromResource(nullptr, FormsModule(), kLayoutPlugInFrame);
  frame_ = frame;
  // The frame was loaded without an owner; from here the browser frees it, possibly before the
  // plug-in goes, which is why its before-free event is watched.
  browser->InsertComponent(frame);
  InstallEventHandler(frame, kEvBeforeFree,
                      TComEventHandler::Bind<&TLayoutPlugIn::hnd_FrameFree>(this));
  // Must precede the search below, which looks for "JoinSubMenu" in the popup menu itself.
  As<TTBXJoiner>(FindComponentByName(frame, "Joiner", false))->SetTarget(popup);
  TMenuItem* changeView = nullptr;
  TMenuItem* submenu = nullptr;
  // If either item is missing, nothing moves and changeView_ stays null, which makes
  // RestoreChangeView do nothing.
  if (FindTbxItemByName(popup->Items(), "TBXItem_commands_ChangeView", changeView) &&
      FindTbxItemByName(popup->Items(), "JoinSubMenu", submenu) &&
      changeView->Parent() != nullptr) {
    changeView_ = changeView;
    viewParent_ = MakeOwned<TSafeRef>(changeView->Parent());
    // Place and caption are noted before Remove and SetCaption change them; RestoreChangeView
    // needs both.
    viewIndex_ = changeView->Parent()->IndexOf(changeView);
    viewCaption_ = changeView->Caption();
    changeView->Parent()->Remove(changeView);
    submenu->Insert(0, changeView);
    changeView->SetCaption(_SChangeViewCaption);
  }
  struct Command {
    const char* action;
    TComEventHandler handler;
  } commands[] = {
      {"Action_save_Layout", TComEventHandler::Bind<&TLayoutPlugIn::hnd_Save>(this)},
      {"Action_save_Layout_choice", TComEventHandler::Bind<&TLayoutPlugIn::hnd_SaveChoice>(this)},
      {"Action_load_Layout", TComEventHandler::Bind<&TLayoutPlugIn::hnd_Load>(this)},
      {"Action_Load_Layout_choice", TComEventHandler::Bind<&TLayoutPlugIn::hnd_LoadChoice>(this)},
  };
  // Names compare without case: the stored frame spells them unevenly.
  for (const Command& c : commands)
    InstallEventHandler(FindComponentByName(frame, c.action, true), kEvActionExecute, c.handler);
}

TLayoutPlugIn::~TLayoutPlugIn() {
  // Before the frame is freed, because the item still stands in the submenu that came with it.
  RestoreChangeView();
  if (frame_ != nullptr) FreeObject(frame_);
}

void TLayoutPlugIn::RestoreChangeView() {
  auto* parent = viewParent_ ? viewParent_->InstanceAs<TMenuItem>() : nullptr;
  if (changeView_ != nullptr && parent != nullptr) {
    changeView_->Parent()->Remove(changeView_);
    // The menu may have shrunk meanwhile: with index 5 and 3 items left, the item goes in at 3,
    // the end.
    parent->Insert(std::min(viewIndex_, parent->Count()), changeView_);
    changeView_->SetCaption(viewCaption_);
  }
  // Cleared so that a second call, from the destructor after the frame's event, moves nothing.
  changeView_ = nullptr;
}

void TLayoutPlugIn::hnd_FrameFree(TComEvent& event) {
  // Cleared first, so the destructor does not free a frame that is already going.
  frame_ = nullptr;
  RestoreChangeView();
  PassEvent(event);
}

void TLayoutPlugIn::SaveLayout(bool Choice) {
  if (!Ask("Сохранить", Choice)) return;
  TTableBrowser* browser = get_Browser();
  Owned<TTableBrowserLayout> layout = MakeOwned<TTableBrowserLayout>(nullptr, browser);
  SaveTableLayout(browser->Connection(), browser->TableName(), ChoiceString(Choice), layout.get());
}

void TLayoutPlugIn::LoadLayout(bool Choice) {
  if (!Ask("Загрузить", Choice)) return;
  TTableBrowser* browser = get_Browser();
  // Asks the store directly, so unlike in GetStoredLayout an exception from it leaves this method.
  Owned<TComponent> layout(
      GetTableLayout(browser->Connection(), browser->TableName(), ChoiceString(Choice)));
  if (!layout) {
    MessageBox(os::AnsiToOem(std::string(_SNoStoredLayout) + KindEnding(Choice)),
               kMbKindWarning | kMbOk);
    return;
  }
  if (auto* stored = As<TTableBrowserLayout>(layout.get())) stored->Apply(browser);
}
