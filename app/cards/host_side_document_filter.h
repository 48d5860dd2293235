// The document choice of a host-side card lists that host side's own
// documents first; the list's button shows all documents.
#pragma once

#include <string>

#include "uiframework/forms/cards/card_handler.h"

// The stored request of a host side's documents over DOCUMENT: the rows
// that a registration of the host side "КодПрСтор" names as "ДокПрСтор",
// and the row "КодДокум" (the card's current document). Its name in the
// browser's requests is the same.
inline constexpr char kHostSideDocumentsRequest[] = "{EAFF2311-BF6A-4BDE-97D2-9C05047B304B}";

// The edit frame of DocumentField must hold a related-object chooser (a
// contract). When its choice list is prepared, the request is added to the
// list's dataset with the card's "КодПрСтор" and DocumentField as its
// parameters (an empty field leaves its parameter empty), and the list
// gets the button that lifts it.
class TFHHostSideDocumentFilter : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHHostSideDocumentFilter, TCommonViewEditFormHandler)
 public:
  TFHHostSideDocumentFilter(tCommonViewEditForm* Form, std::string DocumentField);

 private:
  void hnd_PrepareChoice(TComEvent& Event);
  std::string documentField_;
};
