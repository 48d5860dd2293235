// The project configuration: one in-memory record whose fields are the
// settings of the whole application. No package owns the list of fields:
// every package adds its own when the record is defined ("909W0JUOX"), sets
// their defaults ("9D1A6QCYP") and takes over changed values ("9PSOCWV8H");
// everybody else reads and sets settings by field name.
//
// Storage rules kept on the record for the configuration file: attribute bit
// 0x2 (may be edited) marks a saved field, and the record attribute
// "NotStoredFields" (each name enclosed in ";") names fields never saved.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dblayer/records/mem_record.h"
#include "platform/classes/lists.h"

class TCustomConnection;

// Define: each handler adds its fields and may add names to the list.
inline constexpr std::string_view kEvConfigDefine = "909W0JUOX";
// Defaults: each handler sets the defaults of its fields (no data).
inline constexpr std::string_view kEvConfigDefaults = "9D1A6QCYP";
// Updated: the values changed (no data).
inline constexpr std::string_view kEvPrjConfigUpdated = "9PSOCWV8H";
// Show the configuration dialog; a handler answers whether the user saved.
inline constexpr std::string_view kEvConfigureDialog = "L1RCKW6TC";
// May the configuration dialog be shown.
inline constexpr std::string_view kEvConfigureDialogAllowed = "D5G7BOTOO";
// Where the value of a field lives (sent to the record).
inline constexpr std::string_view kEvConfigFieldAddr = "640OT0ANC";

// The algorithm right that opens the configuration dialog.
inline constexpr char kConfigureRight[] = "{69B131C6-ECE8-4492-B9A9-825FDC607D2E}";
inline constexpr char kNotStoredFieldsAttr[] = "NotStoredFields";

inline constexpr char _SConfigFieldNotFound[] = "Не найдено поле конфигурации ";
inline constexpr char _SNoRightsForOperation[] =
    "У вас недостаточно прав для выполнения данной операции.";
inline constexpr char _SConfigNotInitialized[] = "Конфигурация не инициализирована!";

class tConfigRecord;

struct TEvent_ConfigDefine {
  tConfigRecord* Record = nullptr;
  TStringList* GlobalFieldNames = nullptr;
};
struct TEvent_ConfigureDialog {
  TCustomConnection* Connection = nullptr;
  bool Result = false;
};
struct TEvent_ConfigureDialogAllowed {
  TCustomConnection* Connection = nullptr;
  bool Allow = false;
};
struct TEvent_ConfigFieldAddr {
  int16_t FieldNumber = 0;
  char* Result = nullptr;
};

// The configuration record; its image is its own. A field's value is where
// "640OT0ANC" says (by default its place in the image).
class tConfigRecord : public tMemRecord {
  KALO_CLASS(tConfigRecord, tMemRecord)
 public:
  tConfigRecord() : tMemRecord(2, "", "") {}

  void EventListChange(const std::string& id, TEventInfo* entry) override;
  char* IntGetFieldAddr(int16_t n) const override;

 private:
  TEventInfo* fieldAddrEntry_ = nullptr;
};

// The record (nil before InitConfigure and after DoneConfigure) and the
// sorted, case-insensitive list of global field names (duplicates ignored).
extern tConfigRecord* FConfigure;
extern TStringList* GlobalFieldNames;

// Frees the old record and list, creates new ones, sends "909W0JUOX", then
// UpdateConfigure.
void InitConfigure();
// Frees the record and the list (the unit's end).
void DoneConfigure();
// A fresh image for the record's fields; on failure the record is freed
// (FConfigure becomes nil) and the error passes on.
void ReInitConfigureBlock();
// ReInitConfigureBlock, then "9D1A6QCYP".
void UpdateConfigure();
// The field's number; 0 or less when absent, -2 without a record.
int16_t IsDefault(const std::string& Name);
// Copies the field's stored value into Buffer (its stored length); false
// when absent.
bool TryGetDefaults(const std::string& Name, void* Buffer);
// As TryGetDefaults; a missing field raises a logged EError
// "Не найдено поле конфигурации <name>".
void GetDefaults(const std::string& Name, void* Buffer);
// The value as text (text fields); a missing field raises as GetDefaults.
std::string GetStrDefault(const std::string& Name);
// Stores the value from Buffer and sends "9PSOCWV8H"; a missing field is
// ignored.
void SetDefaults(const std::string& Name, const void* Buffer);
void SendPrjConfigUpdated();
// Whether the settings may be changed: asks "D5G7BOTOO" (default: access
// level 0 and, when the connection has an authorization, its right
// kConfigureRight); a refusal shows an information box.
bool ConfigureAllowed(TCustomConnection* Connection);
// Asks the permission (ConfigureAllowed), then shows
// the dialog ("L1RCKW6TC"); a saved dialog is followed by
// SendPrjConfigUpdated. Refusal and a missing record show an information
// box and answer false.
bool ConfigureDialog(TCustomConnection* Connection);
