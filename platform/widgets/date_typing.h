// Typing into a date box the way a masked date edit takes it: each digit
// overwrites the next day, month or year position, separators are stepped
// over, and an empty box starts from the first position with blanks in the
// positions not typed yet ("1_/__/____").
#pragma once

#include <QDate>
#include <QString>
#include <QValidator>
#include <optional>

class QDateEdit;

struct TDateTyped {
  QString Text;
  int Cursor = 0;
};

// The blank text of a display format whose fields are all numeric and of
// fixed width ("dd/MM/yyyy", "dd.MM.yy"); nothing for other formats (names
// of months, unpadded days), which are left to the box's own typing.
std::optional<QString> BlankDateText(const QString& Format);

// Puts `Digit` at the first position at or after `From` in `Text` (a text of
// the form BlankDateText gives, digits or blanks in its positions), after
// blanking the positions of [From, To) (a selection typed over). Nothing
// when no position is left at or after From.
std::optional<TDateTyped> TypeDateDigit(const QString& Blank, QString Text, int From, int To,
                                        QChar Digit);

// The day a complete typed text names in `Format` (a format BlankDateText
// takes), invalid when it names none; a two-digit year is in the century of
// `Century` (a year).
QDate TypedDate(const QString& Format, const QString& Text, int Century);

// Whether `Text` has the form of `Blank` with digits or blanks in its
// positions: a date being typed.
bool IsTypedDateText(const QString& Blank, const QString& Text);

// The validator of a date box's line: a date being typed (blanks left, or a
// day that does not exist yet) stays as typed instead of being put back,
// anything else is the box's own validator's.
class TDateTypingValidator : public QValidator {
 public:
  TDateTypingValidator(QDateEdit* Edit, const QValidator* Base);
  State validate(QString& Input, int& Pos) const override;
  void fixup(QString& Input) const override;

 private:
  QDateEdit* edit_;
  const QValidator* base_;
};
