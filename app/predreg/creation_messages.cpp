#include "app/predreg/creation_messages.h"

TModalResult ShowCreationMessage(const std::string& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
                                 TMsgDlgBtn Default) {
  Owned<TForm> dialog(CreateMessageDialog(Text, Type, Buttons, Default));
  return dialog->ShowModal();
}
