// Small handlers of the foreign guest's registration card, one rule each:
// the crossing point follows the migration card's number, the number is
// required with a series, the host side's documents follow the host side,
// and a registration without the scans the export needs is questioned
// before it is saved.
#pragma once

#include <string>

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"

class TField;

// On a dataset while a card command posts it: the post was not the user's.
inline constexpr char kCommandPostAttr[] = "1WAJMR8VX";
// The question before the user saves a registration without the scans the
// export needs: its head, the place to save them (when the card has the
// section, else only the ask) and what it lists.
inline constexpr char _SMissingScansHead[] =
    "Сведения о данной регистрации не будут выгружены в МВД, так как отсутствуют сканы "
    "документов! ";
inline constexpr char kScansSectionCaption[] = "Сканы документов ИГ";
inline constexpr char _SMissingScansInSection[] =
    "В разделе данной карточки \"Сканы документов ИГ\" сохраните сканы следующих документов:";
inline constexpr char _SMissingScansNoSection[] = "Сохраните сканы следующих документов:";
inline constexpr char _SMissingScansList[] =
    "\r\n  - документ, удостоверяющий личность (страница с установочными данными лица "
    "(ФИО, дата рождения, фото) и страница со сроком действия для документов, у которых эти "
    "данные расположены на отдельной странице);\r\n  - документ, подтверждающий право на "
    "пребывание (проживание) в РФ (для граждан стран с визовым порядком въезда в РФ).\r\n\r\n"
    "Внимание! В соответствие с Постановлением Правительства РФ от 15.01.2007 г. N 9 для "
    "постановки иностранного гражданина на учёт по месту пребывания требуется предоставление "
    "копий документов, на основании которых выполнена регистрация. Нарушения наказываются "
    "штрафом до пятисот тысяч рублей.";
// The question as a card with (HasSection) or without the scans section
// asks it.
std::string MissingScansText(bool HasSection);
// Identity documents of this group need no residence document, whose types
// of group 55 need no scan of their own.
inline constexpr int32_t kNoResidenceDocumentGroup = 50;
inline constexpr int32_t kResidenceWithoutScanGroup = 55;

class TCustomConnection;

// Whether a row of the scans table Table linked by LinkField to Key holds a
// scan of document type Type.
bool HasScanOfType(TCustomConnection* Connection, const char* Table, const char* LinkField,
                   int32_t Key, int64_t Type);
// Whether a guest under a visa regime (VisaRegime) needs a scan of the
// residence document besides the identity document's: neither the identity
// document's type nor the residence document's excuses it.
bool IsResidenceScanNeeded(TCustomConnection* Connection, bool VisaRegime, int32_t IdentityType,
                           int32_t ResidenceType);

// "КодКПП" is enabled exactly while "МК_Номер" has a value; emptying the
// number by hand clears the crossing point too.
class TFHMigrationCardCrossingPoint : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHMigrationCardCrossingPoint, TCommonViewEditFormHandler)
 public:
  explicit TFHMigrationCardCrossingPoint(tCommonViewEditForm* Form);
  ~TFHMigrationCardCrossingPoint() override;

 private:
  void NumberChanged(TField* Field, const Variant& Previous, TChangeType Change);
  // The number's edit as the clerk types: its text goes to the field only
  // when he leaves it, and Tab picks the next field before that, so the
  // crossing point follows the typed text.
  void hnd_NumberTyped(TComEvent& Event);
  void hnd_NumberEditFree(TComEvent& Event);
  void WatchNumberEdit(bool Install);

  TWinControl* numberEdit_ = nullptr;
};

// "МК_Номер" is required while "МК_Серия" has a value.
class TFHMigrationCardNumberRequired : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHMigrationCardNumberRequired, TCommonViewEditFormHandler)
 public:
  explicit TFHMigrationCardNumberRequired(tCommonViewEditForm* Form);

 private:
  void SeriesChanged(TField* Field, const Variant& Previous, TChangeType Change);
};

// "ДокПрСтор" and "ДокПодтПол" are never typed: they come from the chosen
// host side's row.
class TFHRegistryHostSideDocuments : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHRegistryHostSideDocuments, TCommonViewEditFormHandler)
 public:
  explicit TFHRegistryHostSideDocuments(tCommonViewEditForm* Form);
  // Takes both documents from the host side's row (clears them without one).
  void Refresh();

 private:
  void DisableFields();
  void HostSideChanged(TField* Field, const Variant& Previous, TChangeType Change);
  void hnd_PrepareRecord(TComEvent& Event);
  void hnd_FinishTransaction(TComEvent& Event);
};

// Before the user's post: the scans of the identity document and, for a
// visa regime, of the residence document must be in the file section, or
// the user confirms saving without them (Cancel aborts the post).
class TFHDocumentScansControl : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHDocumentScansControl, TCommonViewEditFormHandler)
 public:
  explicit TFHDocumentScansControl(tCommonViewEditForm* Form);
  // Whether the registration lacks a scan the export needs.
  bool AreScansMissing();

 private:
  void hnd_BeforePost(TComEvent& Event);
};

// A post started by the user: no pre-post under way and no card command.
bool IsPostStartedByUser(TDataSet* DataSet);
