// The program's rules on new records and row commands, answered on the
// application's events (installed by PrjCnstr):
// - dates a new record's preset leaves empty (the user types them: entry
//   date, stay limit and planned departure of a registration, birth date
//   and document limit of a pre-registration, departure of a Russian
//   citizen);
// - row commands refused: scans and document attributes are entered only
//   inside their registration card's section, no registration is started
//   while a document card is open, and organisations are added only from
//   the project configuration's choice;
// - the presets of new registrations, organisations, pre-registrations and
//   addresses.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/bus/event.h"

class TDataSet;

// Table and field whose preset takes no default date (exact names).
extern const std::vector<std::pair<std::string, std::string>> NoDefaultDateFields;

// Application contexts the rules test.
inline constexpr char kDocumentCardContext[] = "JYYW7LD2K";
inline constexpr char kChoiceOriginContext[] = "IKFLB9RD9";
inline constexpr char kProjectConfigContext[] = "F391MWCGF";

// The program's own answers to events that the guest domain answers too,
// with handlers of the same names: a namespace of their own keeps the two
// libraries' definitions apart in the one process.
namespace workspace {
void hnd_NeedPresetDefaultDate(void*, TComEvent& Event);
void hnd_CollectAppPresets(void*, TComEvent& Event);
}  // namespace workspace
void hnd_CheckSchemaRowCommand(void*, TComEvent& Event);
