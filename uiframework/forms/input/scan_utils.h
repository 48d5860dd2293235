// Scanning through SANE: the scanners the system knows, a choice among them,
// and capturing pages into bitmaps. Each operation starts SANE and ends it
// again, so nothing stays loaded between scans. The pages are taken in a
// small window of our own per scanner ("Сканировать" / "Закрыть"): the
// scanner's own drivers show none. A scanner is named by its model name.
//
// Errors raise ETwainError with _SErrorTwain followed by SANE's status
// text; a cancel (the window closed, or SANE's cancel) is no error.
// Everything runs on the UI thread; a page is read while the window waits.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "platform/classes/lists.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/graphic.h"

class ETwainError : public Exception {
  KALO_EXCEPTION(ETwainError, Exception)
 public:
  using Exception::Exception;
};

inline constexpr char _SErrorTwain[] =
    "Программное обеспечение сканера не установлено или установлено с ошибками.\r\n";
inline constexpr char _SNoScannerInstalled[] = "В системе не установлен сканер.";
inline constexpr char _SScanSourceCaption[] = "Сканирование";
inline constexpr char _SSelectSourceCaption[] = "Выбор сканера";
// The length of a model name that a scanner name is compared on.
inline constexpr size_t kScannerNameLength = 34;

// A page as it arrives; the bitmap is reused for the next page.
using TScanImageProc = std::function<void(TBitmap* Bitmap)>;

// The model names of all scanners (Strings cleared first); nothing for nil.
void GetTwainSourceList(TStrings* Strings);
std::vector<std::string> GetScannerNames();
// Our list of the scanners; the chosen one becomes the default of this
// program (index -1). Whether one was chosen; Chosen gets its name.
bool TwainSelectSource(TCustomForm* Form, std::string* Chosen = nullptr);
// Scans with the scanner of Index (-1, or beyond the list: the default one,
// else the first). With StopAfterFirst the first page comes back in Bitmap
// (nil when none came); otherwise every page goes to OnImage and Bitmap is
// nil. Form is the window the scan window stands over (nil: the active one).
void TwainCapture(int Index, TCustomForm* Form, const TScanImageProc& OnImage,
                  bool StopAfterFirst, Owned<TBitmap>& Bitmap);
// The first scanner whose model name's first 34 characters equal Name's,
// exactly; an empty or unmatched name scans from the default one. No
// scanner raises EError _SNoScannerInstalled (logged).
void TwainCaptureByName(const std::string& Name, TCustomForm* Form, const TScanImageProc& OnImage,
                        bool StopAfterFirst, Owned<TBitmap>& Bitmap);
void TwainCaptureDefault(TCustomForm* Form, const TScanImageProc& OnImage, bool StopAfterFirst,
                         Owned<TBitmap>& Bitmap);
// A scan whose page is thrown away.
void TwainCaptureTest(TCustomForm* Form, int Index);

// The pages of the scanner of Index read without a window (Pages at most;
// one for a flatbed), each to OnImage. The scan window's work.
void ScanPages(int Index, int Pages, const TScanImageProc& OnImage);

// A JPEG of Graphic at Quality (24-bit colour, or grey); nil for nil.
Owned<TJPEGImage> GetCompressJpeg(const TGraphic* Graphic, uint8_t Quality, bool Grayscale);
// The same JPEG's bytes only (empty for nil), without decoding them again.
std::string CompressJpegBytes(const TGraphic* Graphic, uint8_t Quality, bool Grayscale);
