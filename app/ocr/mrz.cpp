#include "app/ocr/mrz.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "core/sys/files.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "core/text/char_set.h"
#include "core/text/strings.h"
#include "ocr/tesseract_ocr.h"
#include "platform/classes/fields.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/lists.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"

namespace {

constexpr char kTempExtension[] = ".JPG";
constexpr size_t kPassportLineLength = 44;

std::string WithoutChar(std::string Text, char Removed) {
  std::erase(Text, Removed);
  return Text;
}

// The slice (1-based Start, Length) of Line without its fillers.
std::string Slice(const std::string& Line, size_t Start, size_t Length) {
  return Start - 1 < Line.size() ? WithoutChar(Line.substr(Start - 1, Length), '<') : std::string();
}

// Fillers become blanks, and the ends are trimmed.
std::string NamePart(std::string Part) {
  for (char& c : Part)
    if (c == '<') c = ' ';
  return TrimmedText(Part);
}

// The value of a zone character in its check sum: digits as they are,
// letters from 10 on, the filler 0; -1 for anything else.
int CheckValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return c == '<' ? 0 : -1;
}

// The check sum of Text (weights 7, 3, 1 repeated); -1 when it holds a
// character the zone has not.
int CheckSum(std::string_view Text) {
  static constexpr std::array<int, 3> kWeights = {7, 3, 1};
  int sum = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    const int value = CheckValue(Text[i]);
    if (value < 0) return -1;
    sum += value * kWeights[i % 3];
  }
  return sum;
}

// Whether the field (1-based Start, Length) of Line matches the check digit
// that follows it (the check sum modulo 10).
bool CheckDigitMatches(const std::string& Line, size_t Start, size_t Length) {
  if (Start + Length > Line.size()) return false;
  const int sum = CheckSum(std::string_view(Line).substr(Start - 1, Length));
  if (sum < 0) return false;
  const char check = Line[Start - 1 + Length];
  return CheckValue(check) == sum % 10 && (check != '<' || sum == 0);
}

// Whether the slice (1-based Start, Length) of Line holds digits and
// fillers only.
bool DigitsOrFillers(const std::string& Line, size_t Start, size_t Length) {
  if (Start + Length - 1 > Line.size()) return false;
  for (size_t i = Start - 1; i < Start - 1 + Length; ++i) {
    if ((Line[i] < '0' || Line[i] > '9') && Line[i] != '<') return false;
  }
  return true;
}

// The check digits of the second line that every kind of zone carries: the
// document number, the birth date and the expiry date. A letter has a value
// in a check sum too, and the OCR's usual misreadings (G for 6, L for 1, A
// or U for 0) keep the sum: the dates and the check digits are taken with
// digits and fillers only, before any sum is compared.
bool CheckDigitsMatch(const std::string& Line2) {
  return DigitsOrFillers(Line2, 10, 1) && DigitsOrFillers(Line2, 14, 7) &&
         DigitsOrFillers(Line2, 22, 7) && CheckDigitMatches(Line2, 1, 9) &&
         CheckDigitMatches(Line2, 14, 6) && CheckDigitMatches(Line2, 22, 6);
}

// The characters the engine reads for others of the zone, which holds
// capitals, digits and the filler only: a digit where a letter stands, a
// letter where a digit stands.
constexpr std::pair<char, char> kDigitsForLetters[] = {
    {'O', '0'}, {'Q', '0'}, {'D', '0'}, {'U', '0'}, {'I', '1'}, {'L', '1'}, {'T', '1'},
    {'J', '1'}, {'Z', '2'}, {'A', '4'}, {'S', '5'}, {'G', '6'}, {'B', '8'}};
constexpr std::pair<char, char> kLettersForDigits[] = {
    {'0', 'O'}, {'1', 'I'}, {'2', 'Z'}, {'4', 'A'}, {'5', 'S'}, {'6', 'G'}, {'8', 'B'}};
char AsDigit(char c) {
  for (const auto& [letter, digit] : kDigitsForLetters)
    if (c == letter) return digit;
  return c;
}
char AsLetter(char c) {
  for (const auto& [digit, letter] : kLettersForDigits)
    if (c == digit) return letter;
  return c;
}

// The characters the engine reads for C, in a field that may hold letters
// and digits alike.
std::string_view Confusable(char C) {
  static constexpr std::pair<char, std::string_view> kConfusable[] = {
      {'0', "OQD"}, {'O', "0QD"}, {'Q', "0O"}, {'D', "0O"}, {'1', "ILT"}, {'I', "1LT"},
      {'L', "1I"},  {'T', "1I"},  {'8', "B"},  {'B', "8"},  {'5', "S"},   {'S', "5"},
      {'2', "Z"},   {'Z', "2"},   {'6', "G"},  {'G', "6"}};
  for (const auto& [read, others] : kConfusable)
    if (C == read) return others;
  return {};
}

