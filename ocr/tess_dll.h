// The OCR engine's C interface, bound at run time: the engine library and
// the picture library it reads files with are loaded by name, and every
// function below is looked up in them. Only when each one is found does
// TessDLLLoaded become true; a library that lacks one counts as absent, so
// no caller ever calls through a missing entry.
//
// The binding is made once when this library loads (BindTesseract with the
// default names); tests bind other files to see the refusals.
#pragma once

#include <string>

struct TessBaseAPI;
struct Pix;
struct ETEXT_DESC;
struct TessResultRenderer;
struct TessResultIterator;
struct TessPageIterator;
struct TessChoiceIterator;

// The engine's page segmentation modes, in its published order.
enum TessPageSegMode {
  PSM_OSD_ONLY = 0,
  PSM_AUTO_OSD,
  PSM_AUTO_ONLY,
  PSM_AUTO,
  PSM_SINGLE_COLUMN,
  PSM_SINGLE_BLOCK_VERT_TEXT,
  PSM_SINGLE_BLOCK,
  PSM_SINGLE_LINE,
  PSM_SINGLE_WORD,
  PSM_CIRCLE_WORD,
  PSM_SINGLE_CHAR,
  PSM_COUNT
};

// The levels a result is walked at, in the engine's order.
enum TessPageIteratorLevel { RIL_BLOCK, RIL_PARA, RIL_TEXTLINE, RIL_WORD, RIL_SYMBOL };

inline constexpr char kTesseractLibrary[] = "libtesseract.so.5";
inline constexpr char kLeptonicaLibrary[] = "liblept.so.5";

extern bool TessDLLLoaded;

// The bound functions live in a namespace: a plain global of an engine
// function's name would be exported under that name and stand in for the
// function inside the engine library itself.
namespace tessdll {

// The ten functions of the engine's interface.
extern TessBaseAPI* (*TessBaseAPICreate)();
extern void (*TessBaseAPIDelete)(TessBaseAPI* handle);
extern int (*TessBaseAPIInit3)(TessBaseAPI* handle, const char* datapath, const char* language);
extern void (*TessDeleteText)(const char* text);
extern void (*TessBaseAPISetImage)(TessBaseAPI* handle, const unsigned char* imagedata, int width,
                                   int height, int bytes_per_pixel, int bytes_per_line);
extern void (*TessBaseAPISetRectangle)(TessBaseAPI* handle, int left, int top, int width,
                                       int height);
extern int (*TessBaseAPIRecognize)(TessBaseAPI* handle, ETEXT_DESC* monitor);
extern char* (*TessBaseAPIGetUTF8Text)(TessBaseAPI* handle);
extern int (*TessBaseAPIProcessPages)(TessBaseAPI* handle, const char* filename,
                                      const char* retry_config, int timeout_millisec,
                                      TessResultRenderer* renderer);
extern void (*TessBaseAPISetPageSegMode)(TessBaseAPI* handle, TessPageSegMode mode);
// What recognising a file needs besides: the picture handed to the engine,
// and the picture library's reader and release.
extern void (*TessBaseAPISetImage2)(TessBaseAPI* handle, Pix* pix);
extern Pix* (*pixRead)(const char* filename);
extern void (*pixDestroy)(Pix** pix);
// What a prepared picture needs: the engine's settings (the characters it
// may read) and the picture's resolution, and the picture library's
// conversion to 8-bit grey and its access to the pixels.
extern int (*TessBaseAPISetVariable)(TessBaseAPI* handle, const char* name, const char* value);
extern void (*TessBaseAPISetSourceResolution)(TessBaseAPI* handle, int ppi);
extern Pix* (*pixConvertTo8)(Pix* pix, int colormap);
extern int (*pixGetWidth)(const Pix* pix);
extern int (*pixGetHeight)(const Pix* pix);
extern int (*pixGetWpl)(const Pix* pix);
extern int (*pixGetXRes)(const Pix* pix);
extern unsigned* (*pixGetData)(Pix* pix);
// What reading a line character by character needs: the result walked
// symbol by symbol, each one's place, and the other characters the engine
// weighed for it with their confidences (0 to 100).
extern TessResultIterator* (*TessBaseAPIGetIterator)(TessBaseAPI* handle);
extern void (*TessResultIteratorDelete)(TessResultIterator* handle);
extern int (*TessResultIteratorNext)(TessResultIterator* handle, TessPageIteratorLevel level);
extern char* (*TessResultIteratorGetUTF8Text)(const TessResultIterator* handle,
                                              TessPageIteratorLevel level);
extern float (*TessResultIteratorConfidence)(const TessResultIterator* handle,
                                             TessPageIteratorLevel level);
extern const TessPageIterator* (*TessResultIteratorGetPageIteratorConst)(
    const TessResultIterator* handle);
extern int (*TessPageIteratorBoundingBox)(const TessPageIterator* handle,
                                          TessPageIteratorLevel level, int* left, int* top,
                                          int* right, int* bottom);
extern TessChoiceIterator* (*TessResultIteratorGetChoiceIterator)(const TessResultIterator* handle);
extern int (*TessChoiceIteratorNext)(TessChoiceIterator* handle);
extern const char* (*TessChoiceIteratorGetUTF8Text)(const TessChoiceIterator* handle);
extern float (*TessChoiceIteratorConfidence)(const TessChoiceIterator* handle);
extern void (*TessChoiceIteratorDelete)(TessChoiceIterator* handle);

}  // namespace tessdll

// Forgets the current binding and binds the two libraries by name (a name
// with "/" is a path). True when every function was found; otherwise
// nothing is bound and the reason is in the program log.
bool BindTesseract(const std::string& EngineLibrary, const std::string& PictureLibrary);
