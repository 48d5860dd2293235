/*
 * Serves two menu items that show a support contact and copy it. TechSupportText supplies both the
 * captions set in the constructor and the clipboard text, so the two agree as long as the program
 * parameters stay the same in between.
 */
#include "app/menus/tech_support_menu.h"

#include "app/workspace/app_module.h"
#include "guestdomain/tools/qrn_log_collector.h"
#include "platform/classes/actions.h"
#include "platform/os/clipboard.h"
#include "uiframework/shell/program_params.h"

namespace {
constexpr char kPhoneAction[] = "CopyToClipboard_TechSupport_Phone";
constexpr char kMailAction[] = "CopyToClipboard_TechSupport_EMail";
}  // namespace

std::string TechSupportText(const std::string& Name) {
  if (Name == kPhoneAction)
    return "Тел: " + GetParamString(kSupportPhoneParam, kDefaultSupportPhone);
  if (Name == kMailAction)
    return "Эл. адрес: " + GetParamString(kSupportMailParam, kDefaultSupportMail);
  // The empty text marks an unknown name, which DoActionExecute reports as not handled.
  return std::string();
}

TTechSupportMenu::TTechSupportMenu(TComponent* AOwner)
    : TMenuDataModule(AOwner, KaloAppModule(), kTechSupportMenuLayout,
                      std::string("\r") + kPhoneAction + "\r" + kMailAction + "\r",
                      "TTechSupportMenu") {
  for (const char* name : {kPhoneAction, kMailAction})
    if (TAction* action = ActionOf(name)) action->SetCaption(TechSupportText(name));
}

bool TTechSupportMenu::DoActionExecute(const std::string& Name) {
  const std::string text = TechSupportText(Name);
  if (text.empty()) return false;
  // The zero byte is appended so that it counts in the string's size and is handed over with the
  // text.
  os::CurrentClipboard()->Replace({{os::kClipboardText, text + '\0'}});
  return true;
}

namespace {
const bool kRegistered = (RegisterClass(TTechSupportMenu::StaticClass()), true);
}  // namespace