// The composite check digit of a passport's second line (its 44th
// character) over the document number, the birth date, the expiry date and
// the personal number with their check digits.
char CompositeDigit(const std::string& Line) {
  const int sum = CheckSum(Line.substr(0, 10) + Line.substr(13, 7) + Line.substr(21, 22));
  return static_cast<char>('0' + std::max(sum, 0) % 10);
}
char PersonalCheckDigit(const std::string& Line) {
  const int sum = CheckSum(std::string_view(Line).substr(28, 14));
  return sum == 0 ? '<' : static_cast<char>('0' + std::max(sum, 0) % 10);
}
bool CompositeMatches(const std::string& Line) {
  return Line.size() == kPassportLineLength && CompositeDigit(Line) == Line.back();
}

// A line as the zone can hold it: the engine reads a filler now and then as
// a small letter or a bracket, and the zone has neither; every character
// that is not a capital, a digit or the filler is a filler misread.
std::string ZoneCharacters(std::string Line) {
  for (char& c : Line) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '<';
    if (!kept) c = '<';
  }
  return Line;
}

// The fields of the second line by what they may hold (1-based, as the
// zone's standard counts): digits in the dates and the check digits,
// letters in the nationality. A character read for another is put right;
// the check digits then tell whether the line is read right.
void CorrectSecondLine(std::string& Line) {
  const auto digits = [&](size_t Start, size_t Length) {
    for (size_t i = Start - 1; i < Start - 1 + Length && i < Line.size(); ++i)
      Line[i] = AsDigit(Line[i]);
  };
  digits(10, 1);
  digits(14, 7);
  digits(22, 7);
  for (size_t i = 10; i < 13 && i < Line.size(); ++i) Line[i] = AsLetter(Line[i]);
  // The document number may hold both: of the characters read for another,
  // the one change that makes its check digit match is taken, and only when
  // it is the only one (or the only one the composite check digit of a
  // passport's line agrees with).
  if (Line.size() < 10 || CheckDigitMatches(Line, 1, 9)) return;
  std::vector<std::string> found;
  for (size_t i = 0; i < 9; ++i) {
    for (const char other : Confusable(Line[i])) {
      std::string changed = Line;
      changed[i] = other;
      if (CheckDigitMatches(changed, 1, 9)) found.push_back(changed);
    }
  }
  if (found.size() > 1)
    std::erase_if(found, [](const std::string& l) { return !CompositeMatches(l); });
  if (found.size() == 1) Line = found[0];
}

// The first line: the issuing state and the names hold letters (and
// fillers) only. Next to a passport's second line it has the same 44
// characters: fillers the engine read twice or not at all at its end are
// put right.
void CorrectFirstLine(std::string& Line, const std::string& Second) {
  for (size_t i = 2; i < Line.size(); ++i) Line[i] = AsLetter(Line[i]);
  if (Second.size() != kPassportLineLength) return;
  while (Line.size() > kPassportLineLength && Line.back() == '<') Line.pop_back();
  if (Line.size() < kPassportLineLength && Line.size() >= kMRZMinLineLength && Line.back() == '<')
    Line.resize(kPassportLineLength, '<');
}

// The composite check digit of a passport's second line repeats what the
// other check digits prove: once they all match (the personal number's too,
// when it has one), a composite digit that does not is the one misread.
void CorrectComposite(std::string& Line) {
  if (Line.size() != kPassportLineLength || !CheckDigitsMatch(Line)) return;
  if (CheckDigitMatches(Line, 29, 14)) {
    Line.back() = CompositeDigit(Line);
    return;
  }
  // Or the personal number's own check digit is the one misread: its
  // computed digit is taken when the composite digit then agrees.
  std::string changed = Line;
  changed[42] = PersonalCheckDigit(Line);
  if (CompositeMatches(changed)) Line = changed;
}

std::string RecognitionLanguage() {
  TStringList languages;
  GetOCRLanguages(&languages);
  return languages.IndexOf(kMRZLanguage) >= 0 ? kMRZLanguage : kMRZFallbackLanguage;
}

// Removes the file when it goes out of scope, also on an exception.
class TFileRemover {
 public:
  explicit TFileRemover(std::string FileName) : fileName_(std::move(FileName)) {}
  ~TFileRemover() { SDeleteFile(fileName_); }
  TFileRemover(const TFileRemover&) = delete;
  TFileRemover& operator=(const TFileRemover&) = delete;

 private:
  std::string fileName_;
};

}  // namespace

