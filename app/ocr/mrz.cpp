#include "app/ocr/mrz.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ocr/mrz_image.h"
#include "core/sys/files.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "core/text/char_set.h"
#include "core/text/strings.h"
#include "ocr/tess_dll.h"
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
// The characters of the zone.
constexpr char kZoneAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<";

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
  if (Line.size() == kPassportLineLength) digits(43, 2);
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
// put right (the engine reads a long run of fillers short by several), once
// the line reaches past the surname's end.
void CorrectFirstLine(std::string& Line, const std::string& Second) {
  for (size_t i = 2; i < Line.size(); ++i) Line[i] = AsLetter(Line[i]);
  if (Second.size() != kPassportLineLength) return;
  while (Line.size() > kPassportLineLength && Line.back() == '<') Line.pop_back();
  constexpr size_t kNameStart = 5;
  if (Line.size() < kPassportLineLength && Line.size() > kNameStart &&
      Line.find("<<", kNameStart) != std::string::npos && Line.back() == '<')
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

namespace {

// The second line put right by the zone's rules.
std::string Repaired(std::string Line) {
  CorrectSecondLine(Line);
  CorrectComposite(Line);
  return Line;
}

// Whether the second line, as put right, holds: a card's 36 characters or a
// passport's 44 proved whole by its composite check digit (so that a line
// the engine read with a character lost or doubled is not taken when its
// field digits match by chance), every field's check digit matching, and
// the sex "M", "F", "X" or a filler (the only field the check digits do not
// cover is not taken otherwise), and the document number's fillers after its
// characters only, as the zone fills every field.
bool SecondLineHolds(const std::string& Line) {
  const size_t numberEnd = std::string_view(Line).substr(0, 9).find_last_not_of('<');
  const size_t firstFiller = std::string_view(Line).substr(0, 9).find('<');
  return (numberEnd == std::string_view::npos || firstFiller == std::string_view::npos ||
          firstFiller > numberEnd) &&
         (Line.size() == kMRZMinLineLength ||
          (Line.size() == kPassportLineLength && CompositeMatches(Line))) &&
         std::string_view("MFX<").find(Line[20]) != std::string_view::npos &&
         CheckDigitsMatch(Line);
}

// A passport's second line read with one character too many or too few
// (the engine reads a character it is unsure of twice now and then, and a
// run of fillers one short): of the lines with one character left out, or
// one filler put in, the one that holds. Four check digits judge each, and
// a line is taken only when one reading alone holds; else Read stays.
std::string OfItsLength(const std::string& Read) {
  std::vector<std::string> holding;
  // The check digits judge each reading as it is: the corrections of a
  // composite or personal-number digit would give a wrong reading the
  // chance to hold.
  const auto tryLine = [&](std::string line) {
    CorrectSecondLine(line);
    if (SecondLineHolds(line) && std::find(holding.begin(), holding.end(), line) == holding.end())
      holding.push_back(line);
  };
  if (Read.size() == kPassportLineLength + 1) {
    // A character read twice stands beside its other reading (the same
    // character or one the engine takes it for), or ends the line.
    const auto secondReading = [&](size_t I, size_t Beside) {
      const char c = Read[I], other = Read[Beside];
      return c == other || Confusable(c).find(other) != std::string_view::npos ||
             AsDigit(c) == other || AsLetter(c) == other || AsDigit(other) == c ||
             AsLetter(other) == c;
    };
    for (size_t i = 0; i < Read.size(); ++i) {
      if (i + 1 == Read.size() || (i > 0 && secondReading(i, i - 1)) || secondReading(i, i + 1))
        tryLine(Read.substr(0, i) + Read.substr(i + 1));
    }
  } else if (Read.size() == kPassportLineLength - 1) {
    // Into a run of fillers, which the engine reads short.
    for (size_t i = 0; i <= Read.size(); ++i) {
      if ((i > 0 && Read[i - 1] == '<') || (i < Read.size() && Read[i] == '<'))
        tryLine(Read.substr(0, i) + '<' + Read.substr(i));
    }
  }
  return holding.size() == 1 ? holding[0] : Repaired(Read);
}

// A line as the engine gave it, as the zone can hold it: blanks and line
// ends out, every other character the zone has not a filler.
std::string ZoneLine(const std::string& Read) {
  return ZoneCharacters(TrimmedText(WithoutChar(WithoutChar(Read, ' '), '\n')));
}

}  // namespace

void ParseMRZLines(const std::string& First, const std::string& Second, TMRZ& MRZ) {
  MRZ = TMRZ();
  // The two lines of a zone are of one length.
  std::string lines[2] = {ZoneLine(First), ZoneLine(Second)};
  const bool found = !lines[0].empty() && !lines[1].empty();
  if (found) {
    const std::string read = lines[1];
    lines[1] = Repaired(read);
    if (!SecondLineHolds(lines[1])) lines[1] = OfItsLength(read);
    CorrectFirstLine(lines[0], lines[1]);
  }
  if (!found || lines[0].size() != lines[1].size() || !SecondLineHolds(lines[1])) {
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

void ParseMRZ(const std::string& Text, TMRZ& MRZ) {
  const TCharSet lineEnds = TCharSet::Of("\r\n");
  std::string lines[2];
  int found = 0;
  const int count = WordCount(Text, lineEnds);
  for (int i = 1; i <= count && found < 2; ++i) {
    const std::string line = ZoneLine(ExtractWord(i, Text, lineEnds));
    if (line.find("<<") != std::string::npos && line.size() >= kMRZMinLineLength)
      lines[found++] = line;
  }
  ParseMRZLines(lines[0], lines[1], MRZ);
}

void RecognizeMRZ(const std::string& ImageFile, TMRZ& MRZ) {
  MRZ = TMRZ();
  if (!OCRDLLLoaded()) {
    MRZ.ErrorText = _SMRZLibraryNotFound;
    return;
  }
  TFileRemover remover(ImageFile);
  TRecognizer recognizer(ImageFile, RecognitionLanguage());
  // The zone's two lines cut out of the straightened page, each read as one
  // line of the zone's characters; the whole page as the engine lays it out
  // when no zone is found there or what was read there is refused.
  const std::vector<TGrayPicture> zone = CutZoneLines(ReadGrayPicture(ImageFile));
  if (zone.size() == 2) {
    ParseMRZLines(recognizer.GetPictureText(zone[0], PSM_SINGLE_LINE, kZoneAlphabet),
                  recognizer.GetPictureText(zone[1], PSM_SINGLE_LINE, kZoneAlphabet), MRZ);
    if (MRZ.Succeeded()) return;
  }
  ParseMRZ(recognizer.GetAllWords(), MRZ);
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
