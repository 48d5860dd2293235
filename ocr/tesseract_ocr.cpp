/*
 * Turns pictures into text through the engine functions bound in tessdll. The program's strings
 * are in code page 1251 and the engine's in UTF-8, so paths are converted on the way in and
 * results pass through OcrTextTo1251 on the way out. A TRecognizer starts one engine handle in its
 * constructor and reuses it for its image file and for prepared grey pictures. Settings stay on
 * that handle between calls, so each recognition sets its own first. Failures to start, read or
 * recognise are thrown as EOCRDLL.
 */
#include "ocr/tesseract_ocr.h"

#include <clocale>
#include <set>
#include <vector>

#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "ocr/tess_dll.h"
#include "platform/classes/lists.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/os/process_info.h"
#include "platform/rtl/format.h"

std::string global_TessDataDir;

using namespace tessdll;

namespace {

constexpr char kDataExtension[] = ".traineddata";

// The engine reads its data with the C numeric conventions; the rest of the
// program keeps its own.
class CNumericLocale {
 public:
  CNumericLocale() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because the next setlocale call may overwrite the buffer behind
    // current. The locale belongs to the whole process, so this object should live only as long as
    // the engine call needs it.
    saved_ = current != nullptr ? current : "C";
    std::setlocale(LC_NUMERIC, "C");
  }
  ~CNumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
  CNumericLocale(const CNumericLocale&) = delete;
  CNumericLocale& operator=(const CNumericLocale&) = delete;

 private:
  std::string saved_;
};

// The position after the character that starts at `at`: its lead byte and
// up to three continuation bytes, so that a damaged text still moves on.
size_t NextCharacter(const std::string& text, size_t at) {
  size_t next = at + 1;
  while (next < text.size() && next - at < 4 &&
         (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) {
    ++next;
  }
  return next;
}

}  // namespace

// The directory set in global_TessDataDir wins, then "tessdata" beside the program if it exists,
// then the packaged one. A program path that does not fit code page 1251 is emptied, and the check
// on program keeps "tessdata" from being looked up in the current directory.
std::string TessDataDir() {
  if (!global_TessDataDir.empty()) return DeleteBackSlash(global_TessDataDir);
  std::string program;
  if (!os::TryUtf8ToCp1251(os::ProgramPath(), &program)) program.clear();
  const std::string beside = ExtractFilePath(program) + "tessdata";
  return !program.empty() && PathExists(beside) ? beside : std::string(kPackagedTessData);
}

bool OCRDLLLoaded() { return TessDLLLoaded; }

void GetOCRLanguages(TStrings* List) {
  // Cleared before the directory is read, so a failed listing leaves an empty list.
  List->Clear();
  std::vector<os::DirEntry> entries;
  if (os::CurrentFileSystem()->ListDir(TessDataDir(), &entries) != 0) return;
  std::set<std::string> codes;
  for (const os::DirEntry& entry : entries) {
    const std::string& name = entry.name;
    const size_t ext = sizeof kDataExtension - 1;
    if (name.size() <= ext || name.compare(name.size() - ext, ext, kDataExtension) != 0) continue;
    // The code ends at the first dot: "rus.traineddata" and "rus.best.traineddata" both give
    // "rus". The set merges such duplicates and sorts the codes.
    codes.insert(name.substr(0, name.find('.')));
  }
  for (const std::string& code : codes) List->Add(code);
}

// Converts the longest good run, writes "?" for the character that stopped it and goes on behind
// that one. In "a√b" the sign starts at offset 1 and takes three bytes, so "a" and "?" are added,
// at becomes 4, and the rest gives "a?b".
std::string OcrTextTo1251(const std::string& Utf8) {
  std::string out;
  size_t at = 0;
  while (at < Utf8.size()) {
    std::string part;
    size_t bad = 0;
    if (os::TryUtf8ToCp1251(std::string_view(Utf8).substr(at), &part, &bad)) {
      out += part;
      break;
    }
    os::TryUtf8ToCp1251(std::string_view(Utf8).substr(at, bad), &part);
    out += part;
    out += '?';
    // bad counts from at, not from the start of Utf8. The position moves on by at least one byte,
    // so the loop ends on damaged text too.
    at = NextCharacter(Utf8, at + bad);
  }
  return out;
}

