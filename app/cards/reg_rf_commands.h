// The commands of a Russian citizen's registration card: the corrected and
// the prolonged registration, both new records copied from the current one
// with its notes ("RNOTE_RF"), and the printing of Form 5. None of them runs
// on a registration that a user locked.
#pragma once

#include <string>
#include <vector>

#include "app/cards/record_copier.h"
#include "app/cards/registration_report.h"
#include "app/cards/registry_prolong.h"

inline constexpr char kForm5Report[] = "FORMA5.RWF";
inline constexpr char kForm5Template[] = "FORMA5.rtf";

class TFHRegRFCopierBase : public TFHRegistryCopierBase {
  KALO_CLASS(TFHRegRFCopierBase, TFHRegistryCopierBase)
 public:
  // The key field is "КодРегРФ".
  TFHRegRFCopierBase(tCommonViewEditForm* Form, TControl* Button);

 protected:
  // The base test, and no user lock on the registration.
  bool CanCopy() override;
  std::vector<std::string> GetLockedTables() override { return {"REG_RF", "RNOTE_RF"}; }
  // The "RNOTE_RF" rows of the old key, onto the new key.
  void CopyDetails() override;
};

// The correction of a notification already sent: the new registration
// carries every field the clerk may enter of the old one but its number,
// which the numbering gives it anew.
class TFHCreateCorrectedRegRF : public TFHRegRFCopierBase {
  KALO_CLASS(TFHCreateCorrectedRegRF, TFHRegRFCopierBase)
 public:
  using TFHRegRFCopierBase::TFHRegRFCopierBase;
  // Asks the correction's confirmation first; Cancel ends silently (EAbort).
  void Execute() override;

 protected:
  // Also: the state system gave "КодРегТер", or a send of type 6 with a
  // row of this registration still awaits its processing.
  bool CanCopy() override;
  TFieldValues GetCopiedValues() override;
};

// The prolongation: a new registration of today that leaves behind an
// expired or missing identity document, an obsolete hotel address and an
// obsolete organisation, saying so first.
class TFHCreateProlongRegRF : public TFHRegRFCopierBase {
  KALO_CLASS(TFHCreateProlongRegRF, TFHRegRFCopierBase)
 public:
  using TFHRegRFCopierBase::TFHRegRFCopierBase;
  const TProlongFlags& Flags() const { return flags_; }

 protected:
  // The base checks, the previous registration's, then the review.
  void CheckCopy() override;
  TFieldValues GetCopiedValues() override;
  void AssignCopiedValues(const TFieldValues& Values) override;

 private:
  TProlongFlags flags_;
};

class TFHExecuteForm5 : public TFHExecuteRegistrationReport {
  KALO_CLASS(TFHExecuteForm5, TFHExecuteRegistrationReport)
 public:
  using TFHExecuteRegistrationReport::TFHExecuteRegistrationReport;

 protected:
  // Also not while a user locked the registration.
  bool CanExecute() override;
};

// The registration's key on the card, 0 while empty.
int32_t RegRFKey(TDataSet* DataSet);
