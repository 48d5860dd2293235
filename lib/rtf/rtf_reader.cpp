#include "lib/rtf/rtf_reader.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/widgets/qt_text.h"

namespace {

// Longer control words and numbers are cut: no valid document has them.
constexpr size_t kMaxWordLength = 32;
constexpr int kMaxNumberDigits = 10;
constexpr int kDefaultHalfPoints = 24;
// More cells to a row are taken as text of the last one.
constexpr size_t kMaxTableColumns = 63;

enum class Dest { kText, kSkip, kFontTable, kColorTable, kFieldInstruction, kListMarker };

// The list a paragraph belongs to ("\pn" words).
enum class ListKind { kNone, kBullet, kNumber };

// A cell of a row's definition (before its "\cellx").
struct CellDef {
  QTextCharFormat::VerticalAlignment align = QTextCharFormat::AlignTop;
  bool border = false;
};

struct State {
  Dest dest = Dest::kText;
  bool bold = false, italic = false, underline = false;
  int halfPoints = kDefaultHalfPoints;
  int color = 0;  // index into the colour table; 0 is the default
  int font = -1;
  Qt::Alignment align = Qt::AlignLeft;
  int unicodeSkip = 1;   // fallback characters after "\u"
  int field = -1;        // the field whose result this group shows
  bool inTable = false;  // the paragraph is in a table's cell ("\intbl")
  ListKind list = ListKind::kNone;
  bool ignorable = false;  // after "\*": an unknown destination is skipped
};

// Destinations whose content is not text of the document.
bool IsSkippedDestination(const std::string& Word) {
  static const char* const kSkipped[] = {"stylesheet",
                                         "info",
                                         "pict",
                                         "object",
                                         "header",
                                         "headerl",
                                         "headerr",
                                         "headerf",
                                         "footer",
                                         "footerl",
                                         "footerr",
                                         "footerf",
                                         "footnote",
                                         "listtable",
                                         "listoverridetable",
                                         "rsidtbl",
                                         "generator",
                                         "themedata",
                                         "colorschememapping",
                                         "datastore",
                                         "latentstyles",
                                         "xmlnstbl",
                                         "pntext",
                                         "pntxta",
                                         "pntxtb",
                                         "nonshppict",
                                         "bkmkstart",
                                         "bkmkend",
                                         "template",
                                         "filetbl"};
  for (const char* w : kSkipped)
    if (Word == w) return true;
  return false;
}

class Reader {
 public:
  Reader(std::string_view Rtf, QTextDocument* Document) : in_(Rtf), cursor_(Document) {}

  void Run() {
    if (in_.substr(0, 5) != "{\\rtf") throw ERTFReadError(_SNotRTF);
    while (pos_ < in_.size()) {
      const char c = in_[pos_++];
      switch (c) {
        case '{':
          Flush();
          if (int(stack_.size()) >= kMaxRTFGroupDepth) throw ERTFReadError(_SRTFTooDeep);
          stack_.push_back(state_);
          state_.ignorable = false;
          break;
        case '}':
          EndGroup();
          break;
        case '\\':
          ControlSymbol();
          break;
        case '\r':
        case '\n':
          break;  // line ends of the file are no text
        default:
          Byte(c);
      }
    }
    // A cut-off document: what was read is kept.
    while (!stack_.empty()) EndGroup();
    Flush();
    if (alignPending_) Place();
  }

 private:
  void EndGroup() {
    Flush();
    if (alignPending_) Place();
    if (stack_.empty()) return;  // a stray brace
    const State inner = state_;
    state_ = stack_.back();
    stack_.pop_back();
    if (inner.dest == Dest::kFontTable && state_.dest != Dest::kFontTable) fontName_.clear();
    // The marker's group tells its paragraph's list.
    if (inner.dest == Dest::kListMarker && state_.dest == Dest::kText) {
      state_.list = listMarker_;
      alignPending_ = true;
    }
  }

