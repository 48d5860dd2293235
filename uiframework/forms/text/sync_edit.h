// Synchronous editing of the text editor: over the selected block, every
// word that occurs there more than once is marked, and a change typed into
// one occurrence is made in the others at once (one undo step). The mode
// ends when it is switched off, when the caret leaves the block, or with
// a change that is not inside one occurrence or leaves it no single word.
#pragma once

#include <QObject>
#include <QString>
#include <vector>

class QPlainTextEdit;

class TSyncEdit : public QObject {
 public:
  // Edit must outlive the helper.
  explicit TSyncEdit(QPlainTextEdit* Edit);
  bool Active() const { return active_; }
  // Starts over the selection; false (and inactive) when no word of it
  // occurs twice.
  bool Start();
  void Stop();
  // The marked occurrences, as [start, end) positions of the document.
  struct TSpan {
    int Start;
    int End;
    QString Word;  // its text as last made the same in its twins
  };
  const std::vector<TSpan>& Spans() const { return spans_; }

 private:
  // Qt tells a change while it is being made; the twins follow once the
  // text has changed (the document cannot be changed inside the first).
  void ContentsChange(int Position, int Removed, int Added);
  void TextChanged();
  void CaretMoved();
  // Positions at and after From move by Delta.
  void Shift(size_t From, int Delta);
  void Mark();

  QPlainTextEdit* edit_;
  bool active_ = false;
  bool applying_ = false;  // our own changes to the other occurrences
  int blockStart_ = 0, blockEnd_ = 0;
  std::vector<TSpan> spans_;  // in document order
  int pending_ = -1;          // the occurrence changed, until its twins follow
};
