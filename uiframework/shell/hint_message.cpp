#include "uiframework/shell/hint_message.h"

TShowHintMessageProc ShowHintMessageProc = nullptr;

void ShowHintMessage(TObject* Control, const std::string& Text, int64_t Time) {
  if (ShowHintMessageProc != nullptr) ShowHintMessageProc(Control, Text, Time);
}
