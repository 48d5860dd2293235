/*
 * Binds the OCR functions by name at run time. kEntries ties each exported name to the address of
 * its pointer in tessdll, and BindTesseract clears all pointers, loads both libraries and fills
 * the table's slots in one pass. TessDLLLoaded is raised last, after every lookup has succeeded; a
 * failure on the way is logged and leaves the pointers null. gLoadAtStart runs this once during
 * static initialisation.
 */
#include "ocr/tess_dll.h"

#include "platform/os/dynlib.h"
#include "platform/rtl/logging.h"

// The flag and the pointers below start from constants, so they are set before gLoadAtStart runs
// and cannot wipe out what it binds.
bool TessDLLLoaded = false;

namespace tessdll {

TessBaseAPI* (*TessBaseAPICreate)() = nullptr;
void (*TessBaseAPIDelete)(TessBaseAPI*) = nullptr;
int (*TessBaseAPIInit3)(TessBaseAPI*, const char*, const char*) = nullptr;
// Frees the texts that TessBaseAPIGetUTF8Text and TessResultIteratorGetUTF8Text return; the engine
// allocates them, so free or delete here would not do.
void (*TessDeleteText)(const char*) = nullptr;
void (*TessBaseAPISetImage)(TessBaseAPI*, const unsigned char*, int, int, int, int) = nullptr;
void (*TessBaseAPISetRectangle)(TessBaseAPI*, int, int, int, int) = nullptr;
int (*TessBaseAPIRecognize)(TessBaseAPI*, ETEXT_DESC*) = nullptr;
char* (*TessBaseAPIGetUTF8Text)(TessBaseAPI*) = nullptr;
int (*TessBaseAPIProcessPages)(TessBaseAPI*, const char*, const char*, int,
                               TessResultRenderer*) = nullptr;
void (*TessBaseAPISetPageSegMode)(TessBaseAPI*, TessPageSegMode) = nullptr;
void (*TessBaseAPISetImage2)(TessBaseAPI*, Pix*) = nullptr;
Pix* (*pixRead)(const char*) = nullptr;
void (*pixDestroy)(Pix**) = nullptr;
int (*TessBaseAPISetVariable)(TessBaseAPI*, const char*, const char*) = nullptr;
void (*TessBaseAPISetSourceResolution)(TessBaseAPI*, int) = nullptr;
Pix* (*pixConvertTo8)(Pix*, int) = nullptr;
int (*pixGetWidth)(const Pix*) = nullptr;
int (*pixGetHeight)(const Pix*) = nullptr;
int (*pixGetWpl)(const Pix*) = nullptr;
int (*pixGetXRes)(const Pix*) = nullptr;
unsigned* (*pixGetData)(Pix*) = nullptr;
TessResultIterator* (*TessBaseAPIGetIterator)(TessBaseAPI*) = nullptr;
void (*TessResultIteratorDelete)(TessResultIterator*) = nullptr;
int (*TessResultIteratorNext)(TessResultIterator*, TessPageIteratorLevel) = nullptr;
char* (*TessResultIteratorGetUTF8Text)(const TessResultIterator*, TessPageIteratorLevel) = nullptr;
float (*TessResultIteratorConfidence)(const TessResultIterator*, TessPageIteratorLevel) = nullptr;
// Gives the same iterator seen as a page iterator, so the result is not deleted on its own.
const TessPageIterator* (*TessResultIteratorGetPageIteratorConst)(const TessResultIterator*) =
    nullptr;
int (*TessPageIteratorBoundingBox)(const TessPageIterator*, TessPageIteratorLevel, int*, int*, int*,
                                   int*) = nullptr;
TessChoiceIterator* (*TessResultIteratorGetChoiceIterator)(const TessResultIterator*) = nullptr;
int (*TessChoiceIteratorNext)(TessChoiceIterator*) = nullptr;
// This text belongs to the choice iterator: copy it before moving on, and do not pass it to
// TessDeleteText.
const char* (*TessChoiceIteratorGetUTF8Text)(const TessChoiceIterator*) = nullptr;
float (*TessChoiceIteratorConfidence)(const TessChoiceIterator*) = nullptr;
void (*TessChoiceIteratorDelete)(TessChoiceIterator*) = nullptr;

}  // namespace tessdll

