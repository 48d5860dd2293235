// Small handlers of the pre-registration card, one rule each: what manual
// input requires, which address fields the guest's citizenship leaves open,
// and the scans a foreign guest's pre-registration needs before it is saved.
#pragma once

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"

class TField;

inline constexpr int32_t kRussianCitizenship = 172;
inline constexpr int32_t kStatelessCitizenship = 264;

inline constexpr char _SPreRegistrationScansMissing[] =
    "В предварительной регистрации отсутствуют сканы документов, необходимые для оформления "
    "регистрации ИГ! По кнопке \"Сканировать документы\" выполните сканирование следующих "
    "документов:\r\n\r\n - документ, удостоверяющий личность (страница с установочными данными "
    "лица (ФИО, дата рождения, ФОТО) и страница со сроком действия для документов, у которых эти "
    "данные расположены на отдельной странице);\r\n - документ, подтверждающий право на "
    "пребывание (проживание) в РФ (для граждан стран с визовым порядком въезда в РФ)";

// The state "КодГос-ва" of the record; 0 when empty.
int32_t PreRegistrationState(TDataSet* DataSet);

// Typed by hand ("КодРежВвод" 1), "КодПола", "Фамилия" and "Имя" are
// required, and so is the residence document ("Вид ДПП", "Серия ДПП",
// "Номер ДПП") of a state with the visa regime. The fields' own Required
// flags carry it, so imports never see it.
class TFHKaloPredRegManualInput : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHKaloPredRegManualInput, TCommonViewEditFormHandler)
 public:
  explicit TFHKaloPredRegManualInput(tCommonViewEditForm* Form);

 private:
  void ModeChanged(TField* Field, const Variant& Previous, TChangeType Change);
  void StateChanged(TField* Field, const Variant& Previous, TChangeType Change);
};

// "АдрМЖСтрок" is typed only while no address "КодАдреса" is chosen; the
// Russian address fields ("Регион", "Район", "Город", "КодАдреса") are open
// only to citizens of Russia. Disabled fields are cleared.
class TFHPredRegAddressFieldsEnable : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHPredRegAddressFieldsEnable, TCommonViewEditFormHandler)
 public:
  explicit TFHPredRegAddressFieldsEnable(tCommonViewEditForm* Form);

 private:
  bool IsAddressEmpty(TField* Address);
  bool IsRussian(TField* State);
};

// Before the user saves a hand-typed pre-registration of a foreign guest
// (scan checks on): "PR_FILE" must hold a scan of the identity document
// type "Вид ДУЛ" and, where the visa regime needs it, of the residence
// document type "Вид ДПП". Without them the user is asked; anything but OK
// ends the post silently (EAbort).
class TFHKaloPredRegScanChecker : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHKaloPredRegScanChecker, TCommonViewEditFormHandler)
 public:
  explicit TFHKaloPredRegScanChecker(tCommonViewEditForm* Form);
  bool AreScansMissing();

 private:
  void hnd_BeforePost(TComEvent& Event);
};
