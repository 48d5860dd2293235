// The prolongation of a foreign guest's stay: a new registration made as a
// copy of the current one, registered today, that leaves behind what is no
// longer valid (an expired or missing identity document, an expired
// residence document, an obsolete address, host side or organisation) and
// the scans that go with it, saying so first.
#pragma once

#include <string>
#include <vector>

#include "app/cards/record_copier.h"

inline constexpr char _SIdentityDocumentMissing[] =
    "Не найден документ, удостоверяющий личность. Сведения о нём не будут перенесены в новую "
    "регистрацию.";
inline constexpr char _SObsoleteData[] =
    "В регистрации используются неактуальные данные:\r\n%s.\r\nЭти сведения не будут "
    "перенесены в новую регистрацию.";
// Scans of document types of this group are never carried over.
inline constexpr int32_t kNotCarriedScanGroup = 30;

// What the review of one run found.
struct TProlongFlags {
  bool IdentityExpired = false, IdentityMissing = false, ResidenceExpired = false,
       AddressObsolete = false, HostSideObsolete = false, CompanyObsolete = false;
};
// The warning's list for the flags, joined by ",\r\n"; empty when nothing
// counts (a missing identity document has its own message).
std::string DescribeObsoleteData(const TProlongFlags& Flags);
// Shows what a prolongation leaves behind: _SIdentityDocumentMissing when
// the identity document is missing although DocumentGiven, then
// _SObsoleteData with the list when anything counts.
void WarnObsoleteData(const TProlongFlags& Flags, bool DocumentGiven);

class TFHProlong : public TFHRegistryCopierBase {
  KALO_CLASS(TFHProlong, TFHRegistryCopierBase)
 public:
  TFHProlong(tCommonViewEditForm* Form, TControl* Button);
  const TProlongFlags& Flags() const { return flags_; }

 protected:
  // Also not while a user locked the registration.
  bool CanCopy() override;
  // The base checks, the previous registration's, then the review.
  void CheckCopy() override;
  std::vector<std::string> GetLockedTables() override { return {"REGISTRY", "REG_FILE"}; }
  TFieldValues GetCopiedValues() override;
  void AssignCopiedValues(const TFieldValues& Values) override;
  void CopyDetails() override;

 private:
  // Computes the flags and shows what they leave behind.
  void Review();
  TProlongFlags flags_;
  int32_t identityType_ = 0, residenceType_ = 0;
};
