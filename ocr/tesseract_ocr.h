// Recognition of the text of a scanned picture file through the OCR engine
// bound in tess_dll.h. The engine's language data ("<code>.traineddata")
// lie in the configured folder, by default the folder "tessdata" beside the
// program when it exists, else the folder the distribution's language
// packages fill.
//
// Threads: a recogniser is used on the thread that made it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/object.h"

class TStrings;
struct TessBaseAPI;

// Recognition is unavailable (no engine, no language data, an unreadable
// picture).
class EOCRDLL : public Exception {
  KALO_EXCEPTION(EOCRDLL, Exception)
 public:
  using Exception::Exception;
};

inline constexpr char _STessDLLNotLoaded[] = "Tesseract DLL not loaded";
inline constexpr char kPackagedTessData[] = "/usr/share/tesseract-ocr/5/tessdata";

// The language-data folder (code page 1251); empty: the default above.
extern std::string global_TessDataDir;
// The folder in use, without a trailing delimiter.
std::string TessDataDir();

// Whether the engine is bound (TessDLLLoaded).
bool OCRDLLLoaded();
// Clears List and adds each language code of the data folder once: the
// part of a "*.traineddata" file's name before its first ".".
void GetOCRLanguages(TStrings* List);

// A picture as 8-bit grey, row by row (0 black, 255 white), for the
// callers that prepare what the engine reads.
struct TGrayPicture {
  int Width = 0;
  int Height = 0;
  int Dpi = 0;  // 0: the file does not say
  std::vector<uint8_t> Pixels;
  uint8_t At(int X, int Y) const { return Pixels[static_cast<size_t>(Y) * Width + X]; }
};

// Reads the picture file (code page 1251 name) through the engine's picture
// library in grey. Raises EOCRDLL _STessDLLNotLoaded without the engine,
// and EOCRDLL when the file cannot be read.
TGrayPicture ReadGrayPicture(const std::string& FileName);

// A character the engine read, where it stands on the picture (pixels,
// right and bottom inclusive) and what it may be: the engine's reading
// first, then the other characters it weighed, each with its confidence
// (0 to 100); texts in code page 1251.
struct TOcrSymbol {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  std::vector<std::pair<std::string, float>> Choices;
};

class TRecognizer : public TObject {
  KALO_CLASS(TRecognizer, TObject)
 public:
  // Raises EOCRDLL _STessDLLNotLoaded without the engine, and EOCRDLL
  // when the engine cannot start with Language ("rus+eng" joins several);
  // nothing is left behind then.
  TRecognizer(const std::string& ImageFileName, const std::string& Language);
  ~TRecognizer() override;
  TRecognizer(const TRecognizer&) = delete;
  TRecognizer& operator=(const TRecognizer&) = delete;

  // The text of the whole picture in code page 1251 (a character that 1251
  // has no place for becomes "?"); empty when nothing was recognised.
  // Raises EOCRDLL when the picture cannot be read or recognised.
  std::string GetAllWords();
  // The same recognition: the engine reads the whole file, whatever the
  // rectangle.
  std::string GetABlock(int Left, int Top, int Right, int Bottom);
  // The text of Picture read in the page segmentation Mode (a TessPageSegMode),
  // taking only the characters of Characters when it is not empty; code page
  // 1251 as GetAllWords gives it.
  std::string GetPictureText(const TGrayPicture& Picture, int Mode,
                             const std::string& Characters = std::string());
  // The same reading of Picture character by character, left to right as
  // the engine gives them.
  std::vector<TOcrSymbol> GetPictureSymbols(const TGrayPicture& Picture, int Mode,
                                            const std::string& Characters = std::string());
  // The kept language; setting it takes effect for a new recogniser.
  const std::string& GetLanguage() const { return language_; }
  void SetLanguage(const std::string& Value) { language_ = Value; }
  // Nothing to release beyond what the destructor does.
  void ReleaseOCR() {}

 private:
  // Picture recognised as GetPictureText describes; Choices keeps the
  // characters weighed for each one. Raises EOCRDLL when it fails.
  void RecognizePicture(const TGrayPicture& Picture, int Mode, const std::string& Characters,
                        bool Choices);
  TessBaseAPI* handle_ = nullptr;
  std::string imageFileName_;
  std::string language_;
};

// UTF-8 text as code page 1251, each character that 1251 cannot hold "?".
std::string OcrTextTo1251(const std::string& Utf8);