  void ControlSymbol() {
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      ControlWord();
      return;
    }
    ++pos_;
    switch (c) {
      case '\\':
      case '{':
      case '}':
        Byte(c);
        break;
      case '~':
        Unicode(0x00A0);
        break;
      case '_':
        Byte('-');
        break;
      case '*':
        state_.ignorable = true;
        break;
      case '\'':
        Hex();
        break;
      case '\r':
      case '\n':
        Paragraph();  // "\" at a line end stands for \par
        break;
      default:
        break;  // "\-", "\|" and unknown symbols: nothing to show
    }
  }

  void Hex() {
    int value = 0;
    for (int i = 0; i < 2; ++i) {
      if (pos_ >= in_.size()) return;
      const char h = in_[pos_];
      int digit = -1;
      if (h >= '0' && h <= '9') digit = h - '0';
      if (h >= 'a' && h <= 'f') digit = h - 'a' + 10;
      if (h >= 'A' && h <= 'F') digit = h - 'A' + 10;
      if (digit < 0) return;  // a broken escape shows nothing
      value = value * 16 + digit;
      ++pos_;
    }
    Byte(char(value));
  }

  void ControlWord() {
    std::string word;
    while (pos_ < in_.size() &&
           ((in_[pos_] >= 'a' && in_[pos_] <= 'z') || (in_[pos_] >= 'A' && in_[pos_] <= 'Z'))) {
      if (word.size() < kMaxWordLength) word.push_back(in_[pos_]);
      ++pos_;
    }
    bool hasNumber = false, negative = false;
    long long number = 0;
    if (pos_ < in_.size() && in_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    for (int digits = 0; pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9'; ++pos_) {
      hasNumber = true;
      if (++digits <= kMaxNumberDigits) number = number * 10 + (in_[pos_] - '0');
    }
    if (negative) number = -number;
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
    Word(word, hasNumber, int(std::max(std::min(number, 2147483647LL), -2147483647LL)));
  }

  void Word(const std::string& W, bool HasNumber, int N) {
    const bool on = !HasNumber || N != 0;
    const bool ignorable = state_.ignorable;
    state_.ignorable = false;
    if (state_.dest == Dest::kSkip) return;
    if (W == "fonttbl") {
      state_.dest = Dest::kFontTable;
    } else if (W == "colortbl") {
      state_.dest = Dest::kColorTable;
      colors_.clear();
      colorPending_ = false;
    } else if (W == "field") {
      fields_.emplace_back();
      state_.field = int(fields_.size()) - 1;
    } else if (W == "fldinst") {
      state_.dest = state_.field >= 0 ? Dest::kFieldInstruction : Dest::kSkip;
    } else if (W == "fldrslt") {
      state_.dest = Dest::kText;
    } else if (W == "pn" && state_.dest == Dest::kText) {
      state_.dest = Dest::kListMarker;
      listMarker_ = ListKind::kBullet;
    } else if (state_.dest == Dest::kListMarker) {
      if (W == "pndec" || W == "pnucrm" || W == "pnlcrm" || W == "pnucltr" || W == "pnlcltr")
        listMarker_ = ListKind::kNumber;
      else if (W == "pnlvlblt")
        listMarker_ = ListKind::kBullet;
      else if (IsSkippedDestination(W) || W == "pntxtb" || W == "pntxta")
        state_.dest = Dest::kSkip;
    } else if (IsSkippedDestination(W) || ignorable) {
      state_.dest = Dest::kSkip;
    } else if (state_.dest == Dest::kColorTable) {
      ColorComponent(W, N);
    } else if (W == "f") {
      if (state_.dest == Dest::kFontTable)
        fontNumber_ = N;
      else
        Format([&] { state_.font = N; });
    } else if (state_.dest != Dest::kText) {
      return;
    } else if (W == "par") {
      Paragraph();
    } else if (W == "line") {
      Unicode(0x2028);
    } else if (W == "tab") {
      Byte('\t');
    } else if (W == "emdash") {
      Unicode(0x2014);
    } else if (W == "endash") {
      Unicode(0x2013);
    } else if (W == "bullet") {
      Unicode(0x2022);
    } else if (W == "lquote" || W == "rquote") {
      Unicode(W == "lquote" ? 0x2018 : 0x2019);
    } else if (W == "ldblquote" || W == "rdblquote") {
      Unicode(W == "ldblquote" ? 0x201C : 0x201D);
    } else if (W == "u") {
      Unicode(char16_t(N < 0 ? N + 65536 : N));
      skip_ = state_.unicodeSkip;
    } else if (W == "uc") {
      state_.unicodeSkip = std::max(0, std::min(N, 8));
    } else if (W == "b") {
      Format([&] { state_.bold = on; });
    } else if (W == "i") {
      Format([&] { state_.italic = on; });
    } else if (W == "ul") {
      Format([&] { state_.underline = on; });
    } else if (W == "ulnone") {
      Format([&] { state_.underline = false; });
    } else if (W == "fs") {
      Format([&] { state_.halfPoints = HasNumber && N > 0 ? std::min(N, 3276) : 24; });
    } else if (W == "cf") {
      Format([&] { state_.color = N; });
    } else if (W == "plain") {
      Format([&] {
        state_.bold = state_.italic = state_.underline = false;
        state_.halfPoints = kDefaultHalfPoints;
        state_.color = 0;
        state_.font = -1;
      });
    } else if (W == "pard") {
      state_.inTable = false;
      state_.list = ListKind::kNone;
      Align(Qt::AlignLeft);
    } else if (W == "ql") {
      Align(Qt::AlignLeft);
    } else if (W == "qc") {
      Align(Qt::AlignHCenter);
    } else if (W == "qr") {
      Align(Qt::AlignRight);
    } else if (W == "qj") {
      Align(Qt::AlignJustify);
    } else {
      TableWord(W);
    }
  }

  // The words of tables: rows defined by their cells' right edges
  // ("\trowd ... \cellx"), paragraphs in cells ("\intbl"), the ends of a
  // cell and of a row.
  void TableWord(const std::string& W) {
    if (W == "trowd") {
      rowDefs_.clear();
      cellDef_ = {};
    } else if (W == "cellx") {
      if (rowDefs_.size() < kMaxTableColumns) rowDefs_.push_back(cellDef_);
      cellDef_ = {};
    } else if (W == "clvertalt" || W == "clvertalc" || W == "clvertalb") {
      cellDef_.align = W == "clvertalc"   ? QTextCharFormat::AlignMiddle
                       : W == "clvertalb" ? QTextCharFormat::AlignBottom
                                          : QTextCharFormat::AlignTop;
    } else if (W == "clbrdrt" || W == "clbrdrl" || W == "clbrdrb" || W == "clbrdrr") {
      cellDef_.border = true;
    } else if (W == "brdrnone") {
      cellDef_.border = false;
    } else if (W == "intbl") {
      state_.inTable = true;
    } else if (W == "cell") {
      Flush();
      state_.inTable = true;
      Place();
      ++column_;
      inCell_ = false;
    } else if (W == "row") {
      Flush();
      if (table_ == nullptr) return;
      rowEnded_ = true;
      inCell_ = false;
      column_ = 0;
      cursor_ = table_->lastCursorPosition();
      cursor_.movePosition(QTextCursor::NextBlock);
    }
  }

  // Puts the cursor where the paragraph being read goes (its table's cell,
  // or the text after a table) and gives it its alignment.
  void Place() {
    if (state_.inTable)
      EnterCell();
    else
      LeaveTable();
    ApplyAlignment();
  }

  void EnterCell() {
    if (table_ == nullptr)
      StartTable();
    else if (rowEnded_)
      NextRow();
    if (column_ >= table_->columns()) {
      if (size_t(table_->columns()) >= kMaxTableColumns) {
        column_ = table_->columns() - 1;  // the extra cells' text joins the last one
      } else {
        table_->appendColumns(1);
        column_ = table_->columns() - 1;
      }
    }
    if (!inCell_) {
      cursor_ = table_->cellAt(row_, column_).firstCursorPosition();
      inCell_ = true;
    }
  }

  void StartTable() {
    // The paragraph before a table ends with "\par": the empty paragraph
    // that made is the table's place.
    if (afterParagraph_ && cursor_.block().length() == 1 && cursor_.block().previous().isValid())
      cursor_.deletePreviousChar();
    table_ = cursor_.insertTable(1, int(std::max<size_t>(1, rowDefs_.size())),
                                 DocumentTableFormat(!rowDefs_.empty() && rowDefs_.front().border));
    row_ = 0;
    RowFormats();
  }

  void NextRow() {
    table_->appendRows(1);
    ++row_;
    rowEnded_ = false;
    if (int(rowDefs_.size()) > table_->columns())
      table_->appendColumns(int(rowDefs_.size()) - table_->columns());
    RowFormats();
  }

  // The vertical alignment of the row's cells, from its definition.
  void RowFormats() {
    for (size_t c = 0; c < rowDefs_.size() && int(c) < table_->columns(); ++c) {
      QTextTableCell cell = table_->cellAt(row_, int(c));
      QTextTableCellFormat format = cell.format().toTableCellFormat();
      format.setVerticalAlignment(rowDefs_[c].align);
      cell.setFormat(format);
    }
  }

  // A paragraph outside the tables: a table not yet left ends here.
  void LeaveTable() {
    if (table_ == nullptr) return;
    if (!rowEnded_) {
      cursor_ = table_->lastCursorPosition();
      cursor_.movePosition(QTextCursor::NextBlock);
    }
    table_ = nullptr;
    rowEnded_ = inCell_ = false;
    column_ = 0;
  }

  // A paragraph's alignment is given when its place is known (a cell's
  // words come before the cell is reached), at the latest at the end of
  // its group: an empty last paragraph has no text or "\par" to carry it.
  void Align(Qt::Alignment Value) {
    state_.align = Value;
    alignPending_ = true;
  }

  template <class Change>
  void Format(Change change) {
    Flush();
    change();
  }

  void ColorComponent(const std::string& W, int N) {
    const int v = std::max(0, std::min(N, 255));
    if (W == "red") color_.setRed(v);
    if (W == "green") color_.setGreen(v);
    if (W == "blue") color_.setBlue(v);
    colorPending_ = true;
  }

  // A byte of text in the current destination.
  void Byte(char c) {
    if (skip_ > 0) {
      --skip_;
      return;
    }
    switch (state_.dest) {
      case Dest::kText:
        bytes_.push_back(c);
        break;
      case Dest::kFontTable:
        if (c == ';') {
          fonts_[fontNumber_] = ToQString(fontName_).trimmed();
          fontName_.clear();
        } else if (fontName_.size() < 256) {
          fontName_.push_back(c);
        }
        break;
      case Dest::kColorTable:
        if (c == ';') {
          colors_.push_back(colorPending_ ? color_ : QColor());
          color_ = QColor(0, 0, 0);
          colorPending_ = false;
        }
        break;
      case Dest::kFieldInstruction:
        if (fields_[size_t(state_.field)].size() < 2048) fields_[size_t(state_.field)].push_back(c);
        break;
      case Dest::kSkip:
      case Dest::kListMarker:
        break;
    }
  }

  void Unicode(char16_t c) {
    if (state_.dest != Dest::kText) return;
    TakeBytes();
    text_.append(QChar(c));
  }

  void TakeBytes() {
    if (bytes_.empty()) return;
    text_ += ToQString(bytes_);
    bytes_.clear();
  }

  void Paragraph() {
    if (state_.dest != Dest::kText) return;
    Flush();
    Place();
    cursor_.insertBlock();
    afterParagraph_ = !state_.inTable;
  }

  void ApplyAlignment() {
    alignPending_ = false;
    QTextBlockFormat block = cursor_.blockFormat();
    block.setAlignment(state_.align);
    cursor_.setBlockFormat(block);
    ApplyList();
  }

  // The paragraph joins the list of the paragraph before it when that is
  // of its kind, else starts one; out of a list it leaves any.
  void ApplyList() {
    QTextBlock now = cursor_.block();
    QTextList* in = now.textList();
    if (state_.list == ListKind::kNone) {
      if (in != nullptr) in->remove(now);
      return;
    }
    const QTextListFormat::Style style =
        state_.list == ListKind::kNumber ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc;
    if (in != nullptr && in->format().style() == style) return;
    if (in != nullptr) in->remove(now);
    QTextList* before = now.previous().isValid() ? now.previous().textList() : nullptr;
    if (before != nullptr && before->format().style() == style) {
      before->add(now);
    } else {
      QTextListFormat format;
      format.setStyle(style);
      cursor_.createList(format);
    }
  }

  // Writes the text read so far with the current format.
  void Flush() {
    TakeBytes();
    if (text_.isEmpty()) return;
    QTextCharFormat format;
    format.setFontWeight(state_.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(state_.italic);
    format.setFontUnderline(state_.underline);
    format.setFontPointSize(state_.halfPoints / 2.0);
    if (auto f = fonts_.find(state_.font); f != fonts_.end() && !f->second.isEmpty())
      format.setFontFamilies({f->second});
    if (state_.color > 0 && state_.color < int(colors_.size()) &&
        colors_[size_t(state_.color)].isValid())
      format.setForeground(colors_[size_t(state_.color)]);
    if (const QString href = LinkOf(state_.field); !href.isEmpty()) {
      format.setAnchor(true);
      format.setAnchorHref(href);
    }
    Place();
    cursor_.insertText(text_, format);
    text_.clear();
    afterParagraph_ = false;
  }

  // The target of a HYPERLINK field: its first argument, quoted or not.
  QString LinkOf(int Field) const {
    if (Field < 0) return {};
    const QString instruction = ToQString(fields_[size_t(Field)]).trimmed();
    if (!instruction.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) return {};
    QString rest = instruction.mid(9).trimmed();
    if (rest.startsWith('"')) {
      const qsizetype end = rest.indexOf('"', 1);
      return end < 0 ? rest.mid(1) : rest.mid(1, end - 1);
    }
    return rest.section(' ', 0, 0);
  }

  std::string_view in_;
  size_t pos_ = 0;
  QTextCursor cursor_;
  State state_;
  std::vector<State> stack_;
  std::string bytes_;  // text bytes not yet converted
  QString text_;       // text not yet written
  int skip_ = 0;       // fallback characters still to skip after "\u"
  std::map<int, QString> fonts_;
  int fontNumber_ = 0;
  std::string fontName_;
  std::vector<QColor> colors_;
  QColor color_{0, 0, 0};
  bool colorPending_ = false;
  std::vector<std::string> fields_;  // instructions, by field
  bool alignPending_ = false;
  ListKind listMarker_ = ListKind::kNone;  // of the "\pn" group being read
  bool afterParagraph_ = false;            // the cursor is in the empty paragraph a "\par" made
  // The table being read: its row and the cell the next paragraph goes to.
  QTextTable* table_ = nullptr;
  int row_ = 0, column_ = 0;
  bool inCell_ = false;    // the cursor is in that cell
  bool rowEnded_ = false;  // "\row" came: the next paragraph in the table starts a row
  std::vector<CellDef> rowDefs_;
  CellDef cellDef_;
};

}  // namespace

QTextTableFormat DocumentTableFormat(bool Borders) {
  QTextTableFormat format;
  format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
  format.setCellPadding(2);
  format.setCellSpacing(0);
  format.setBorderCollapse(true);
  format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  format.setBorder(Borders ? 1 : 0);
  return format;
}

void ReadRTF(std::string_view Rtf, QTextDocument* Document) {
  Document->clear();
  Reader(Rtf, Document).Run();
}
