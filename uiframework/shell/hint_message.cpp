#include "uiframework/shell/hint_message.h"

TShowHintMessageProc ShowHintMessageProc = nullptr;

void ShowHintMessage(TObject* Control, const std::string& Text, bool Flag) {
  if (ShowHintMessageProc != nullptr) ShowHintMessageProc(Control, Text, Flag);
}
