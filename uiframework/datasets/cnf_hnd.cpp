/*
 * Four handlers serve the configuration record: one adds the framework's fields from a table, one
 * supplies their default values, one copies the year threshold and the scan quality into global
 * variables after an update, and one answers whether input is upper case. They find a field by its
 * name, so a name must be spelled the same in kFields and in each call. Values pass by address,
 * which ties the C++ type of a variable to the data type of its field. The station name prompt
 * stands apart: it changes DBStationName and leaves the record alone.
 */
#include "uiframework/datasets/cnf_hnd.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "core/sys/identity.h"
#include "core/sys/resources.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/ks_descr.h"
#include "dblayer/startup/net_cnf.h"
#include "lib/progress/progress_events.h"
#include "platform/os/local_clock.h"
#include "platform/rtl/date_time.h"
#include "uiframework/datasets/fconfig.h"

// Starts at the same 65 that hnd_Defaults gives the field, so scans before the first updated event
// already use the default. Change both together.
uint8_t cnf_var_ScanJPEGQuality = 65;
TInputQueryProc InputQueryProc = nullptr;

namespace {

constexpr int32_t kSpecInput = 0x1;
constexpr int32_t kSpecEdit = 0x2;
constexpr int32_t kSpecBrowse = 0x4;
constexpr uint8_t kVisShowZero = 0x8;

constexpr char kLowerCase[] = "СтрочБуквы";
constexpr char kDupControl[] = "КонтрВвод";
constexpr char kYearThreshold[] = "ПорогГод2";
constexpr char kJpegQuality[] = "КачествJPG";
constexpr char kStationName[] = "ИмяСтанции";

// Bits of FieldDef::attrs, combined with "|". kOld decides in hnd_Define whether the field is
// added at all, kGlobal puts its name into GlobalFieldNames, and the rest are applied by
// AddConfigField.
enum Attrs : uint8_t { kNone = 0, kA = 1, kE = 2, kZero = 4, kNotStored = 8, kGlobal = 16, kOld = 32 };

struct FieldDef {
  const char* name;
  const char* title;
  uint8_t type;
  uint16_t length;
  uint8_t attrs;
};

// Fields 1 to 23; "MultiMeaningStr" follows after the browse bit is set.
const FieldDef kFields[] = {
    {kLowerCase, "Использовать строчные буквы", indBoolean, 17, kA | kNotStored},
    {kDupControl, "Контроль дублирования данных", indBoolean, 17, kA | kNotStored},
    {"КонтрВремя", "Контролировать время входа", indBoolean, 17, kA},
    {"РазрывДней", "Допустимое кол-во дней разрыва", indByte, 3, kA},
    {"ИспФильтр", "Показывать спец. символы", indBoolean, 17, kA},
    {kYearThreshold, "Пороговое значения для года", indByte, 2, kA | kZero | kGlobal},
    {"ВрАктивИнкМс", "Время активации инкрементного поиска (мс.)", indLongInt, 5, kA},
    {"РазмерЛогФ", "Максимальный размер лог-файла (кб.)", indLongInt, 8, kA},
    {"ЧастотаОбн", "Частота обновления данных на экране", indByte, 3, kA},
    {kStationName, "Имя станции в сети", indASCII, 12, kA},
    {"ИмяСканера", "Имя сканера", indASCII, 100, kA},
    {kJpegQuality, "Качество JPEG при сканировании", indByte, 3, kA},
    {"ОриентСтр", "Ориентация страницы", indBoolean, 17, kE},
    // A Latin "C" between Cyrillic letters, as stored configurations name it.
    {"Ориент" "C" "ПП", "Выравнивание при печати", indByte, 17, kE},
    {"Версия(Н)", "Версия программы (В)", indWord, 3, kZero},
    {"Версия(В)", "Версия программы (Н)", indWord, 3, kZero},
    {"Редакц.(Н)", "Редакция программы (В)", indWord, 3, kZero},
    {"Редакц.(В)", "Редакция программы (Н)", indWord, 3, kZero},
    {"ДатаПостр.", "Дата построения программы", indDate, 17, kZero},
    {"УрСеанса", "Уровень сеанса", indByte, 3, kOld},
    {"УрПользов", "Уровень пользователя", indByte, 3, kNone},
    {"КодСтанции", "Код станции", indLongInt, 17, kNone},
    {"УрСтанции", "Уровень станции", indByte, 3, kOld},
};

// Relies on AddField appending: the count read right after it is the new field's number, as fields
// are numbered from 1. The flags are then or-ed into what the field already has, so no bit set by
// AddField is lost.
void AddConfigField(tConfigRecord* record, const FieldDef& def) {
  record->AddField(def.type, def.length, def.name, def.title, "");
  int16_t n = record->FieldNum();
  if ((def.attrs & kA) != 0) record->SetSpecific(n, record->FieldSpecific(n) | kSpecInput | kSpecEdit);
  if ((def.attrs & kE) != 0) record->SetSpecific(n, record->FieldSpecific(n) | kSpecEdit);
  if ((def.attrs & kZero) != 0) record->SetVis(n, record->FieldVis(n) | kVisShowZero);
  if ((def.attrs & kNotStored) != 0) {
    // Each name gets its own pair of semicolons, so the two marked fields give
    // ";СтрочБуквы;;КонтрВвод;". A search for the name with both semicolons then cannot hit a part
    // of a longer name. Earlier entries in the attribute are kept.
    Variant old = record->get_Attr(kNotStoredFieldsAttr);
    std::string text = old.IsNull() ? std::string() : VarToStr(old);
    record->set_Attr(kNotStoredFieldsAttr, Variant(text + ";" + def.name + ";"));
  }
}

void hnd_Define(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ConfigDefine*>(event.Data);
  tConfigRecord* record = data->Record;
  bool old = OldAuthorization(kMainModule);
  for (const FieldDef& def : kFields) {
    // Leaving out a kOld field moves the later ones up: in a record that starts empty,
    // "КодСтанции" is field 22 with the old authorization and 21 without it. Look fields up by
    // name, not by number.
    if ((def.attrs & kOld) != 0 && !old) continue;
    AddConfigField(record, def);
    if ((def.attrs & kGlobal) != 0) data->GlobalFieldNames->Add(def.name);
  }
  // Runs over the whole record, including fields that were there before this handler.
  // "MultiMeaningStr" is added after the loop so that it does not get the browse bit here.
  for (int16_t n = 1; n <= record->FieldNum(); ++n) {
    record->SetSpecific(n, record->FieldSpecific(n) | kSpecBrowse);
  }
  AddConfigField(record, {"MultiMeaningStr", "Идентификация по каждому слову", indBoolean, 17, kA});
}

// SetDefaults receives only an address and no size, so T has to match the stored form of the
// field: uint8_t for Boolean and Byte, uint16_t for Word and Date, int32_t for LongInt. That is
// why the calls name T instead of letting a literal become int.
template <class T>
void SetDefault(const char* name, T value) {
  SetDefaults(name, &value);
}

void hnd_Defaults(void*, TComEvent&) {
  SetDefault<uint8_t>(kLowerCase, 0);
  SetDefault<uint8_t>(kDupControl, 1);
  SetDefault<uint8_t>("КонтрВремя", 1);
  SetDefault<uint8_t>("РазрывДней", 15);
  SetDefault<uint8_t>("ИспФильтр", 0);
  SetDefault<uint8_t>(kYearThreshold, 30);
  SetDefault<int32_t>("ВрАктивИнкМс", 300);
  SetDefault<int32_t>("РазмерЛогФ", 2048);
  SetDefault<uint8_t>("ЧастотаОбн", 60);
  if (FConfigure != nullptr) {
    int16_t n = IsDefault(kStationName);
    if (n > 0) {
      // The buffer is as long as the field and starts zeroed; copying at most one byte less keeps
      // a closing zero. With a field length of 12, a station name of 15 bytes is cut to 11.
      std::vector<char> text(FConfigure->FieldLen(n), '\0');
      std::memcpy(text.data(), DBStationName.data(),
                  std::min(DBStationName.size(), text.size() - 1));
      SetDefaults(kStationName, text.data());
    }
  }
  SetDefault<uint8_t>(kJpegQuality, 65);
  SetDefault<uint8_t>("ОриентСтр", 1);
  SetDefault<uint8_t>("Ориент" "C" "ПП", 1);
  TFileVersionInfo version = ProjectVersionInfo();
  SetDefault<uint16_t>("Версия(Н)", version.Major);
  SetDefault<uint16_t>("Версия(В)", version.Minor);
  SetDefault<uint16_t>("Редакц.(Н)", version.Release);
  SetDefault<uint16_t>("Редакц.(В)", version.Build);
  TDateTime built = 0;
  // A build date that does not parse sets no default for this field; the other version fields are
  // not affected.
  if (TryStrToDate(version.BuildDate, built)) SetDefault<uint16_t>("ДатаПостр.", DateTimeToSDate(built));
  SetDefault<uint8_t>("MultiMeaningStr", 1);
}

// A value that cannot be read leaves its global variable as it was, so the threshold and the
// quality are taken over independently of each other.
void hnd_Updated(void*, TComEvent&) {
  uint8_t threshold = 0;
  if (TryGetDefaults(kYearThreshold, &threshold)) {
    // Years from the threshold to 99 belong to the previous century in both
    // the core's and the run time's reading.
    Threshold2000 = threshold + 1900;
    // The window counts back from the current year. In 2024 with threshold 30 it is 24 - 30 + 100
    // = 94, so the hundred years start at 2024 - 94 = 1930: "30" is read as 1930 and "29" as 2029.
    // The result depends on today's year and is worked out only when this event arrives.
    TwoDigitYearCenturyWindow = os::LocalNow().year % 100 - threshold + 100;
  }
  uint8_t quality = 0;
  if (TryGetDefaults(kJpegQuality, &quality)) cnf_var_ScanJPEGQuality = quality;
}

// The field holds the opposite of the answer: 0 (no lower case) means upper case. Without a
// readable value the answer is false, so text is not forced to upper case when there is no
// configuration.
void hnd_UppercaseFlag(void*, TComEvent& event) {
  uint8_t lower = 1;
  static_cast<tEvent_UppercaseFlag*>(event.Data)->UpperCase =
      TryGetDefaults(kLowerCase, &lower) && lower == 0;
}

// Marks the event handled even when the user cancels or no input box is installed. The outcome
// goes into the sender's byte, 1 for OK and 0 otherwise; a sender that passes no data gets no
// answer, but the name is still stored.
void hnd_StationNameDialog(void*, TComEvent& event) {
  event.Handled = true;
  std::string text = DBStationName;
  bool ok = InputQueryProc != nullptr &&
            InputQueryProc("Имя станциии в сети", "Введите имя рабочей станции в сети:", text);
  if (ok) DBStationName = text;
  if (event.Data != nullptr) *static_cast<uint8_t*>(event.Data) = ok ? 1 : 0;
}

}  // namespace

void InstallCnfDef(bool install) {
  struct Entry {
    std::string_view id;
    TEventProc proc;
  };
  const Entry entries[] = {{kEvConfigDefine, &hnd_Define},
                           {kEvConfigDefaults, &hnd_Defaults},
                           {kEvPrjConfigUpdated, &hnd_Updated},
                           {kEvUppercaseFlag, &hnd_UppercaseFlag}};
  if (install) {
    for (const Entry& e : entries) InstallAppEventHandler(e.id, ProcToEventHandler(e.proc));
  } else {
    // Takes the handlers off in the reverse order of installing. Each is found again by its event
    // and procedure, so both branches must use the same table.
    for (auto it = std::rbegin(entries); it != std::rend(entries); ++it) {
      RemoveAppEventHandler(it->id, ProcToEventHandler(it->proc));
    }
  }
}

void InstallSimpleCnfErrorHandlers(bool install) {
  SetupAppEventHandler(kEvNetConfigureDialog, ProcToEventHandler(&hnd_StationNameDialog), install);
}
