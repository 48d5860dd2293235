/*
 * Turns an RTF text into a frame sized by the flags and shows it in an information dialog with OK.
 * The resource overload only fetches the text and passes it to the other, which builds the frame,
 * lends it to the dialog and frees it.
 */
#include "uiframework/forms/shell/rich_message_box.h"

#include <QTextDocument>
#include <algorithm>

#include "descriptions/components/component_utils.h"
#include "lib/rtf/rtf_reader.h"
#include "platform/os/process.h"
#include "platform/rtl/format.h"
#include "platform/widgets/rich_view.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/shell/frame_dialogs.h"

namespace {

bool Has(TRichMessageBoxFlags Flags, TRichMessageBoxFlag Flag) {
  // Flag is a bit number, not a mask: rmbfAdjustWidth is 2, so bit 4 is tested, and a set of 5
  // (select and width) holds it.
  return (Flags & (1u << Flag)) != 0;
}

}  // namespace

TRichMessageBoxFrame::TRichMessageBoxFrame(TComponent* AOwner, const std::string& Rtf,
                                           TRichMessageBoxFlags Flags)
    : TFrame(AOwner), flags_(Flags) {
  static const TObjectXMLClasses classes{"TFrame", "TRichView"};
  // The view comes with the layout, so it can be looked up only after this load.
  LoadAllowedComponentFromResource(this, FormsModule(), kRichMessageFrameLayout, classes);
  view_ = As<TRichView>(FindComponent("RichView"));
  Contract(view_ != nullptr, "TRichMessageBoxFrame: RichView");
  view_->SetAllowSelection(Has(Flags, rmbfAllowSelect));
  // Wrapped lines would end at the view's present width, and the widest line could not be
  // measured.
  view_->SetWordWrap(!Has(Flags, rmbfAdjustWidth));
  view_->SetOnJump(TRVJumpEvent::Bind<&TRichMessageBoxFrame::Jump>(this));
  ReadRTF(Rtf, view_->Document());
  // A margin of 5 and a border of 2 give 10 + 2 + 16 = 28.
  const int32_t around = 2 * view_->Margin() + view_->BorderWidth() + kRichMessageSlack;
  if (Has(Flags, rmbfAdjustWidth)) SetClientWidth(view_->DocumentWidth() + around);
  if (Has(Flags, rmbfAdjustHeight)) {
    // The height follows the width the text is laid out in.
    view_->Document()->setTextWidth(ClientWidth() - view_->BorderWidth());
    SetClientHeight(view_->DocumentHeight() + around);
  }
}

void TRichMessageBoxFrame::Jump(TObject*, const std::string& Target) {
  // Given to the desktop as one argument, never through a shell.
  os::OpenDocument(Target);
}

KALO_PUBLISHED(TRichMessageBoxFrame) {}

void ShowRichMessageBox(const std::string& RTFText, const std::string& Caption,
                        TRichMessageBoxFlags Flags) {
  // The frame has no owner component; this scope frees it, also when the dialog raises.
  Owned<TRichMessageBoxFrame> frame(new TRichMessageBoxFrame(nullptr, RTFText, Flags));
  MessageDlgWithFrame(frame.get(), mtInformation, MsgDlgButtons({mbOK}), mbOK, Caption,
                      Has(Flags, rmbfAllowResize));
}

void ShowRichMessageBox(TModuleHandle Module, const std::string& ResourceName,
                        const std::string& Caption, TRichMessageBoxFlags Flags) {
  std::string rtf;
  if (!FindModuleResource(Module, "RCDATA", ResourceName, &rtf))
    throw EResNotFound(Format("Ресурс %s не найден", ResourceName.c_str()));
  ShowRichMessageBox(rtf, Caption, Flags);
}
