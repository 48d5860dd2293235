// The issuing authorities offered for a document of an imported
// pre-registration: the import brings the authority's code of subdivision,
// and the choice of the authority shows only the authorities of that code.
#pragma once

#include <string>

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"

// The named request of the authority's choice.
inline constexpr char kIssuedByCodeRequest[] = "9OEBLCAXE";

// At creation and at every record change: the choice of AuthorityField
// gets kIssuedByCodeRequest on "S_FMS" with "КодПодрФМС" equal to
// CodeField, or loses it while CodeField is empty. A card whose authority
// is typed in (no choice) is left alone.
class TFHDocumentIssuedByFilter : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHDocumentIssuedByFilter, TCommonViewEditFormHandler)
 public:
  TFHDocumentIssuedByFilter(tCommonViewEditForm* Form, const std::string& CodeField,
                            std::string AuthorityField);

 private:
  void CodeChanged(TField* Field, const Variant& Previous, TChangeType Change);
  std::string authorityField_;
};
