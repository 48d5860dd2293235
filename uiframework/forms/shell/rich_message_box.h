// The rich-text message box: an RTF text (help texts with clickable links,
// for example) in a frame shown in an information dialog with OK.
#pragma once

#include <cstdint>
#include <string>

#include "core/sys/resources.h"
#include "platform/widgets/forms.h"

class TRichView;

enum TRichMessageBoxFlag : uint8_t {
  rmbfAllowSelect,   // the text can be selected
  rmbfAllowResize,   // the dialog is sizeable
  rmbfAdjustWidth,   // the box takes the width of the widest line
  rmbfAdjustHeight,  // the box takes the height of the document
};
// A set: bit 1 << TRichMessageBoxFlag (15: all four).
using TRichMessageBoxFlags = uint8_t;
constexpr TRichMessageBoxFlags RichFlags(std::initializer_list<TRichMessageBoxFlag> Flags) {
  TRichMessageBoxFlags set = 0;
  for (TRichMessageBoxFlag f : Flags) set |= TRichMessageBoxFlags(1u << f);
  return set;
}

// The frame's layout in the framework's visual library.
inline constexpr char kRichMessageFrameLayout[] = "{E6B85560-3C63-43B8-8264-713CE67F7BEE}";
// Room kept around the text beyond the view's margins and borders.
inline constexpr int32_t kRichMessageSlack = 16;

class TRichMessageBoxFrame : public TFrame {
  KALO_CLASS(TRichMessageBoxFrame, TFrame)
 public:
  // The frame with Rtf read into its view (ERTFReadError for a text that
  // is no RTF) and sized as Flags ask.
  TRichMessageBoxFrame(TComponent* AOwner, const std::string& Rtf, TRichMessageBoxFlags Flags);
  TRichView* RichView() const { return view_; }
  TRichMessageBoxFlags Flags() const { return flags_; }

 private:
  // A link opens its target with the desktop (a web address, a file).
  void Jump(TObject* Sender, const std::string& Target);

  TRichView* view_;
  TRichMessageBoxFlags flags_;
};

// Shows the RTF text in an information dialog with OK, sizeable exactly when
// Flags hold rmbfAllowResize.
void ShowRichMessageBox(const std::string& RTFText, const std::string& Caption,
                        TRichMessageBoxFlags Flags);
// The same for the module's RCDATA resource of that name (EResNotFound when
// it has none).
void ShowRichMessageBox(TModuleHandle Module, const std::string& ResourceName,
                        const std::string& Caption, TRichMessageBoxFlags Flags);
