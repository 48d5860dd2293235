// Scans attached to a record card (REG_FILE, PR_FILE) are kept as JPEG,
// TIFF or PNG: a file of an unknown format is refused before it is loaded,
// and other pictures are stored re-encoded as JPEG.
#pragma once

#include <string>
#include <string_view>

#include "uiframework/forms/cards/card_handler.h"

inline constexpr char kFileSelectFrame[] = "DBFrame_FileSelect";
inline constexpr char _SScanFormatNotSupported[] =
    "Файл загружен не будет, так как данный формат не поддерживается в ППО \"Территория\". "
    "Рекомендуемые форматы сканов - JPEG, TIFF, PNG.";

// Listens to the binary input of the card's "DBFrame_FileSelect" (a
// contract of the component search) through the input's own file events
// (uiframework/input/file_document.h), and to the new input whenever the
// frame rebuilds its control.
class TFHGraphicFormatChecker : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHGraphicFormatChecker, TCommonViewEditFormHandler)
 public:
  explicit TFHGraphicFormatChecker(tCommonViewEditForm* Form);

 private:
  // Unless the scanner loads: a file whose image format is not recognised
  // is refused with a warning and the load ends silently.
  void hnd_CheckFile(TComEvent& Event);
  void hnd_ScannerLoad(TComEvent& Event);
  // Unless the scanner loads: a picture that is neither TIFF nor PNG is
  // re-encoded as JPEG and "ИмяФайла" gets ".JPG" (with the file-system
  // fields); in every case "ДатаФайла" and "ВремяФайла" get the moment.
  void hnd_FileLoaded(TComEvent& Event);
  void hnd_ControlReset(TComEvent& Event);
  void ListenTo(TComponent* Input);

  bool scannerLoad_ = false;
};
