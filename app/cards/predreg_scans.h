// The scans of a pre-registration on its card: the list "TableBrowser1"
// shows the "PR_FILE" records of the card's pre-registration, and the
// button "Button_ScanDocs" ("Сканировать документы") adds one through the
// scan card, which reads the document's machine-readable zone
// (predreg_scan_card.h).
#pragma once

#include "platform/rtl/variant.h"
#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"

class TTableBrowser;

inline constexpr char kScanDocumentsButton[] = "Button_ScanDocs";
inline constexpr char kPreRegistrationScansBrowser[] = "TableBrowser1";

// Asked before a new pre-registration is kept for its first scan.
inline constexpr char _SSaveBeforeScanning[] =
    "Для сканирования документов предварительная регистрация будет сохранена. Продолжить?";

// The button and the list must be on the card (contracts of the look-up).
// A click on a new pre-registration first asks whether to keep it (No
// leaves it as it is); then it pre-posts the pre-registration (its
// validation message stops the command), opens the new-scan card over an empty "PR_FILE" dataset
// that carries the pre-registration (kScanPreRegistrationAttr) and presets "КодПредРег", and reads
// the list again when the card closes. A pre-registration kept so and then cancelled is deleted
// with its scans.
class TFHScanDocuments : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHScanDocuments, TCommonViewEditFormHandler)
 public:
  explicit TFHScanDocuments(tCommonViewEditForm* Form);
  void ScanDocuments();

 private:
  void hnd_Click(TComEvent& Event);
  void hnd_BeforeDelete(TComEvent& Event);
  // The list's request follows the pre-registration's key.
  void KeyChanged(TField* Field, const Variant& Previous, TChangeType Change);
  TTableBrowser* browser_;
  // The key a pre-registration kept for its scans had when they got it.
  Variant keptKey_;
};
