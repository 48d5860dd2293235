#include "uiframework/shell/hint_message.h"

TShowHintMessageProc ShowHintMessageProc = nullptr;

void ShowHintMessage(const std::string& Text, bool Flag) {
  if (ShowHintMessageProc != nullptr) ShowHintMessageProc(Text, Flag);
}
