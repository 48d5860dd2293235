/*
 * Turns a display format into a blank text, places typed digits in it and reads a finished text
 * back as a date. An underscore in the blank marks a position that takes a digit; anything else is
 * a separator to step over. The validator uses the same helpers to keep a half-typed date as
 * Intermediate and hands other input to the base validator.
 */
#include "platform/widgets/date_typing.h"

#include <QDateEdit>

namespace {

constexpr QChar kBlank = u'_';

bool IsFieldLetter(QChar c) { return c == u'd' || c == u'M' || c == u'y'; }

}  // namespace

std::optional<QString> BlankDateText(const QString& Format) {
  QString blank;
  for (int i = 0; i < Format.size();) {
    const QChar c = Format[i];
    if (!IsFieldLetter(c)) {
      // Quoted literals and other format letters are not typed by position.
      if (c.isLetter() || c == u'\'') return std::nullopt;
      blank += c;
      ++i;
      continue;
    }
    // One run of a letter is one field: "dd/MM/yyyy" has runs of 2, 2 and 4 and gives
    // "__/__/____", while a lone "d" or an "MMM" ends in nullopt.
    int run = 0;
    while (i + run < Format.size() && Format[i + run] == c) ++run;
    const bool fixed = c == u'y' ? run == 2 || run == 4 : run == 2;
    if (!fixed) return std::nullopt;
    blank += QString(run, kBlank);
    i += run;
  }
  return blank;
}

std::optional<TDateTyped> TypeDateDigit(const QString& Blank, QString Text, int From, int To,
                                        QChar Digit) {
  for (int i = From; i < To && i < Blank.size(); ++i) {
    if (Blank[i] == kBlank) Text[i] = kBlank;
  }
  int at = From;
  while (at < Blank.size() && Blank[at] != kBlank) ++at;
  if (at >= Blank.size()) return std::nullopt;
  Text[at] = Digit;
  // In "__/__/____" a digit placed at 1 moves the cursor over the slash to 3; one placed at 9
  // leaves it at 10, the end of the text.
  int next = at + 1;
  while (next < Blank.size() && Blank[next] != kBlank) ++next;
  return TDateTyped{Text, next};
}

QDate TypedDate(const QString& Format, const QString& Text, int Century) {
  if (Text.size() != Format.size()) return {};
  int day = 0, month = 0, year = 0, yearDigits = 0;
  for (int i = 0; i < Format.size(); ++i) {
    if (!IsFieldLetter(Format[i])) continue;
    if (!Text[i].isDigit()) return {};
    int& part = Format[i] == u'd' ? day : Format[i] == u'M' ? month : year;
    part = part * 10 + Text[i].digitValue();
    if (Format[i] == u'y') ++yearDigits;
  }
  // With Century 2024, 2024 / 100 * 100 is 2000, so a typed "24" becomes 2024.
  if (yearDigits == 2) year += Century / 100 * 100;
  return QDate(year, month, day);
}

bool IsTypedDateText(const QString& Blank, const QString& Text) {
  if (Text.size() != Blank.size()) return false;
  for (int i = 0; i < Text.size(); ++i) {
    const bool ok =
        Blank[i] == kBlank ? Text[i].isDigit() || Text[i] == kBlank : Text[i] == Blank[i];
    if (!ok) return false;
  }
  return true;
}

TDateTypingValidator::TDateTypingValidator(QDateEdit* Edit, const QValidator* Base)
    : QValidator(Edit), edit_(Edit), base_(Base) {}

QValidator::State TDateTypingValidator::validate(QString& Input, int& Pos) const {
  const QString format = edit_->displayFormat();
  const std::optional<QString> blank = BlankDateText(format);
  // "31/02/2024" has the right form but names no day, so it stays Intermediate. Once the day
  // exists, the base validator decides.
  if (blank && IsTypedDateText(*blank, Input) &&
      !TypedDate(format, Input, QDate::currentDate().year()).isValid()) {
    return Intermediate;
  }
  return base_->validate(Input, Pos);
}

void TDateTypingValidator::fixup(QString& Input) const { base_->fixup(Input); }