void ParseMRZ(const std::string& Text, TMRZ& MRZ) {
  MRZ = TMRZ();
  const TCharSet lineEnds = TCharSet::Of("\r\n");
  std::string lines[2];
  int found = 0;
  const int count = WordCount(Text, lineEnds);
  for (int i = 1; i <= count && found < 2; ++i) {
    const std::string line =
        ZoneCharacters(TrimmedText(WithoutChar(ExtractWord(i, Text, lineEnds), ' ')));
    if (line.find("<<") != std::string::npos && line.size() >= kMRZMinLineLength)
      lines[found++] = line;
  }
  if (found == 2) {
    CorrectSecondLine(lines[1]);
    CorrectFirstLine(lines[0], lines[1]);
    CorrectComposite(lines[1]);
  }
  // The two lines of a zone are of one length, a card's 36 or a passport's
  // 44; a passport's second line
  // proves itself whole with its composite check digit, so that a line the
  // engine read with a character lost or doubled is not taken when its
  // field digits match by chance.
  // The sex is "M", "F", "X" or a filler: the only field the check digits
  // do not cover is not taken otherwise.
  const bool whole = found == 2 && lines[0].size() == lines[1].size() &&
                     (lines[1].size() == kMRZMinLineLength ||
                      (lines[1].size() == kPassportLineLength && CompositeMatches(lines[1]))) &&
                     std::string_view("MFX<").find(lines[1][20]) != std::string_view::npos;
  if (!whole || !CheckDigitsMatch(lines[1])) {
    MRZ.ErrorText = _SMRZNotRecognized;
    return;
  }
  MRZ.Line1 = lines[0];
  MRZ.Line2 = lines[1];
  const std::string name = MRZ.Line1.substr(5, 39);
  const size_t split = name.find("<<");
  MRZ.Surname = NamePart(split == std::string::npos ? name : name.substr(0, split + 1));
  if (split != std::string::npos) MRZ.GivenNames = NamePart(name.substr(split));
  MRZ.DocumentType = Slice(MRZ.Line1, 1, 2);
  MRZ.IssuingState = Slice(MRZ.Line1, 3, 3);
  MRZ.DocumentNumber = Slice(MRZ.Line2, 1, 9);
  MRZ.Nationality = Slice(MRZ.Line2, 11, 3);
  MRZ.BirthDate = Slice(MRZ.Line2, 14, 6);
  MRZ.Sex = Slice(MRZ.Line2, 21, 1);
  MRZ.ExpiryDate = Slice(MRZ.Line2, 22, 6);
}

void RecognizeMRZ(const std::string& ImageFile, TMRZ& MRZ) {
  MRZ = TMRZ();
  if (!OCRDLLLoaded()) {
    MRZ.ErrorText = _SMRZLibraryNotFound;
    return;
  }
  std::string text;
  {
    TFileRemover remover(ImageFile);
    TRecognizer recognizer(ImageFile, RecognitionLanguage());
    text = recognizer.GetAllWords();
  }
  ParseMRZ(text, MRZ);
}

std::string FormatMRZ(const TMRZ& MRZ) {
  if (!MRZ.ErrorText.empty()) return MRZ.ErrorText + "\r\n" + MRZ.Line1 + "\r\n" + MRZ.Line2;
  const std::pair<const char*, const std::string*> rows[] = {
      {"Тип документа", &MRZ.DocumentType},
      {"Государство выдачи", &MRZ.IssuingState},
      {"Фамилия", &MRZ.Surname},
      {"Имя", &MRZ.GivenNames},
      {"Серия/номер документа", &MRZ.DocumentNumber},
      {"Гражданство", &MRZ.Nationality},
      {"Дата рождения", &MRZ.BirthDate},
      {"Пол", &MRZ.Sex},
      {"Срок оконч.", &MRZ.ExpiryDate}};
  // The labels' column is as wide as the longest label and two blanks, so
  // that no value runs into its label.
  size_t width = 0;
  for (const auto& row : rows) width = std::max(width, std::strlen(row.first));
  std::string text;
  for (const auto& [label, value] : rows)
    text += Format("%-*s%-10s\r\n", int(width + 2), label, value->c_str());
  return text;
}

void RecognizeBlobMRZ(TField* Blob, TMRZ& MRZ) {
  std::string fileName;
  GetNewFileName(fileName, "", kTempExtension);
  TFileRemover remover(fileName);
  {
    TFileStream file(fileName, fmCreate);
    As<TBlobField>(Blob)->SaveToStream(&file);
    file.Close();
  }
  RecognizeMRZ(fileName, MRZ);
}

void ShowBlobMRZ(TField* Blob) {
  TMRZ mrz;
  RecognizeBlobMRZ(Blob, mrz);
  MessageBox(os::AnsiToOem(FormatMRZ(mrz)), kMbKindWarning | kMbOk | kMbFixedPitch);
}
