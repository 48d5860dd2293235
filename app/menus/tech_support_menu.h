// The support contacts in the service menu: the support telephone and e-mail
// shown as the captions of two items, each copying its text to the clipboard.
#pragma once

#include <string>

#include "uiframework/forms/shell/menu_modules.h"

inline constexpr char kTechSupportMenuLayout[] = "{3262D9B1-C3A7-4B2F-8848-192E2F956E6D}";
// The program parameter with the support telephone and the text used while
// it is not set; the e-mail is the log collector's (kSupportMailParam).
inline constexpr char kSupportPhoneParam[] = "SupportPhone";
inline constexpr char kDefaultSupportPhone[] = "+7 (000) 000-00-00";

// "Тел: <telephone>" and "Эл. адрес: <e-mail>".
std::string TechSupportText(const std::string& Name);

class TTechSupportMenu : public TMenuDataModule {
  KALO_CLASS(TTechSupportMenu, TMenuDataModule)
 public:
  // The two actions get their texts as captions.
  explicit TTechSupportMenu(TComponent* AOwner = nullptr);
  // Copies the action's text to the clipboard; other names: not handled.
  bool DoActionExecute(const std::string& Name) override;
};
