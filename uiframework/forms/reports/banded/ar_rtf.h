// The renderer of rich-text cell values: a Qt text document that takes a
// value beginning with an RTF header as RTF (lib/rtf's reader) and any
// other value as plain text, laid out and drawn on the canvas's device in
// the canvas's font.
#pragma once

#include <memory>
#include <string>

#include "platform/rtl/object.h"
#include "platform/widgets/graphics.h"
#include "uiframework/reports/banded/ar_rep_common.h"

class QTextDocument;

class TARRTF : public TObject {
  KALO_CLASS(TARRTF, TObject)
 public:
  TARRTF();
  ~TARRTF() override;

  // The height in pixels of the text from character Start on, laid out in
  // a column Width pixels wide (one line per paragraph without WordWrap).
  int32_t TextHeight(TCanvas& Canvas, const std::string& Text, int32_t Width, bool WordWrap,
                     int32_t Start);
  // All of the text inside Rect (and ClipRect), aligned by HAlign.
  void DrawText(TCanvas& Canvas, const std::string& Text, const TRect& Rect, const TRect& ClipRect,
                THAlign HAlign, bool WordWrap);
  // The whole lines of the text from NextChar on that fit between the top
  // and bottom of ClipRect, at Rect's left and width; NextChar becomes the
  // first character not drawn (unchanged when not even one line fits).
  void PrintText(TCanvas& Canvas, const std::string& Text, const TRect& Rect, const TRect& ClipRect,
                 THAlign HAlign, bool WordWrap, int32_t& NextChar);

 private:
  // Loads Text into the document for Canvas, from character Start on.
  void Load(TCanvas& Canvas, const std::string& Text, int32_t Width, bool WordWrap, int32_t Start,
            THAlign HAlign);

  std::unique_ptr<QTextDocument> document_;
};

// The renderer in use: the grid sets its own before it paints; nullptr
// means the module's own.
extern TARRTF* RTF;
// RTF, or the module's own renderer when none is set.
TARRTF& CurrentRTF();
