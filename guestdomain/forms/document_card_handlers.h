// Small handlers of guest-domain record cards: the document serial required
// by document type, and a card that keeps fitting its content as its record
// changes. Each is made with new on its card and freed with it.
#pragma once

#include "platform/rtl/variant.h"
#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"

// Document types of this group need a serial.
inline constexpr uint16_t kSerialRequiredDocumentGroup = 52;

// "Серия" is required (under the reason "1YPVOQW3K") exactly while the
// card's "КодВидДок" is a type of document group 52; re-evaluated on every
// change of the type and every change of record.
class TFHDocumentSerialRequired : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHDocumentSerialRequired, TCommonViewEditFormHandler)
 public:
  explicit TFHDocumentSerialRequired(tCommonViewEditForm* Form);
  void ProcessRequired(TField* DocTypeField);
  // The notifier's call-back.
  void OnDocTypeCodeChange(TField* Field, const Variant& PrevValue, TChangeType ChangeType);
};

// After every scroll of the card's dataset the card takes the size of its
// content and keeps its bottom edge in place.
class TFHResizerByContent : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHResizerByContent, TCommonViewEditFormHandler)
 public:
  explicit TFHResizerByContent(tCommonViewEditForm* Form);
  // Nothing once the card has a modal result. KeepBottom: the top moves by
  // the change of height (never above the screen's top).
  void ResizeFormByContent(bool KeepBottom);

 private:
  void hnd_AfterScroll(TComEvent& event);
};
