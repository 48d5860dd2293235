// A view of a rich-text document: formatted paragraphs with links, read
// only, with margins around the text. A click on a link is reported with
// the link's target; the view follows no link itself.
#pragma once

#include <cstdint>
#include <string>

#include "platform/widgets/controls.h"

class QTextBrowser;
class QTextDocument;

using TRVJumpEvent = Delegate<void(TObject* Sender, const std::string& Target)>;

class TRichView : public TWinControl {
  KALO_CLASS(TRichView, TWinControl)
 public:
  TRichView() : TRichView(nullptr) {}
  explicit TRichView(TComponent* AOwner);

  // The document shown; the view owns it.
  QTextDocument* Document() const;
  // Margins around the text, in pixels (8 each way at first).
  int32_t Margin() const { return margin_; }
  void SetMargin(int32_t Value);
  // Lines wrap at the view's width; off, each paragraph is one line.
  bool WordWrap() const;
  void SetWordWrap(bool Value);
  // The user may select and copy the text.
  bool AllowSelection() const { return allowSelection_; }
  void SetAllowSelection(bool Value);
  // Scroll bars appear only when the text does not fit.
  void SetScrollBarsShown(bool Value);
  // The user may type into the document (off at first); its modified
  // flag is the document's.
  void SetEditable(bool Value);
  // Pasted pictures are taken (at first); off, a paste keeps the rest of
  // the rich text without its pictures.
  void SetPicturesAccepted(bool Value);

  // The width of the widest formatted line and the height of the whole
  // document, in pixels, margins not included.
  int32_t DocumentWidth() const;
  int32_t DocumentHeight() const;
  // The width and height the frame adds around the text (its borders).
  int32_t BorderWidth() const;

  TRVJumpEvent OnJump() const { return onJump_; }
  void SetOnJump(TRVJumpEvent Value) { onJump_ = Value; }
  // What a click on a link with this target does.
  void Jump(const std::string& Target);

 private:
  QTextBrowser* browser_;
  int32_t margin_ = 8;
  bool allowSelection_ = false;
  TRVJumpEvent onJump_;
};
