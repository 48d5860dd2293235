/*
 * Edits text as Unicode in a Qt editor with a line-number gutter, and converts it to and from code
 * page 866 or 1251 when it is loaded or saved. Loading runs from file to stream to bytes and ends
 * in SetTextBytes; saving takes its bytes from TextBytes. The flag oem_ picks the code page for
 * both directions and for the check on typed and pasted text. It has to be set before a text is
 * loaded, since changing it later does not decode the shown text again.
 */
#include "uiframework/forms/text/syntax_memo.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "core/exceptions/exceptions.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/widget_classes.h"

namespace {

inline constexpr char _SCharNotInCodePage[] =
    "Символ в позиции %d нельзя записать в кодировке %s";

// A plain-text editor with the line numbers in a gutter at its left.
class TGutterEdit : public QPlainTextEdit {
 public:
  // The gutter is a child widget beside the viewport, so it has to follow the editor's own
  // repaints: a scroll moves its pixels by the same dy, any other update repaints the same rows.
  TGutterEdit() : gutter_(new Gutter(this)) {
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateMargins(); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
      if (dy != 0)
        gutter_->scroll(0, dy);
      else
        gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    });
    setLineWrapMode(QPlainTextEdit::NoWrap);
    UpdateMargins();
  }
  // Room is kept for at least three digits, so the text does not move sideways in short files. At
  // 1000 lines the loop divides three times and counts 4 digits, and the gutter widens. The width
  // is measured anew only when the digit count changes.
  int GutterWidth() const {
    int digits = 1;
    for (int n = std::max(1, blockCount()); n >= 10; n /= 10) ++digits;
    if (digits != digits_) {
      digits_ = digits;
      width_ = 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 3);
    }
    return width_;
  }

 protected:
  void resizeEvent(QResizeEvent* Event) override {
    QPlainTextEdit::resizeEvent(Event);
    const QRect r = contentsRect();
    // The gutter fills the strip that the viewport margin leaves free, inside the editor's frame.
    gutter_->setGeometry(QRect(r.left(), r.top(), GutterWidth(), r.height()));
  }

 private:
  class Gutter : public QWidget {
   public:
    explicit Gutter(TGutterEdit* Edit) : QWidget(Edit), edit_(Edit) {}

   protected:
    void paintEvent(QPaintEvent* Event) override { edit_->PaintGutter(this, Event->rect()); }

   private:
    TGutterEdit* edit_;
  };

  // The margin changes only with the number of the line numbers' digits.
  void UpdateMargins() {
    const int width = GutterWidth();
    // margin_ starts at -1, which no width equals, so the first call sets the margin.
    if (width == margin_) return;
    margin_ = width;
    setViewportMargins(width, 0, 0, 0);
  }

  // Walks the blocks from the first visible one and stops below the area to repaint, so the cost
  // depends on what is on screen and not on the length of the text. Block numbers count from 0,
  // the drawn ones from 1.
  void PaintGutter(QWidget* Area, const QRect& Rect) {
    QPainter painter(Area);
    painter.fillRect(Rect, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= Rect.bottom()) {
      const int height = qRound(blockBoundingRect(block).height());
      if (block.isVisible() && top + height >= Rect.top())
        painter.drawText(0, top, Area->width() - 4, fontMetrics().height(), Qt::AlignRight,
                         QString::number(block.blockNumber() + 1));
      block = block.next();
      top += height;
    }
  }

  Gutter* gutter_;
  int margin_ = -1;
  mutable int digits_ = 0;
  mutable int width_ = 0;
};

}  // namespace

