// The hotel's part of the project configuration: the receiving party, the
// ministry's bodies, the export and print options the registration work
// needs, their defaults, and the check, run after a login and before every
// export, that the required ones are filled.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/event.h"

class TCustomConnection;

// One field of the hotel configuration, in the order of definition.
struct TKaloConfigField {
  const char* Name;
  uint8_t Type;
  uint16_t Size;
  const char* Caption;
  const char* Alias;  // empty when the field has none
};
const std::vector<TKaloConfigField>& KaloConfigFields();

// Attribute bits set after the eighth field on the fields added so far, and
// after the thirteenth on all of them.
inline constexpr int32_t kKaloConfigBitsFirst = 0x2146;
inline constexpr int32_t kKaloConfigBitsAll = 0x2046;

// The names by which the other parts of the program address them.
inline constexpr char kCfgHostSide[] = "Приним.стор";
inline constexpr char kCfgAnswerWait[] = "СрокОжид";
inline constexpr char kCfgProlongDays[] = "ПродлПреб";
inline constexpr char kCfgMaxPackage[] = "МаксРазмПос";
inline constexpr char kCfgFmsOrgan[] = "КодОргФМС";
inline constexpr char kCfgCompany[] = "Организация";
inline constexpr char kCfgExportMode[] = "РежимВыгр";
inline constexpr char kCfgPackageMode[] = "РежимФормПос";
inline constexpr char kCfgPrintLetter[] = "ПечатьПосылки";
inline constexpr char kCfgTerritorialOrgan[] = "Тер-й орган ФМС";
inline constexpr char kCfgPrintMark[] = "ПечУвед.";

inline constexpr char _SRequiredConfigFields[] =
    "Необходимо заполнить поля проектной конфигурации:\r\n%s";
inline constexpr char _SHostAddressMissing[] = "Адрес принимающей стороны";

class TDataSet;
class TField;
// The field of the configuration dataset that NameOrAlias names, under the
// field's own name or its alias; nil when it has none.
TField* FindConfigField(TDataSet* Config, const std::string& NameOrAlias);
// Field is the configuration field that NameOrAlias names.
bool IsConfigField(TField* Field, const std::string& NameOrAlias);

// The actual-record markers: "КодАктуал" = 1 (ADDR_REG) and "КодАктЗап" = 1
// (COMPANY, HOSTSIDE), as request texts.
std::string ActualAddressSelect();
std::string ActualRecordSelect();

// ADDR_REG holds no actual address.
bool HasNoActualHostAddress(TCustomConnection* Connection);
// The items of the configuration that are missing, one text each, in the
// order of the check; the host address last.
std::vector<std::string> MissingConfigItems(TCustomConnection* Connection);
// False without a configuration record (nothing shown). Otherwise, when an
// item is missing, warns with the list, opens the configuration dialog and
// answers false; true when all is filled.
bool CheckRequiredConfigFields(TCustomConnection* Connection);

// The handlers of the configuration events: the fields ("909W0JUOX") after
// the rest of the chain, their defaults ("9D1A6QCYP") after the rest of the
// chain and only when nobody marked the event handled.
void hnd_DefineKaloConfigFields(void*, TComEvent& Event);
void hnd_SetKaloConfigDefaults(void*, TComEvent& Event);

// The names under which the three handlers stand in the wiring's slots
// (app/workspace/workspace_slots.h), for "909W0JUOX", "9D1A6QCYP" and
// "L1RCKW6TC" in that order.
inline constexpr char kSlotDefineKaloConfigFields[] = "hnd_DefineKaloConfigFields";
inline constexpr char kSlotSetKaloConfigDefaults[] = "hnd_SetKaloConfigDefaults";
inline constexpr char kSlotKaloConfigureDialog[] = "hnd_KaloConfigureDialog";
