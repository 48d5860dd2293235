// Validators of an organisation's record ("COMPANY"): its registration
// numbers follow its kind ("ВидОрганиз": 1 an individual entrepreneur, 2 a
// legal entity; any other kind has no number rules), and it has a legal
// address, Russian or foreign.
#pragma once

#include <cstdint>

#include "guestdomain/cards/number_validators.h"

inline constexpr int32_t kIndividualEntrepreneur = 1;
inline constexpr int32_t kLegalEntity = 2;

inline constexpr char _SCompanyOGRNLength[] = "ОГРН должен состоять из %d цифр.";
inline constexpr char _SCompanyJurAddressRequired[] =
    "Юридический адрес обязателен для заполнения.";

// The kind of the organisation in DataSet's record; 0 when empty.
int32_t GetCompanyKind(TDataSet* DataSet);

// "ИНН" of an entrepreneur is a person's number (12 digits), of a legal
// entity a company's (10); organisations of other kinds are not checked.
class TCompanyINNValidator : public TINNValidator {
  KALO_CLASS(TCompanyINNValidator, TINNValidator)
 public:
  explicit TCompanyINNValidator(TDataSetRecordController* Controller);

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
  TINNKind GetNeededINNKind() override;

 private:
  TDataSet* dataSet_;
};

// A filled "ОГРН" has exactly 15 digits for an entrepreneur and 13 for a
// legal entity.
class TCompanyOGRNValidator : public TFieldValidator {
  KALO_CLASS(TCompanyOGRNValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};

// A legal entity needs its registration reason code ("КодПричПос"); the
// message is the framework's required-field text.
class TCompanyRegReasonCodeValidator : public TFieldValidator {
  KALO_CLASS(TCompanyRegReasonCodeValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};

// Checked at "ЮрАдрес" or "КодИнАдрес" (any letter case): one of the two
// must be filled.
class TCompanyJurAddressValidator : public TFieldValidator {
  KALO_CLASS(TCompanyJurAddressValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};

// The four validators above on Controller (they free themselves with it).
void CreateGuestcoreFieldValidators_Company(TDataSetRecordController* Controller);