TGrayPicture ReadGrayPicture(const std::string& FileName) {
  if (!TessDLLLoaded) throw EOCRDLL(_STessDLLNotLoaded);
  Pix* read = pixRead(os::Cp1251ToUtf8(FileName).c_str());
  Pix* grey = read != nullptr ? pixConvertTo8(read, 0) : nullptr;
  // The original is released whether or not the conversion worked; a failed read and a failed
  // conversion both show as a null grey.
  if (read != nullptr) pixDestroy(&read);
  if (grey == nullptr) {
    throw EOCRDLL(Format("Не удалось прочитать изображение \"%s\".", FileName.c_str()));
  }
  TGrayPicture picture;
  picture.Width = pixGetWidth(grey);
  picture.Height = pixGetHeight(grey);
  picture.Dpi = pixGetXRes(grey);
  picture.Pixels.resize(static_cast<size_t>(picture.Width) * picture.Height);
  // The library keeps a row in 32-bit words, its pixels from the word's
  // high byte down.
  const unsigned* words = pixGetData(grey);
  // Rows fill whole words, so a picture 5 pixels wide takes 2 words a row; a row's start is found
  // from wpl, not from the width.
  const int wpl = pixGetWpl(grey);
  for (int y = 0; y < picture.Height; ++y) {
    const unsigned* row = words + static_cast<size_t>(y) * wpl;
    uint8_t* out = picture.Pixels.data() + static_cast<size_t>(y) * picture.Width;
    // For x = 5 this takes word 1 and shifts it by 16, which leaves its second byte from the top.
    // Shifting the word's value gives the same pixel on machines of either byte order.
    for (int x = 0; x < picture.Width; ++x) out[x] = (row[x / 4] >> (24 - 8 * (x % 4))) & 0xFF;
  }
  pixDestroy(&grey);
  return picture;
}

TRecognizer::TRecognizer(const std::string& ImageFileName, const std::string& Language)
    : imageFileName_(ImageFileName), language_(Language) {
  if (!TessDLLLoaded) throw EOCRDLL(_STessDLLNotLoaded);
  handle_ = TessBaseAPICreate();
  if (handle_ == nullptr) throw EOCRDLL(_STessDLLNotLoaded);
  int status = 0;
  {
    CNumericLocale cLocale;
    status = TessBaseAPIInit3(handle_, os::Cp1251ToUtf8(TessDataDir()).c_str(),
                              os::Cp1251ToUtf8(Language).c_str());
  }
  if (status != 0) {
    // The destructor does not run when a constructor throws, so the handle is released here.
    TessBaseAPIDelete(handle_);
    handle_ = nullptr;
    throw EOCRDLL(
        Format("Не удалось запустить распознавание текста для языка \"%s\" (данные "
               "языка в каталоге \"%s\").",
               Language.c_str(), TessDataDir().c_str()));
  }
  TessBaseAPISetPageSegMode(handle_, PSM_AUTO);
}

TRecognizer::~TRecognizer() {
  if (handle_ != nullptr) TessBaseAPIDelete(handle_);
}

std::string TRecognizer::GetAllWords() {
  Pix* pix = pixRead(os::Cp1251ToUtf8(imageFileName_).c_str());
  if (pix == nullptr) {
    throw EOCRDLL(Format("Не удалось прочитать изображение \"%s\".", imageFileName_.c_str()));
  }
  // RecognizePicture may have left another mode and other variables on the handle, so all three
  // are set again.
  TessBaseAPISetPageSegMode(handle_, PSM_AUTO);
  TessBaseAPISetVariable(handle_, "tessedit_char_whitelist", "");
  TessBaseAPISetVariable(handle_, "lstm_choice_mode", "0");
  TessBaseAPISetImage2(handle_, pix);
  const int status = TessBaseAPIRecognize(handle_, nullptr);
  char* text = status == 0 ? TessBaseAPIGetUTF8Text(handle_) : nullptr;
  // Released before the status is looked at, so the picture is freed on the error path as well.
  pixDestroy(&pix);
  if (status != 0) {
    throw EOCRDLL(
        Format("Не удалось распознать текст изображения \"%s\".", imageFileName_.c_str()));
  }
  if (text == nullptr) return std::string();
  const std::string utf8(text);
  TessDeleteText(text);
  return OcrTextTo1251(utf8);
}

