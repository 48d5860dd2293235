/*
 * Shows the creation's questions through the visual layer's message dialog and recaptions a
 * dialog's two buttons, resizing them to fit.
 */
#include "app/predreg/creation_messages.h"

#include <utility>

#include "descriptions/components/component_utils.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/text_measure.h"

namespace {

constexpr int32_t kButtonTextPadding = 32;
constexpr int32_t kButtonGap = 6;

}  // namespace

TModalResult ShowCreationMessage(const std::string& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
                                 TMsgDlgBtn Default) {
  Owned<TForm> dialog(CreateMessageDialog(Text, Type, Buttons, Default));
  return dialog->ShowModal();
}

void NameDialogButtons(TCustomForm* Dialog, const char* Accept, const char* Cancel) {
  auto* accept = As<TButton>(FindComponentByName(Dialog, "AcceptButton", true));
  auto* cancel = As<TButton>(FindComponentByName(Dialog, "CancelButton", true));
  // Cancel's right edge stays fixed and the buttons are laid out leftwards from it, Cancel first:
  // with the edge at 400 and a text 40 wide, Cancel spans 328 to 400 and Accept ends at 322.
  int32_t right = cancel->Left() + cancel->Width();
  for (auto [button, caption] : {std::pair{cancel, Cancel}, {accept, Accept}}) {
    button->SetCaption(caption);
    const int32_t width = GetTextWidth(button, caption) + kButtonTextPadding;
    button->SetBounds(right - width, button->Top(), width, button->Height());
    right -= width + kButtonGap;
  }
}
