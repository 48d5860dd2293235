// The identity document of a foreign guest's registration is chosen from
// that guest's own documents first: the choice list gets the stored request
// of the person's documents (with the list's button that lifts it), and the
// choice window tells the document card whether the guest is stateless.
#pragma once

#include "uiframework/forms/cards/card_handler.h"

// The stored request over DOCUMENT: the documents that registrations of the
// person "КодЛица" name as "ДокумИГ", and the document "КодДокум" (the
// card's current one). Its name in the browser's requests is the same.
inline constexpr char kPersonDocumentsRequest[] = "{9CAB419C-9155-44CB-86A2-C73F218FB773}";

// Attached to the chooser of "DBEditFrame_DocumentForeign" (a contract).
class TFHRegistryIdentityDocumentChoice : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHRegistryIdentityDocumentChoice, TCommonViewEditFormHandler)
 public:
  explicit TFHRegistryIdentityDocumentChoice(tCommonViewEditForm* Form);

 private:
  void hnd_PrepareChoice(TComEvent& Event);
};