// Leaves the result on the handle, where the caller reads it before the next recognition. Mode is
// a TessPageSegMode number, such as 7 for PSM_SINGLE_LINE. Pixels must hold Width * Height bytes,
// one per pixel with no padding between rows; both callers turn away empty sizes first.
void TRecognizer::RecognizePicture(const TGrayPicture& Picture, int Mode,
                                   const std::string& Characters, bool Choices) {
  TessBaseAPISetPageSegMode(handle_, static_cast<TessPageSegMode>(Mode));
  TessBaseAPISetVariable(handle_, "tessedit_char_whitelist", Characters.c_str());
  // The line reader keeps the characters it weighed for each one it gives
  // only when asked to (its best few each).
  TessBaseAPISetVariable(handle_, "lstm_choice_mode", Choices ? "2" : "0");
  TessBaseAPISetImage(handle_, Picture.Pixels.data(), Picture.Width, Picture.Height, 1,
                      Picture.Width);
  // Comes after TessBaseAPISetImage because the resolution applies to the picture already set.
  // Without a positive Dpi it is left to the engine.
  if (Picture.Dpi > 0) TessBaseAPISetSourceResolution(handle_, Picture.Dpi);
  if (TessBaseAPIRecognize(handle_, nullptr) != 0)
    throw EOCRDLL("Не удалось распознать текст изображения.");
}

// Each symbol's Choices starts with the engine's own reading and its confidence, followed by the
// other readings it weighed. An empty picture or a result without an iterator gives an empty list.
std::vector<TOcrSymbol> TRecognizer::GetPictureSymbols(const TGrayPicture& Picture, int Mode,
                                                       const std::string& Characters) {
  std::vector<TOcrSymbol> symbols;
  if (Picture.Width <= 0 || Picture.Height <= 0) return symbols;
  RecognizePicture(Picture, Mode, Characters, true);
  TessResultIterator* it = TessBaseAPIGetIterator(handle_);
  if (it == nullptr) return symbols;
  do {
    char* text = TessResultIteratorGetUTF8Text(it, RIL_SYMBOL);
    // In a do loop continue jumps to the condition, so the iterator still moves to the next
    // symbol.
    if (text == nullptr) continue;
    TOcrSymbol symbol;
    symbol.Choices.emplace_back(OcrTextTo1251(text), TessResultIteratorConfidence(it, RIL_SYMBOL));
    TessDeleteText(text);
    TessPageIteratorBoundingBox(TessResultIteratorGetPageIteratorConst(it), RIL_SYMBOL,
                                &symbol.Left, &symbol.Top, &symbol.Right, &symbol.Bottom);
    if (TessChoiceIterator* choice = TessResultIteratorGetChoiceIterator(it)) {
      do {
        const char* other = TessChoiceIteratorGetUTF8Text(choice);
        if (other == nullptr) continue;
        std::string other1251 = OcrTextTo1251(other);
        // The engine's own reading may turn up among the choices and is not listed twice. The
        // comparison is made after conversion, so two different characters that both became "?"
        // count as the same.
        if (other1251 != symbol.Choices[0].first)
          symbol.Choices.emplace_back(std::move(other1251), TessChoiceIteratorConfidence(choice));
      } while (TessChoiceIteratorNext(choice));
      TessChoiceIteratorDelete(choice);
    }
    symbols.push_back(std::move(symbol));
  } while (TessResultIteratorNext(it, RIL_SYMBOL));
  TessResultIteratorDelete(it);
  return symbols;
}

std::string TRecognizer::GetPictureText(const TGrayPicture& Picture, int Mode,
                                        const std::string& Characters) {
  if (Picture.Width <= 0 || Picture.Height <= 0) return std::string();
  RecognizePicture(Picture, Mode, Characters, false);
  char* text = TessBaseAPIGetUTF8Text(handle_);
  if (text == nullptr) return std::string();
  const std::string utf8(text);
  // The engine's buffer is freed only after utf8 has taken its copy.
  TessDeleteText(text);
  return OcrTextTo1251(utf8);
}

std::string TRecognizer::GetABlock(int, int, int, int) { return GetAllWords(); }
