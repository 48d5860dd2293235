// The machine-readable zone (MRZ) of a passport or identity card scan: the
// two lines read by the OCR engine binding (ocr/tesseract_ocr.h), the
// fields cut from them by their fixed positions, and the text that shows
// them to the user.
//
// A line of the zone counts when, without its blanks, it holds "<<" and has
// at least 36 characters (the two-line cards have 36, passports 44). The
// fields keep the zone's own form: dates are six digits, year month day.
// The check digits of the document number, the birth date and the expiry
// date are verified (and a passport's composite one, the lines of one
// length), so that a misread digit never reaches a card; the dates and the
// check digits hold digits (or fillers) only. Characters the engine reads
// for others of a field (a letter in a date, a small letter for a filler)
// are put right first, and the check digits judge the result.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ocr/tesseract_ocr.h"

class TField;

inline constexpr char _SMRZLibraryNotFound[] = "Не найдена библиотека для распознования!";
inline constexpr char _SMRZNotRecognized[] = "Неудачное распознавание";
// The language the zone is read in; its data ship apart from the engine's,
// so without them the Latin data read the zone (its letters are Latin).
inline constexpr char kMRZLanguage[] = "ocrb";
inline constexpr char kMRZFallbackLanguage[] = "eng";
// The shortest line of a zone.
inline constexpr size_t kMRZMinLineLength = 36;

// The recognised zone; all texts empty at start and after a failure, when
// only ErrorText is set.
struct TMRZ {
  std::string Line1;
  std::string Line2;
  std::string ErrorText;
  std::string DocumentType;
  std::string IssuingState;
  std::string GivenNames;
  std::string Surname;
  std::string DocumentNumber;
  std::string Nationality;
  std::string BirthDate;   // "yymmdd"
  std::string Sex;         // "M", "F" or "<" removed
  std::string ExpiryDate;  // "yymmdd"
  // Recognised: no error and both lines found.
  bool Succeeded() const { return ErrorText.empty() && !Line1.empty(); }
};

// Parses the recognised Text (lines split at CR and LF) into MRZ, which is
// cleared first. Fails with ErrorText _SMRZNotRecognized when two lines of
// the zone are not found or a check digit does not match.
void ParseMRZ(const std::string& Text, TMRZ& MRZ);
// Parses the zone's two lines read one by one (blanks and line ends are
// dropped). A line of a passport's zone read with a character too many or a
// filler too few is taken when one reading alone of its 44 characters
// holds; a first line's trailing fillers read short are filled up.
void ParseMRZLines(const std::string& First, const std::string& Second, TMRZ& MRZ);
// A place of a zone line: the characters read there, the likeliest first,
// each with the engine's confidence; none where nothing was read (a filler
// the engine passed over).
struct TZoneCell {
  std::vector<std::pair<char, float>> Options;
};
// A zone line read character by character laid into its places by where
// each character stands: the zone is printed at one pitch, so two readings
// of one character (the engine unsure between 0 and O) fall into one place
// and a filler the engine passed over leaves its place empty. Empty when
// too few characters were read to tell the pitch.
std::vector<TZoneCell> ZoneCells(const std::vector<TOcrSymbol>& Symbols);
// Parses the zone's two lines read character by character. Each place of
// the second line takes what its field may hold (digits in the dates and
// check digits, letters in the nationality), the first line letters after
// the document type; of the characters the engine weighed for the places
// of a field, the likeliest combination whose check digits (and a
// passport's composite one) match is taken, and only when no other as
// likely one matches too. Then as ParseMRZLines.
void ParseMRZSymbols(const std::vector<TOcrSymbol>& First, const std::vector<TOcrSymbol>& Second,
                     TMRZ& MRZ);
// Reads the zone of the picture ImageFile (code page 1251) into MRZ: the
// zone's lines cut out of the straightened page and read one by one
// (character by character, ParseMRZSymbols, else as text), or,
// when no zone is found or what is read there is refused, the whole page's
// text as the engine lays it out.
// Without the engine ErrorText is _SMRZLibraryNotFound and the file is
// kept; otherwise the file is deleted, whether the recognition succeeded or
// raised (the engine's EOCRDLL passes on).
void RecognizeMRZ(const std::string& ImageFile, TMRZ& MRZ);
// The text shown: the error with both lines, or one line a field, the
// labels in a column as wide as the longest label and two blanks, the value
// in 10 columns.
std::string FormatMRZ(const TMRZ& MRZ);
// The zone of the picture in the binary field Blob, through a temporary
// ".JPG" file that is always removed.
void RecognizeBlobMRZ(TField* Blob, TMRZ& MRZ);
// Recognises Blob and shows FormatMRZ in a warning box with OK, in a
// fixed-pitch font so that its columns line up.
void ShowBlobMRZ(TField* Blob);