namespace {

using namespace tessdll;

struct Entry {
  const char* name;
  // Address of the pointer to fill, untyped so that one loop serves every signature.
  void** slot;
  bool picture;  // in the picture library, not the engine's
};

template <class F>
void** Slot(F& f) {
  // Relies on function pointers and void* having the same representation, as symbol lookup on
  // POSIX systems does. The cast hides the signature, so a declaration that differs from the
  // library's function goes unnoticed until the call.
  return reinterpret_cast<void**>(&f);
}

// A new function needs its declaration, its pointer above and a row here; without the row the
// pointer stays null even when TessDLLLoaded is true. The table must stay above gLoadAtStart,
// because objects in one source file are initialised in order of definition and the binding walks
// it.
const Entry kEntries[] = {
    {"TessBaseAPICreate", Slot(TessBaseAPICreate), false},
    {"TessBaseAPIDelete", Slot(TessBaseAPIDelete), false},
    {"TessBaseAPIInit3", Slot(TessBaseAPIInit3), false},
    {"TessDeleteText", Slot(TessDeleteText), false},
    {"TessBaseAPISetImage", Slot(TessBaseAPISetImage), false},
    {"TessBaseAPISetRectangle", Slot(TessBaseAPISetRectangle), false},
    {"TessBaseAPIRecognize", Slot(TessBaseAPIRecognize), false},
    {"TessBaseAPIGetUTF8Text", Slot(TessBaseAPIGetUTF8Text), false},
    {"TessBaseAPIProcessPages", Slot(TessBaseAPIProcessPages), false},
    {"TessBaseAPISetPageSegMode", Slot(TessBaseAPISetPageSegMode), false},
    {"TessBaseAPISetImage2", Slot(TessBaseAPISetImage2), false},
    {"pixRead", Slot(pixRead), true},
    {"pixDestroy", Slot(pixDestroy), true},
    {"TessBaseAPISetVariable", Slot(TessBaseAPISetVariable), false},
    {"TessBaseAPISetSourceResolution", Slot(TessBaseAPISetSourceResolution), false},
    {"pixConvertTo8", Slot(pixConvertTo8), true},
    {"pixGetWidth", Slot(pixGetWidth), true},
    {"pixGetHeight", Slot(pixGetHeight), true},
    {"pixGetWpl", Slot(pixGetWpl), true},
    {"pixGetXRes", Slot(pixGetXRes), true},
    {"pixGetData", Slot(pixGetData), true},
    {"TessBaseAPIGetIterator", Slot(TessBaseAPIGetIterator), false},
    {"TessResultIteratorDelete", Slot(TessResultIteratorDelete), false},
    {"TessResultIteratorNext", Slot(TessResultIteratorNext), false},
    {"TessResultIteratorGetUTF8Text", Slot(TessResultIteratorGetUTF8Text), false},
    {"TessResultIteratorConfidence", Slot(TessResultIteratorConfidence), false},
    {"TessResultIteratorGetPageIteratorConst", Slot(TessResultIteratorGetPageIteratorConst), false},
    {"TessPageIteratorBoundingBox", Slot(TessPageIteratorBoundingBox), false},
    {"TessResultIteratorGetChoiceIterator", Slot(TessResultIteratorGetChoiceIterator), false},
    {"TessChoiceIteratorNext", Slot(TessChoiceIteratorNext), false},
    {"TessChoiceIteratorGetUTF8Text", Slot(TessChoiceIteratorGetUTF8Text), false},
    {"TessChoiceIteratorConfidence", Slot(TessChoiceIteratorConfidence), false},
    {"TessChoiceIteratorDelete", Slot(TessChoiceIteratorDelete), false},
};

void Unbind() {
  TessDLLLoaded = false;
  for (const Entry& e : kEntries) *e.slot = nullptr;
}

// The library is optional: the program goes on without recognition.
struct LoadAtStart {
  // The result is ignored, as TessDLLLoaded carries it. Static initialisers in other source files
  // cannot count on the binding, since the order between files is not fixed.
  LoadAtStart() { BindTesseract(kTesseractLibrary, kLeptonicaLibrary); }
} gLoadAtStart;

}  // namespace

bool BindTesseract(const std::string& EngineLibrary, const std::string& PictureLibrary) {
  Unbind();
  std::string error;
  void* engine = os::LoadLibraryByName(EngineLibrary, &error);
  // The picture library is tried only after the engine has loaded, so error holds the reason of
  // the first failure.
  void* picture = engine != nullptr ? os::LoadLibraryByName(PictureLibrary, &error) : nullptr;
  if (engine == nullptr || picture == nullptr) {
    LogMessage("Распознавание текста недоступно: " + error);
    return false;
  }
  for (const Entry& e : kEntries) {
    *e.slot = os::LibraryProcedure(e.picture ? picture : engine, e.name);
    // One missing name undoes the whole binding: if the third is absent, the two slots already
    // filled are emptied as well.
    if (*e.slot == nullptr) {
      LogMessage(std::string("Распознавание текста недоступно: в библиотеке нет функции ") +
                 e.name);
      Unbind();
      return false;
    }
  }
  TessDLLLoaded = true;
  return true;
}
