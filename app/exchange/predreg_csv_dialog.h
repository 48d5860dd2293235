// The parameters of the CSV import: a stored frame in a simple dialog that
// asks for the folder of the incoming "*.csv" files, shows how many lie
// there and where they will be moved, and offers a registration address of
// the hotel (one of the actual "ADDR_REG" records) for every imported
// pre-registration.
#pragma once

#include <string>

#include "app/exchange/predreg_csv_import.h"
#include "platform/rtl/date_time.h"
#include "platform/widgets/forms.h"

class TCustomConnection;
class TDataSet;
struct TComEvent;

inline constexpr char kImportPredRegCSVFrame[] = "{2B5405B5-5382-4EFC-ADF8-5741558C875F}";
inline constexpr char _SImportPredRegCSVCaption[] = "Импорт регистраций в формате CSV";
inline constexpr char _SNoRegistrationAddressQuestion[] =
    "Не выбран адрес регистрации для импортируемых записей.\r\n\r\nВ дальнейшем при обработке "
    "проимпортированных записей\r\nадрес будет предустановлен из настроек автоматически\r\n(если "
    "он единственный актуальнй адрес регистрации) или\r\nбудет необходимо указать его вручную при "
    "сохранении.\r\n\r\nПродолжить импорт?";
// The configuration value that keeps the source folder between runs.
inline constexpr char kCfgCSVSource[] = "ИсточникCSV";

// Asks whether to import without a registration address; true for OK. The
// default is a confirmation with OK and Cancel, Cancel the default button;
// tests replace it.
using TConfirmWithoutAddress = bool (*)(const std::string& Text);
extern TConfirmWithoutAddress ConfirmImportWithoutAddress;

class TImportPredRegCSVDialog : public TFrame {
  KALO_CLASS(TImportPredRegCSVDialog, TFrame)
 public:
  // Loads the stored frame and presets its record: the source folder from
  // the configuration, the destination "SAVE/<start as yyyymmdd_hhnnss>/"
  // below the start folder, the number of "*.csv" files in the source and,
  // when exactly one "ADDR_REG" record is actual, that address. Connection
  // must outlive the frame.
  TImportPredRegCSVDialog(TComponent* Owner, TDateTime StartTime, TCustomConnection* Connection);
  ~TImportPredRegCSVDialog() override;

  // "MemoryDataSet_Main", on its one record.
  TDataSet* Data() const { return data_; }
  // The record's values; folders with a trailing delimiter.
  TPredRegCSVImportParams Params() const;

 private:
  void hnd_BeforePost(TComEvent& Event);

  TDateTime startTime_;
  TCustomConnection* connection_;
  TDataSet* data_ = nullptr;
};

// The dialog on Connection: false when cancelled; on OK Params gets the
// values, the source folder is kept in the configuration and the station's
// settings file is written.
bool ExecuteImportPredRegCSVDialog(TCustomConnection* Connection, TDateTime StartTime,
                                   TPredRegCSVImportParams& Params);
