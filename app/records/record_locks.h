// The three locks that keep a registration, and the records it refers to,
// from being changed:
//
//   export lock    the registration was sent to the state system, accepted by
//                  it, or sits in a send still waiting for its answer (read
//                  from the rows the export and the answer import write);
//   user lock      a user blocked it with a reason ("КодБлок" not 0);
//   checking lock  a supervisor marked it as checked (an active "CHECKING"
//                  row, "ДатаОтмены" empty).
//
// Every test reads the database anew, so a lock set at another station
// counts at the next question. A key below 1 is never locked. Errors of the
// queries pass on.
#pragma once

#include <cstdint>
#include <string>

class TCustomConnection;

// On a dataset: the export lock is lifted for it while present (a
// correction of the registration, or of the person or document opened
// from it).
inline constexpr char kExportLockLiftedAttr[] = "7GDU3I7PA";
// On an object choice: a record opened from it is not export-locked.
inline constexpr char kChoiceExportLockLiftedAttr[] = "CRO0BAXLQ";
// On the dataset of a registration's file section: the registration is
// export-locked; and the key of the registration when it is user-locked.
inline constexpr char kFileSectionExportLockedAttr[] = "18AZ3ZNI5";
inline constexpr char kFileSectionUserLockedAttr[] = "55ORZCR0H";

// Export types whose lock a foreign-guest registration has of its own.
inline constexpr int32_t kRegistrationExportType = 2;
inline constexpr int32_t kDepartureExportType = 3;

// Export lock of a foreign-guest registration: locked for type 2, or a send
// record of it (exported, not failed) lies in a send not yet processed,
// whatever that send's type.
bool IsRegistrationExportLocked(TCustomConnection* Connection, int32_t Registration);
// For type 2 (registration, state-system field "КодРегТер") or 3 (departure,
// "КодУбытТер"): the field is filled, or an exported send record lies in an
// unprocessed send of that type, or a protocol row of that type awaits its
// processing and has no answer. Any other type gives false.
bool IsRegistrationExportLockedForType(TCustomConnection* Connection, int32_t Registration,
                                       int32_t ExportType);
// The same three conditions for a Russian citizen's registration, type 6.
bool IsRegRFExportLocked(TCustomConnection* Connection, int32_t Registration);

// Records that an export-locked registration refers to.
bool IsHostSideExportLocked(TCustomConnection* Connection, int32_t HostSide);
bool IsAddressExportLocked(TCustomConnection* Connection, int32_t Address);
bool IsDocumentExportLocked(TCustomConnection* Connection, int32_t Document);
bool IsCompanyExportLocked(TCustomConnection* Connection, int32_t Company);
bool IsLegReprExportLocked(TCustomConnection* Connection, int32_t Representative);
bool IsPersonExportLocked(TCustomConnection* Connection, int32_t Person);
bool IsPersRFExportLocked(TCustomConnection* Connection, int32_t Person);

bool IsRegistrationUserLocked(TCustomConnection* Connection, int32_t Registration);
bool IsRegRFUserLocked(TCustomConnection* Connection, int32_t Registration);

bool IsRegistrationChecked(TCustomConnection* Connection, int32_t Registration);
// A registration of the person ("КодЛица"), or one whose identity document
// ("ДокумИГ") is the document, is checked.
bool IsPersonChecked(TCustomConnection* Connection, int32_t Person);
bool IsDocumentChecked(TCustomConnection* Connection, int32_t Document);

// True and the lock's text when the record of Table whose KeyField is Key
// exists and is user-locked: "Данная регистрация была заблокирована
// пользователем "<user>"\r\nпо причине "<reason>"." (each name empty when
// not found); false and Text unchanged otherwise.
bool DescribeRecordUserLock(TCustomConnection* Connection, const std::string& Table,
                            const std::string& KeyField, int32_t Key, std::string& Text);