TSyntaxMemo::TSyntaxMemo(TComponent* AOwner) : TWinControl(AOwner, new TGutterEdit) {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  Edit()->setFont(font);
  Edit()->setTabStopDistance(4 * Edit()->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
}

QPlainTextEdit* TSyntaxMemo::Edit() const { return WidgetAs<QPlainTextEdit>(); }
bool TSyntaxMemo::ReadOnly() const { return Edit()->isReadOnly(); }
void TSyntaxMemo::SetReadOnly(bool Value) { Edit()->setReadOnly(Value); }
bool TSyntaxMemo::Modified() const { return Edit()->document()->isModified(); }
void TSyntaxMemo::SetModified(bool Value) { Edit()->document()->setModified(Value); }
int TSyntaxMemo::LineCount() const { return Edit()->document()->blockCount(); }

// Tries the conversion and keeps only whether it succeeded; the bytes are thrown away.
bool TSyntaxMemo::Holds(const QString& Text) const {
  std::string ignored;
  const std::u16string units(reinterpret_cast<const char16_t*>(Text.utf16()), size_t(Text.size()));
  return oem_ ? os::TryUtf16ToCp866(units, &ignored) : os::TryUtf16ToCp1251(units, &ignored);
}

// Works on a copy of the text, so the editor stays as it was when the conversion fails and the
// exception is raised.
std::string TSyntaxMemo::TextBytes() const {
  // Paragraphs are separated by CR LF in stored texts.
  const QString text = Edit()->toPlainText().replace(QChar('\n'), QStringLiteral("\r\n"));
  const std::u16string units(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
  std::string out;
  size_t bad = 0;
  const bool ok = oem_ ? os::TryUtf16ToCp866(units, &out, &bad) : os::TryUtf16ToCp1251(units, &out, &bad);
  if (!ok)
    throw EConvertError(Format(_SCharNotInCodePage, int(bad + 1), oem_ ? "866" : "1251"));
  return out;
}

void TSyntaxMemo::SetTextBytes(const std::string& Bytes) {
  std::u16string units = oem_ ? os::Cp866ToUtf16(Bytes) : os::Cp1251ToUtf16(Bytes);
  // CR LF ends a line in stored texts; the editor takes LF.
  size_t out = 0;
  // Drops a CR only when an LF follows, closing the gaps in place: "a\r\nb" shrinks from 4 units
  // to 3. A CR on its own is passed on. Writing at out cannot overtake reading at i.
  for (size_t i = 0; i < units.size(); ++i)
    if (!(units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n')) units[out++] = units[i];
  Edit()->setPlainText(QString::fromUtf16(units.data(), qsizetype(out)));
  // A text just loaded counts as unmodified until the user edits it.
  SetModified(false);
}

void TSyntaxMemo::LoadFromFile(const std::string& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
  LoadFromStream(&stream);
}

// Reads from the stream's current position to its end. The memo is replaced only after the read,
// so an exception from it leaves the old text in place.
void TSyntaxMemo::LoadFromStream(TStream* Stream) {
  std::string bytes(size_t(Stream->Size() - Stream->Position()), '\0');
  if (!bytes.empty()) Stream->ReadBuffer(bytes.data(), int32_t(bytes.size()));
  SetTextBytes(bytes);
}

void TSyntaxMemo::SaveToFile(const std::string& FileName) {
  // The conversion must come before the file is created: if a character does not fit, the
  // exception leaves an existing file untouched.
  const std::string bytes = TextBytes();
  TFileStream stream(FileName, fmCreate);
  stream.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  // Reached only when the write raised nothing, so a failed save leaves the text marked as
  // modified.
  SetModified(false);
}

std::vector<std::string> TSyntaxMemo::OemLines() const {
  std::vector<std::string> lines;
  for (QTextBlock b = Edit()->document()->begin(); b.isValid(); b = b.next()) {
    const QString text = b.text();
    const std::u16string units(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
    std::string line;
    // Unlike TextBytes, this raises no conversion error of its own: a line that 866 cannot hold
    // goes through 1251 and AnsiToOem instead. The memo's own code page plays no part.
    if (!os::TryUtf16ToCp866(units, &line)) {
      std::string ansi;
      os::TryUtf16ToCp1251(units, &ansi);
      line = os::AnsiToOem(ansi);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

void TSyntaxMemo::GotoLine(int Line) {
  QTextBlock block = Edit()->document()->findBlockByNumber(std::clamp(Line, 0, LineCount() - 1));
  QTextCursor cursor(block);
  Edit()->setTextCursor(cursor);
  Edit()->centerCursor();
}

bool TSyntaxMemo::WidgetEvent(QEvent* Event) {
  if (Event->type() == QEvent::KeyPress && !ReadOnly()) {
    const QString typed = static_cast<QKeyEvent*>(Event)->text();
    // Keys such as Enter or Backspace give no printable text and pass. Returning true swallows the
    // key before the editor sees it.
    if (!typed.isEmpty() && typed[0].isPrint() && !Holds(typed)) {
      QApplication::beep();
      return true;
    }
    // Ctrl+V carries a control character, so it passes the check above and is tested here by the
    // clipboard's text. One character that does not fit refuses the whole paste.
    if (static_cast<QKeyEvent*>(Event)->matches(QKeySequence::Paste)) {
      const QMimeData* data = QGuiApplication::clipboard()->mimeData();
      if (data != nullptr && !Holds(data->text())) {
        QApplication::beep();
        return true;
      }
    }
  }
  return TWinControl::WidgetEvent(Event);
}

KALO_WIDGET_CLASS(TSyntaxMemo);
