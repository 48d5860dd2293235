// The insurance number of a host side's person: no number may be added to
// a host side whose registrations the state system has received.
#pragma once

#include "guestdomain/cards/number_validators.h"

inline constexpr char _SSNILSOfExportedHostSide[] =
    "Выбранная запись была проэкспортирована, и поэтому добавление СНИЛС для неё запрещено.";

// On "КодПрСтор" of a SNILS record: an export-locked host side is refused
// with _SSNILSOfExportedHostSide; then the guest domain's number check.
class TKaloSNILSValidator : public TGuestcoreSNILSValidator {
  KALO_CLASS(TKaloSNILSValidator, TGuestcoreSNILSValidator)
 public:
  using TGuestcoreSNILSValidator::TGuestcoreSNILSValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};
