// The card of one scan of a pre-registration ("PR_FILE"): a loaded picture
// of a document has its machine-readable zone read (app/ocr/mrz.h); the
// zone's document type chooses the scan's type, and once a new scan is
// saved the zone fills what the pre-registration still lacks and the user
// is told which data were set.
#pragma once

#include <string>

#include "app/ocr/mrz.h"
#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"

class TDataSet;
class TField;

// The attribute of a scan dataset that holds the pre-registration's dataset
// the scan is made for.
inline constexpr char kScanPreRegistrationAttr[] = "B4L3VY199";
inline constexpr char _SMRZDataSet[] =
    "При сканировании документа были распознаны данные этого документа, содержащиеся в "
    "машиночитаемой записи. Проверьте, корректно ли были установлены эти данные: ";
// The groups of document types whose number the zone may give: identity
// documents and documents of the right of stay.
inline constexpr uint16_t kMRZIdentityGroup = 29;
inline constexpr uint16_t kMRZResidenceGroup = 11;

// Also attaches the graphic-format checker (the card must have
// "DBFrame_FileSelect"). Without kScanPreRegistrationAttr on the card's
// dataset or its scrolling dataset it reads no zone.
class TFHKaloPR_FILE : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHKaloPR_FILE, TCommonViewEditFormHandler)
 public:
  explicit TFHKaloPR_FILE(tCommonViewEditForm* Form);
  const TMRZ& MRZ() const { return mrz_; }
  TDataSet* PreRegistration() const { return preRegistration_; }

 private:
  void BinaryChanged(TField* Field, const Variant& Previous, TChangeType Change);
  // The scan's type from the zone's document type ("КодВМЧЗ" of S_DOCUM),
  // when the card has none.
  void SetDocumentType();
  void hnd_BeforePost(TComEvent& Event);
  void hnd_AfterPost(TComEvent& Event);
  // Fills the empty fields of the pre-registration; the labels of those set.
  std::vector<std::string> FillPreRegistration();

  TMRZ mrz_;
  TDataSet* preRegistration_ = nullptr;  // the pre-registration card's, outlives this card
  bool inserting_ = false;
};
