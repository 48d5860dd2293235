#include "app/ocr/mrz.h"

#include <algorithm>
#include <array>
#include <cmath>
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

namespace {

// Characters the engine weighed below this confidence are not offered as
// readings: their check sums would match by chance now and then.
constexpr float kLeastChoice = 20;
// How many of a field's matching readings, the likeliest first, are
// combined for the composite check digit.
constexpr size_t kReadingsCombined = 4;
// Two readings whose confidences given up differ by no more than this are
// as likely as each other: neither is taken.
constexpr double kAsLikely = 1;

double Centre(const TOcrSymbol& Symbol) { return (Symbol.Left + Symbol.Right) / 2.0; }

// The places of the centres: first stepped from one character to the next
// by the usual distance between them (a step under half a pitch stays in
// the place), then each centre's nearest place on the straight line fitted
// through them.
std::vector<int> PlacesOf(const std::vector<double>& Centres) {
  std::vector<double> steps;
  for (size_t i = 1; i < Centres.size(); ++i)
    if (Centres[i] > Centres[i - 1]) steps.push_back(Centres[i] - Centres[i - 1]);
  if (steps.size() < 4) return {};
  std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
  const double usual = steps[steps.size() / 2];
  std::vector<int> places(Centres.size(), 0);
  for (size_t i = 1; i < Centres.size(); ++i)
    places[i] = places[i - 1] +
                std::max(0, static_cast<int>(std::lround((Centres[i] - Centres[i - 1]) / usual)));
  for (int round = 0; round < 2; ++round) {
    double n = 0, sp = 0, sc = 0, spp = 0, spc = 0;
    for (size_t i = 0; i < Centres.size(); ++i) {
      n += 1;
      sp += places[i];
      sc += Centres[i];
      spp += static_cast<double>(places[i]) * places[i];
      spc += places[i] * Centres[i];
    }
    const double spread = n * spp - sp * sp;
    if (spread <= 0) return {};
    const double pitch = (n * spc - sp * sc) / spread, origin = (sc - pitch * sp) / n;
    if (pitch <= 0) return {};
    for (size_t i = 0; i < Centres.size(); ++i)
      places[i] = static_cast<int>(std::lround((Centres[i] - origin) / pitch));
    const int first = *std::min_element(places.begin(), places.end());
    for (int& place : places) place -= first;
  }
  return places;
}

}  // namespace

