// Rich-text cell values on a Qt text document. The document lays out on
// the canvas's device, so sizes are that device's pixels; it is emptied
// after every operation, also when one fails.
#include "uiframework/forms/reports/banded/ar_rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

#include "lib/rtf/rtf_reader.h"
#include "platform/widgets/qt_text.h"
#include "uiframework/forms/reports/banded/ar_rects.h"

TARRTF* RTF = nullptr;

TARRTF& CurrentRTF() {
  // Looked up on each call, so a renderer assigned to RTF later takes over from the module's own
  // at once.
  if (RTF != nullptr) return *RTF;
  static TARRTF* own = new TARRTF;  // lives as long as the program
  return *own;
}

namespace {

// Empties the document on leaving.
struct TClearOnExit {
  QTextDocument& document;
  ~TClearOnExit() { document.clear(); }
};

Qt::Alignment ToQtAlignment(THAlign HAlign) {
  switch (HAlign) {
    case ahRight:
      return Qt::AlignRight;
    case ahCenter:
      return Qt::AlignHCenter;
    case ahLeft:
      break;
  }
  return Qt::AlignLeft;
}

}  // namespace

// Without the margin that Qt gives a document by default, text starts exactly at the rectangle's
// corner and heights hold nothing but lines.
TARRTF::TARRTF() : document_(std::make_unique<QTextDocument>()) { document_->setDocumentMargin(0); }

// Defined here because the unique_ptr needs the complete QTextDocument, which the header only
// declares.
TARRTF::~TARRTF() = default;

void TARRTF::Load(TCanvas& Canvas, const std::string& Text, int32_t Width, bool WordWrap,
                  int32_t Start, THAlign HAlign) {
  QTextDocument& doc = *document_;
  doc.clear();
  // Device and font are set before the text goes in, so that line breaks and heights come from
  // this canvas and not from the previous call's.
  doc.documentLayout()->setPaintDevice(Canvas.Device());
  doc.setDefaultFont(Canvas.Font()->ToQFont());
  QTextOption option = doc.defaultTextOption();
  option.setWrapMode(WordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  option.setAlignment(ToQtAlignment(HAlign));
  doc.setDefaultTextOption(option);
  // Only a header at the very first character counts; a value with a space before it is shown as
  // plain text.
  if (Text.rfind("{\\rtf", 0) == 0)
    ReadRTF(Text, &doc);
  else
    doc.setPlainText(ToQString(Text));
  // RTF paragraphs carry their own alignment; the cell's wins.
  QTextCursor all(&doc);
  all.select(QTextCursor::Document);
  QTextBlockFormat block;
  block.setAlignment(ToQtAlignment(HAlign));
  all.mergeBlockFormat(block);
  if (Start > 0) {
    QTextCursor head(&doc);
    // The last position is characterCount() - 1, because Qt counts the closing paragraph separator
    // too. For "abc" the count is 4, so a Start of 10 is cut to 3 and the whole text is removed.
    head.setPosition(std::min(Start, doc.characterCount() - 1), QTextCursor::KeepAnchor);
    head.removeSelectedText();
  }
  // A width of -1 means no column at all: each paragraph keeps its natural width.
  doc.setTextWidth(WordWrap ? Width : -1);
}

int32_t TARRTF::TextHeight(TCanvas& Canvas, const std::string& Text, int32_t Width, bool WordWrap,
                           int32_t Start) {
  TClearOnExit clear{*document_};
  // Left alignment will do here, as it moves lines sideways without changing their height.
  Load(Canvas, Text, Width, WordWrap, Start, ahLeft);
  return static_cast<int32_t>(std::ceil(document_->documentLayout()->documentSize().height()));
}

void TARRTF::DrawText(TCanvas& Canvas, const std::string& Text, const TRect& Rect,
                      const TRect& ClipRect, THAlign HAlign, bool WordWrap) {
  TClearOnExit clear{*document_};
  Load(Canvas, Text, Rect.Right - Rect.Left, WordWrap, 0, HAlign);
  // Load leaves unwrapped text without a width, and right or centred lines need one to be aligned
  // in. The NoWrap option still keeps long lines whole.
  if (!WordWrap) document_->setTextWidth(Rect.Right - Rect.Left);
  QPainter& p = Canvas.Painter();
  p.save();
  p.setClipRect(ToQRect(Rect).intersected(ToQRect(ClipRect)), Qt::IntersectClip);
  p.translate(Rect.Left, Rect.Top);
  document_->drawContents(&p);
  p.restore();
}

void TARRTF::PrintText(TCanvas& Canvas, const std::string& Text, const TRect& Rect,
                       const TRect& ClipRect, THAlign HAlign, bool WordWrap, int32_t& NextChar) {
  TClearOnExit clear{*document_};
  // Characters before NextChar are removed, so positions in the document count from NextChar and
  // not from the start of Text.
  Load(Canvas, Text, Rect.Right - Rect.Left, WordWrap, NextChar, HAlign);
  if (!WordWrap) document_->setTextWidth(Rect.Right - Rect.Left);
  const int32_t room = ClipRect.Bottom - ClipRect.Top;
  // The whole lines that end within the room, and the first character
  // after them.
  int32_t fitted = 0, end = 0;
  bool more = false;
  QAbstractTextDocumentLayout* layout = document_->documentLayout();
  for (QTextBlock block = document_->begin(); block.isValid() && !more; block = block.next()) {
    const QRectF box = layout->blockBoundingRect(block);
    QTextLayout* lines = block.layout();
    for (int i = 0; i < lines->lineCount(); ++i) {
      const QTextLine line = lines->lineAt(i);
      // Line positions are relative to their block, hence the block's top is added to get a
      // distance from the top of the document.
      const double bottom = box.top() + line.y() + line.height();
      if (bottom > room) {
        more = true;
        break;
      }
      fitted = static_cast<int32_t>(std::ceil(bottom));
      end = block.position() + line.textStart() + line.textLength();
      // After a paragraph's last line the separator is passed as well. With paragraphs "ab" and
      // "cd" the first block has length 3, so end is 3 and the next call starts at "c" and not at
      // an empty line.
      if (i + 1 == lines->lineCount()) end = block.position() + block.length();
    }
  }
  if (fitted == 0) return;  // not even the first line fits
  QPainter& p = Canvas.Painter();
  p.save();
  // The clip ends at the last whole line, since drawContents paints the entire document and would
  // otherwise show part of the next line.
  p.setClipRect(QRect(Rect.Left, ClipRect.Top, Rect.Right - Rect.Left, fitted), Qt::IntersectClip);
  p.translate(Rect.Left, ClipRect.Top);
  document_->drawContents(&p);
  p.restore();
  // Added and not assigned, because end counts from the old NextChar: starting at 40 with 25
  // characters drawn gives 65. When nothing is left over, the count of the whole remainder moves
  // NextChar past the text.
  NextChar += more ? end : document_->characterCount();
}
