#include "app/ocr/mrz.h"

#include <array>
#include <utility>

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

std::string WithoutChar(std::string Text, char Removed) {
  std::erase(Text, Removed);
  return Text;
}

// The slice (1-based Start, Length) of Line without its fillers.
std::string Slice(const std::string& Line, size_t Start, size_t Length) {
  return Start - 1 < Line.size() ? WithoutChar(Line.substr(Start - 1, Length), '<')
                                 : std::string();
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

// Whether the field (1-based Start, Length) of Line matches the check digit
// that follows it (weights 7, 3, 1 repeated, modulo 10).
bool CheckDigitMatches(const std::string& Line, size_t Start, size_t Length) {
  if (Start + Length > Line.size()) return false;
  static constexpr std::array<int, 3> kWeights = {7, 3, 1};
  int sum = 0;
  for (size_t i = 0; i < Length; ++i) {
    const int value = CheckValue(Line[Start - 1 + i]);
    if (value < 0) return false;
    sum += value * kWeights[i % 3];
  }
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
    const std::string line = TrimmedText(WithoutChar(ExtractWord(i, Text, lineEnds), ' '));
    if (line.find("<<") != std::string::npos && line.size() >= kMRZMinLineLength)
      lines[found++] = line;
  }
  if (found < 2 || !CheckDigitsMatch(lines[1])) {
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
  std::string text;
  for (const auto& [label, value] : rows) text += Format("%-20s%-10s\r\n", label, value->c_str());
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
  MessageBox(os::AnsiToOem(FormatMRZ(mrz)), kMbKindWarning | kMbOk);
}