std::vector<TZoneCell> ZoneCells(const std::vector<TOcrSymbol>& Symbols) {
  std::vector<double> centres;
  for (const TOcrSymbol& symbol : Symbols) centres.push_back(Centre(symbol));
  const std::vector<int> places = PlacesOf(centres);
  // A zone line has 44 places at most: what spreads further is no line of
  // the zone.
  if (places.empty()) return {};
  const int last = *std::max_element(places.begin(), places.end());
  if (last >= static_cast<int>(2 * kPassportLineLength)) return {};
  std::vector<TZoneCell> cells(last + 1);
  for (size_t i = 0; i < Symbols.size(); ++i) {
    auto& options = cells[places[i]].Options;
    for (const auto& [text, confidence] : Symbols[i].Choices) {
      if (text.size() != 1) continue;
      auto same = std::find_if(options.begin(), options.end(),
                               [&](const auto& o) { return o.first == text[0]; });
      if (same == options.end())
        options.emplace_back(text[0], confidence);
      else
        same->second = std::max(same->second, confidence);
    }
  }
  for (TZoneCell& cell : cells)
    std::stable_sort(cell.Options.begin(), cell.Options.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
  return cells;
}

namespace {

enum class TPlaceKind { Any, Digit, Letter, Sex };

bool Holds(TPlaceKind Kind, char C) {
  switch (Kind) {
    case TPlaceKind::Digit:
      return (C >= '0' && C <= '9') || C == '<';
    case TPlaceKind::Letter:
      return (C >= 'A' && C <= 'Z') || C == '<';
    case TPlaceKind::Sex:
      return std::string_view("MFX<").find(C) != std::string_view::npos;
    case TPlaceKind::Any:
      break;
  }
  return std::string_view(kZoneAlphabet).find(C) != std::string_view::npos;
}

// What a place of the second line may hold (0-based), by the zone's
// fields.
TPlaceKind SecondLineKind(size_t Place, size_t Length) {
  if (Place < 9) return TPlaceKind::Any;  // the document number
  if (Place >= 10 && Place < 13) return TPlaceKind::Letter;
  if (Place == 20) return TPlaceKind::Sex;
  if (Place < 28) return TPlaceKind::Digit;
  if (Length == kPassportLineLength && Place >= 42) return TPlaceKind::Digit;
  return TPlaceKind::Any;  // the personal number, a card's optional data
}

// The readings of a place that its field may hold, the likeliest first:
// each character the engine weighed, or the field's character it stands
// for (Q weighed in a date: 0); a place read as nothing holds a filler.
// Only what the engine weighed is offered: a look-alike it did not weigh
// (O for a 0 it is sure of) would let the check digits take a wrong
// reading that matches by chance.
std::vector<std::pair<char, float>> Readings(const TZoneCell& Cell, TPlaceKind Kind) {
  if (Cell.Options.empty()) return {{'<', 0.0f}};
  std::vector<std::pair<char, float>> readings;
  const auto add = [&](char C, float Confidence) {
    for (const auto& reading : readings)
      if (reading.first == C) return;
    readings.emplace_back(C, Confidence);
  };
  for (const auto& [c, confidence] : Cell.Options) {
    if (!readings.empty() && confidence < kLeastChoice) continue;
    const char put = Kind == TPlaceKind::Digit    ? AsDigit(c)
                     : Kind == TPlaceKind::Letter ? AsLetter(c)
                                                  : c;
    if (Holds(Kind, put)) add(put, confidence);
  }
  // Nothing the field may hold: the check digits refuse the first choice.
  if (readings.empty()) add(Cell.Options[0].first, Cell.Options[0].second);
  return readings;
}

// A field's reading and how much less likely than the engine's first
// choices it is (the confidences given up).
struct TReading {
  std::string Text;
  double Cost = 0;
};

// The readings of the places From .. From + Count - 1 (the last the field's
// check digit) whose check digit matches, the likeliest first: each place
// its first reading or, in one or two places, another.
std::vector<TReading> FieldReadings(const std::vector<std::vector<std::pair<char, float>>>& Places,
                                    size_t From, size_t Count) {
  std::vector<TReading> found;
  std::string text;
  for (size_t i = From; i < From + Count; ++i) text += Places[i][0].first;
  const auto tryText = [&](const std::string& Text, double Cost) {
    if (CheckDigitMatches(Text, 1, Count - 1)) found.push_back({Text, Cost});
  };
  const auto cost = [&](size_t Place, size_t Choice) {
    return static_cast<double>(Places[Place][0].second - Places[Place][Choice].second);
  };
  tryText(text, 0);
  for (size_t i = 0; i < Count; ++i) {
    for (size_t a = 1; a < Places[From + i].size(); ++a) {
      std::string one = text;
      one[i] = Places[From + i][a].first;
      tryText(one, cost(From + i, a));
      for (size_t j = i + 1; j < Count; ++j) {
        for (size_t b = 1; b < Places[From + j].size(); ++b) {
          std::string two = one;
          two[j] = Places[From + j][b].first;
          tryText(two, cost(From + i, a) + cost(From + j, b));
        }
      }
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const TReading& a, const TReading& b) { return a.Cost < b.Cost; });
  return found;
}

// The second line from its places, or empty when no reading holds or two
// hold alike.
std::string SecondLineOf(const std::vector<TZoneCell>& Cells) {
  const size_t length = Cells.size();
  if (length != kPassportLineLength && length != kMRZMinLineLength) return {};
  std::vector<std::vector<std::pair<char, float>>> places;
  for (size_t i = 0; i < length; ++i)
    places.push_back(Readings(Cells[i], SecondLineKind(i, length)));
  // The fields with a check digit: start, characters and the check digit.
  std::vector<std::pair<size_t, size_t>> fields = {{0, 10}, {13, 7}, {21, 7}};
  if (length == kPassportLineLength) fields.push_back({28, 15});
  std::vector<std::vector<TReading>> readings;
  for (const auto& [from, count] : fields) {
    readings.push_back(FieldReadings(places, from, count));
    std::vector<TReading>& field = readings.back();
    if (field.empty()) return {};
    // The likeliest few, and any as likely as the last of them (so that a
    // tie is seen); more than twice as many alike tell nothing.
    size_t kept = std::min(field.size(), kReadingsCombined);
    while (kept < field.size() && field[kept].Cost <= field[kept - 1].Cost + kAsLikely) ++kept;
    if (kept > 2 * kReadingsCombined) return {};
    field.resize(kept);
  }
  std::string line;
  for (const auto& place : places) line += place[0].first;
  // Every combination of the fields' readings (and, for a passport, of the
  // composite digit's); the likeliest one that holds, unless another holds
  // as likely.
  std::string best;
  double bestCost = -1;
  bool tie = false;
  std::vector<size_t> pick(fields.size(), 0);
  const size_t last = length - 1;
  const size_t composites = length == kPassportLineLength ? places[last].size() : 1;
  while (true) {
    for (size_t k = 0; k < composites; ++k) {
      std::string candidate = line;
      double cost = 0;
      for (size_t f = 0; f < fields.size(); ++f) {
        const TReading& reading = readings[f][pick[f]];
        candidate.replace(fields[f].first, fields[f].second, reading.Text);
        cost += reading.Cost;
      }
      if (length == kPassportLineLength) {
        candidate[last] = places[last][k].first;
        cost += places[last][0].second - places[last][k].second;
        if (!CompositeMatches(candidate)) continue;
      }
      if (bestCost < 0 || cost < bestCost - kAsLikely) {
        best = candidate;
        bestCost = cost;
        tie = false;
      } else if (cost <= bestCost + kAsLikely && candidate != best) {
        tie = true;
        if (cost < bestCost) {
          best = candidate;
          bestCost = cost;
        }
      }
    }
    size_t f = 0;
    while (f < fields.size() && ++pick[f] == readings[f].size()) pick[f++] = 0;
    if (f == fields.size()) break;
  }
  return tie ? std::string() : best;
}

// The first line from its places, as long as the second: letters (or
// fillers) after the document type, a filler where nothing was read.
std::string FirstLineOf(const std::vector<TZoneCell>& Cells, size_t Length) {
  if (Cells.size() > Length) return {};
  std::string line;
  for (size_t i = 0; i < Length; ++i) {
    const TZoneCell none;
    const TZoneCell& cell = i < Cells.size() ? Cells[i] : none;
    line += Readings(cell, i < 2 ? TPlaceKind::Any : TPlaceKind::Letter)[0].first;
  }
  return line;
}

}  // namespace

void ParseMRZSymbols(const std::vector<TOcrSymbol>& First, const std::vector<TOcrSymbol>& Second,
                     TMRZ& MRZ) {
  const std::string second = SecondLineOf(ZoneCells(Second));
  const std::string first =
      second.empty() ? std::string() : FirstLineOf(ZoneCells(First), second.size());
  ParseMRZLines(first, second, MRZ);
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
    const std::vector<TOcrSymbol> first =
        recognizer.GetPictureSymbols(zone[0], PSM_SINGLE_LINE, kZoneAlphabet);
    const std::vector<TOcrSymbol> second =
        recognizer.GetPictureSymbols(zone[1], PSM_SINGLE_LINE, kZoneAlphabet);
    ParseMRZSymbols(first, second, MRZ);
    if (MRZ.Succeeded()) return;
    // The lines as the engine's first choices give them.
    const auto text = [](const std::vector<TOcrSymbol>& Symbols) {
      std::string out;
      for (const TOcrSymbol& symbol : Symbols) out += symbol.Choices[0].first;
      return out;
    };
    ParseMRZLines(text(first), text(second), MRZ);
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
