// The dialog of the hotel configuration: the configuration record in its
// stored layout together with one database setting (the Base64 coding of
// packages), the checks of its values, the required letter body, and the
// refusal of ministry bodies not to be chosen.
#pragma once

#include <string>

#include "core/bus/event.h"
#include "guestdomain/forms/records_required_validator.h"
#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/input/enter_config_record.h"
#include "uiframework/input/field_validator.h"

class TCustomForm;
class TDataSet;
class TDBObjectChoice;

inline constexpr char kKaloConfigLayout[] = "{48D15878-0150-4A55-B0A1-E11E5C9F1D3F}";
inline constexpr char kKaloConfigCaption[] = "Параметры программы";
// The layout's frame, which holds the pages.
inline constexpr char kKaloConfigFrame[] = "Frame_KaloConfig";
inline constexpr char kSettingsMemoryDataSet[] = "MemoryDataSet_Settings";
inline constexpr char kBase64TransferSetting[] = "export.use_base64file_transfer";
inline constexpr char kHostAddressBrowser[] = "TableBrowser_ADDR_REG";
// The framework's frame of its own settings, shown on the dialog's page of
// system settings.
inline constexpr char kSystemSettingsLayout[] = "{6C1E133C-4949-45AF-999F-D02E53FDE4DF}";
inline constexpr char kSystemSettingsPage[] = "TabSheet_System";

inline constexpr char _SAnswerWaitTooShort[] =
    "Срок ожидания ответа из МВД не должен быть меньше одного дня!";
inline constexpr char _SAnswerWaitTooLong[] =
    "Срок ожидания ответа из МВД не должен быть больше %d дней!";
inline constexpr char _SProlongDaysOutOfRange[] =
    "Значение указано не верно!\r\nПродление пребывания возможно в период от одного до трёх дней.";
inline constexpr char _SHostSideNotActual[] = "Выберите актуальное ответственное лицо";
inline constexpr char _SHostSideWithoutDocument[] =
    "У ответственного лица должен быть выбран документ, удостоверяющий личность, по умолчанию";
inline constexpr char _SCompanyNotActual[] = "Выберите актуальную организацию";
inline constexpr char _SFmsNotSelectable[] =
    "Данное подразделение МВД неактуально и недоступно для выбора";
inline constexpr char _SPackageSizeOutOfRange[] =
    "Максимальный размер посылки должен быть в диапазоне от %d до %d мегабайт.";
inline constexpr char _SHostAddressRequired[] = "Укажите адрес принимающей стороны.";

// The dialog's handler: the layout with the configuration record; the
// setting is read into "MemoryDataSet_Settings" when the form is prepared
// and written back only when the form closes with OK. The ministry body is
// chosen from the S_FMS records whose "Дата по" is empty. The page of
// system settings holds the framework's frame of its own settings.
class TKaloPrjConfigHandler : public TEnterConfigRecord {
  KALO_CLASS(TKaloPrjConfigHandler, TEnterConfigRecord)
 public:
  TKaloPrjConfigHandler(TCustomConnection* Connection, tIARecord* Record);

 protected:
  void CreateForm(const std::string& Caption) override;
  void prepare_Form() override;

 private:
  void hnd_FormClose(TComEvent& Event);
  void NarrowFmsChoice();
  TCustomConnection* connection_;
  TDataSet* settings_ = nullptr;  // the form's
};

// The values of the hotel's fields, after the inherited checks; empty
// values are the required-fields check's business.
class TConfigValidator : public TFieldValidator {
  KALO_CLASS(TConfigValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};

// The hotel must have an actual address.
class TFVBrowserHasActiveAddress : public TFVTableBrowserRecordsRequired {
  KALO_CLASS(TFVBrowserHasActiveAddress, TFVTableBrowserRecordsRequired)
 public:
  TFVBrowserHasActiveAddress(TDataSetRecordController* Controller, TTableBrowser* Browser);

 protected:
  bool IsValidationFailed(std::string& Message) override;
};

// "Тер-й орган ФМС" is required exactly while "ПечатьПосылки" is 1. Dies
// with Form.
class TFHRequiredConfigFields : public TSBaseClass {
  KALO_CLASS(TFHRequiredConfigFields, TSBaseClass)
 public:
  TFHRequiredConfigFields(TCustomForm* Form, TDataSet* Config);

 private:
  void LetterChanged(TField* Field, const Variant& PrevValue, TChangeType ChangeType);
  TDataSet* config_;
};

// The chooser of "КодОргФМС" refuses a body marked "НеВыбВКонф". The field's
// frame must have a related-object chooser (a contract). Dies with Form.
class TFHFMSOrganSelection : public TSBaseClass {
  KALO_CLASS(TFHFMSOrganSelection, TSBaseClass)
 public:
  TFHFMSOrganSelection(TCustomForm* Form, TDataSet* Config);

 private:
  void hnd_Validate(TComEvent& Event);
  TDBObjectChoice* choice_;
  std::string caption_;
};

// "L1RCKW6TC": the dialog over the configuration record, shown modally; the
// event is handled and its result is whether the user saved.
void hnd_KaloConfigureDialog(void*, TComEvent& Event);
