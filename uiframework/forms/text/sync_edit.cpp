/*
 * Keeps repeated words of a selected block equal while one of them is being edited. Start collects
 * their occurrences as spans and marks them. An edit then arrives in two signals: ContentsChange
 * finds the span it fell in and moves the later ones, and TextChanged copies the new text into the
 * twins. Both need spans_ in document order, and applying_ keeps them from reacting to the
 * helper's own edits.
 */
#include "uiframework/forms/text/sync_edit.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <map>
#include <utility>

namespace {

// Letters of any script, digits and the underscore.
const QRegularExpression& WordPattern() {
  static const QRegularExpression pattern(QStringLiteral("\\w+"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

}  // namespace

TSyncEdit::TSyncEdit(QPlainTextEdit* Edit) : QObject(Edit), edit_(Edit) {
  QObject::connect(Edit->document(), &QTextDocument::contentsChange, this,
                   [this](int p, int r, int a) { ContentsChange(p, r, a); });
  QObject::connect(Edit, &QPlainTextEdit::textChanged, this, [this] { TextChanged(); });
  QObject::connect(Edit, &QPlainTextEdit::cursorPositionChanged, this, [this] { CaretMoved(); });
}

bool TSyncEdit::Start() {
  Stop();
  const QTextCursor selection = edit_->textCursor();
  if (!selection.hasSelection()) return false;
  blockStart_ = selection.selectionStart();
  blockEnd_ = selection.selectionEnd();
  // The plain text has one character for each paragraph break, as document positions do, so
  // offsets into it plus blockStart_ are positions.
  const QString text = edit_->document()->toPlainText().mid(blockStart_, blockEnd_ - blockStart_);
  std::map<QString, std::vector<TSpan>> words;
  for (auto it = WordPattern().globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    words[m.captured()].push_back(
        {blockStart_ + int(m.capturedStart()), blockStart_ + int(m.capturedEnd()), m.captured()});
  }
  for (const auto& [word, at] : words)
    if (at.size() > 1) spans_.insert(spans_.end(), at.begin(), at.end());
  // The map gives the spans grouped by word, but Shift takes a higher index to mean a later
  // position.
  std::sort(spans_.begin(), spans_.end(), [](TSpan a, TSpan b) { return a.Start < b.Start; });
  active_ = !spans_.empty();
  if (active_) {
    QTextCursor caret = edit_->textCursor();
    // This also drops the selection; otherwise the first key typed would replace the whole block
    // and end the mode.
    caret.setPosition(spans_.front().Start);
    edit_->setTextCursor(caret);
  }
  Mark();
  return active_;
}

void TSyncEdit::Stop() {
  active_ = false;
  pending_ = -1;
  spans_.clear();
  Mark();
}

void TSyncEdit::CaretMoved() {
  if (!active_ || applying_) return;
  const int at = edit_->textCursor().position();
  if (at < blockStart_ || at > blockEnd_) Stop();
}

void TSyncEdit::Shift(size_t From, int Delta) {
  for (size_t i = From; i < spans_.size(); ++i) {
    spans_[i].Start += Delta;
    spans_[i].End += Delta;
  }
  // The block's end moves even when no span follows the edited one, so that CaretMoved goes on
  // measuring against the real block.
  blockEnd_ += Delta;
}

void TSyncEdit::ContentsChange(int Position, int Removed, int Added) {
  if (!active_ || applying_) return;
  pending_ = -1;
  // Both ends count as inside, so typing just before or after a word extends it. At least one
  // other character separates two words, so no edit fits two spans.
  for (size_t i = 0; i < spans_.size(); ++i)
    if (Position >= spans_[i].Start && Position + Removed <= spans_[i].End) pending_ = int(i);
  if (pending_ < 0) return Stop();
  spans_[pending_].End += Added - Removed;
  Shift(pending_ + 1, Added - Removed);
}

// The twins of the changed occurrence (the same word) take its new text,
// in the same undo step as the user's change.
void TSyncEdit::TextChanged() {
  if (!active_ || applying_ || pending_ < 0) return;
  const size_t hit = size_t(std::exchange(pending_, -1));
  QTextDocument* doc = edit_->document();
  const QString word = spans_[hit].Word;
  QTextCursor at(doc);
  at.setPosition(spans_[hit].Start);
  at.setPosition(spans_[hit].End, QTextCursor::KeepAnchor);
  const QString now = at.selectedText();
  // A change that makes the occurrence more or less than one word ends the
  // mode; it stays where it was typed.
  const QRegularExpressionMatch whole = WordPattern().match(now);
  // "ab cd" matches only 2 of its 5 characters and an emptied word matches nothing, so both end
  // the mode.
  if (!whole.hasMatch() || whole.capturedLength() != now.size()) return Stop();
  applying_ = true;
  at.joinPreviousEditBlock();
  // With "abc" at 0 and 10, a "d" typed at 3 has already made the spans 0-4 and 11-14. The twin
  // becomes 11-15, and its delta of 1 moves the later spans and the block's end.
  for (size_t i = spans_.size(); i-- > 0;) {
    if (i == hit || spans_[i].Word != word) continue;
    at.setPosition(spans_[i].Start);
    at.setPosition(spans_[i].End, QTextCursor::KeepAnchor);
    at.insertText(now);
    const int delta = int(now.size()) - (spans_[i].End - spans_[i].Start);
    spans_[i].End = spans_[i].Start + int(now.size());
    Shift(i + 1, delta);
    spans_[i].Word = now;
  }
  at.endEditBlock();
  spans_[hit].Word = now;
  // Qt reports grouped edits when their block ends, so the flag must stay set until after
  // endEditBlock.
  applying_ = false;
  Mark();
}

void TSyncEdit::Mark() {
  QList<QTextEdit::ExtraSelection> marks;
  QTextCharFormat look;
  look.setBackground(edit_->palette().color(QPalette::AlternateBase));
  look.setFontUnderline(true);
  for (const TSpan& s : spans_) {
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(edit_->document());
    mark.cursor.setPosition(s.Start);
    mark.cursor.setPosition(s.End, QTextCursor::KeepAnchor);
    mark.format = look;
    marks.push_back(mark);
  }
  // The new list replaces the old one, so Stop, having emptied spans_, removes the marks through
  // this same call.
  edit_->setExtraSelections(marks);
}
