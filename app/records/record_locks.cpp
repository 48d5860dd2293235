#include "app/records/record_locks.h"

#include "app/records/linked_rows.h"
#include "core/exceptions/exceptions.h"
#include "platform/rtl/format.h"

namespace {

// The tables of one kind of registration and of what the export and the
// answer import write about it.
struct TRegistrationTables {
  const char* Table;
  const char* Key;
  const char* SendRecords;     // one row per registration in a send
  const char* ProtocolRows;    // one row per registration in a protocolled send
  const char* ProtocolRecord;  // the protocol row's key, which the answer names
  const char* Answers;
};

constexpr TRegistrationTables kRegistry = {"REGISTRY", "КодРегистр", "PRJ_RGIG",
                                           "REG_PROT", "КодЗаписи",  "TER_ANSW"};
constexpr TRegistrationTables kRegRF = {"REG_RF",   "КодРегРФ",   "PRJ_RGRF",
                                        "REGPR_RF", "КодЗаписРФ", "ANSW_RF"};
constexpr int32_t kRegRFExportType = 6;
constexpr int64_t kExported = 1;  // "КодЗагруз" of a send record that was sent (2: failed)
constexpr int32_t kAnyType = -1;

// The state system's id that marks a foreign-guest registration accepted
// for the type.
const char* GetRegistryMarkFieldName(int32_t ExportType) {
  switch (ExportType) {
    case kRegistrationExportType:
      return "КодРегТер";
    case kDepartureExportType:
      return "КодУбытТер";
    default:
      throw EError(
          Format("GetSelectRegistryLock(%d).GetRegistryMarkFieldName: неизвестный тип "
                 "выгрузки.",
                 ExportType));
  }
}

bool IsMarked(TCustomConnection* C, const TRegistrationTables& T, int32_t Key, const char* Mark) {
  TLinkedRows row(C, T.Table, T.Key, Key);
  return row.Next() && !row.IsEmpty(Mark);
}

// An exported send record of the registration in a send not yet processed
// (of that type, or of any).
bool HasUnprocessedSend(TCustomConnection* C, const TRegistrationTables& T, int32_t Key,
                        int32_t ExportType) {
  TLinkedRows records(C, T.SendRecords, T.Key, Key);
  while (records.Next()) {
    if (records.Int("КодЗагруз") != kExported) continue;
    TLinkedRows send(C, "PRJ_PROT", "КодПрВыгр", records.Int("КодПрВыгр"));
    while (send.Next()) {
      if (send.Int("Обработана") != 0) continue;
      if (ExportType == kAnyType || send.Int("ТипВыгруз") == ExportType) return true;
    }
  }
  return false;
}

// A protocol row of the type still awaiting its processing, with no answer.
bool HasUnansweredProtocol(TCustomConnection* C, const TRegistrationTables& T, int32_t Key,
                           int32_t ExportType) {
  TLinkedRows rows(C, T.ProtocolRows, T.Key, Key);
  while (rows.Next()) {
    if (!rows.IsEmpty("ДатаОбраб")) continue;
    bool ofType = false;
    TLinkedRows protocol(C, "PROTOCOL", "КодПроток", rows.Int("КодПроток"));
    while (!ofType && protocol.Next()) ofType = protocol.Int("ТипВыгруз") == ExportType;
    if (ofType && !HasLinkedRow(C, T.Answers, T.ProtocolRecord, rows.Int(T.ProtocolRecord))) {
      return true;
    }
  }
  return false;
}

// Whether a row of Table whose Field holds Value satisfies Locked (by the
// row's Result field).
template <class Test>
bool AnyRow(TCustomConnection* C, const char* Table, const char* Field, int64_t Value,
            const char* Result, Test Locked) {
  TLinkedRows rows(C, Table, Field, Value);
  while (rows.Next()) {
    if (Locked(C, static_cast<int32_t>(rows.Int(Result)))) return true;
  }
  return false;
}

bool AnyLockedRegistry(TCustomConnection* C, const char* Field, int64_t Value) {
  return Value >= 1 &&
         AnyRow(C, "REGISTRY", Field, Value, "КодРегистр", &IsRegistrationExportLocked);
}

bool AnyLockedRegRF(TCustomConnection* C, const char* Field, int64_t Value) {
  return Value >= 1 && AnyRow(C, "REG_RF", Field, Value, "КодРегРФ", &IsRegRFExportLocked);
}

bool AnyLockedRegistryByCompany(TCustomConnection* C, int32_t Company) {
  return AnyLockedRegistry(C, "КодОрганиз", Company);
}

bool AnyLockedRegRFByCompany(TCustomConnection* C, int32_t Company) {
  return AnyLockedRegRF(C, "КодОрганиз", Company);
}

bool AnyLockedRegistryByHostSide(TCustomConnection* C, int32_t HostSide) {
  return AnyLockedRegistry(C, "КодПрСтор", HostSide);
}

bool AnyLockedRegistryByRepresentative(TCustomConnection* C, int32_t Representative) {
  return AnyLockedRegistry(C, "КодЗакПред", Representative);
}

bool IsCheckActive(TCustomConnection* C, int32_t Registration) {
  if (Registration < 1) return false;
  TLinkedRows checks(C, "CHECKING", "КодРегистр", Registration);
  while (checks.Next()) {
    if (checks.IsEmpty("ДатаОтмены")) return true;
  }
  return false;
}

bool IsUserLocked(TCustomConnection* C, const TRegistrationTables& T, int32_t Key) {
  if (Key < 1) return false;
  TLinkedRows row(C, T.Table, T.Key, Key);
  return row.Next() && row.Int("КодБлок") != 0;
}

}  // namespace

bool IsRegistrationExportLocked(TCustomConnection* Connection, int32_t Registration) {
  if (Registration < 1) return false;
  // Locked for type 2, or by a pending send of any type: the latter covers
  // the pending sends of type 2.
  return IsMarked(Connection, kRegistry, Registration, GetRegistryMarkFieldName(2)) ||
         HasUnprocessedSend(Connection, kRegistry, Registration, kAnyType) ||
         HasUnansweredProtocol(Connection, kRegistry, Registration, kRegistrationExportType);
}

bool IsRegistrationExportLockedForType(TCustomConnection* Connection, int32_t Registration,
                                       int32_t ExportType) {
  if (Registration < 1) return false;
  if (ExportType != kRegistrationExportType && ExportType != kDepartureExportType) return false;
  return IsMarked(Connection, kRegistry, Registration, GetRegistryMarkFieldName(ExportType)) ||
         HasUnprocessedSend(Connection, kRegistry, Registration, ExportType) ||
         HasUnansweredProtocol(Connection, kRegistry, Registration, ExportType);
}

bool IsRegRFExportLocked(TCustomConnection* Connection, int32_t Registration) {
  if (Registration < 1) return false;
  return IsMarked(Connection, kRegRF, Registration, "КодРегТер") ||
         HasUnprocessedSend(Connection, kRegRF, Registration, kRegRFExportType) ||
         HasUnansweredProtocol(Connection, kRegRF, Registration, kRegRFExportType);
}

bool IsHostSideExportLocked(TCustomConnection* Connection, int32_t HostSide) {
  return AnyLockedRegistryByHostSide(Connection, HostSide);
}

bool IsAddressExportLocked(TCustomConnection* C, int32_t Address) {
  if (Address < 1) return false;
  return AnyLockedRegistry(C, "АдрРегистр", Address) ||
         AnyLockedRegistry(C, "АдрПрежРег", Address) ||
         AnyRow(C, "HOSTSIDE", "АдрМестЖит", Address, "КодПрСтор", &AnyLockedRegistryByHostSide) ||
         AnyRow(C, "COMPANY", "ФактАдрес", Address, "КодОрганиз", &AnyLockedRegistryByCompany) ||
         AnyLockedRegRF(C, "АдрРегистр", Address) || AnyLockedRegRF(C, "КодАдреса", Address) ||
         AnyRow(C, "COMPANY", "ФактАдрес", Address, "КодОрганиз", &AnyLockedRegRFByCompany);
}

bool IsDocumentExportLocked(TCustomConnection* C, int32_t Document) {
  if (Document < 1) return false;
  return AnyLockedRegistry(C, "ДокумИГ", Document) || AnyLockedRegistry(C, "ДокПрСтор", Document) ||
         AnyRow(C, "LEG_REPR", "КодДокум", Document, "КодЗакПред",
                &AnyLockedRegistryByRepresentative) ||
         AnyLockedRegRF(C, "ДокумРФ", Document);
}

bool IsCompanyExportLocked(TCustomConnection* C, int32_t Company) {
  return AnyLockedRegistryByCompany(C, Company) || AnyLockedRegRFByCompany(C, Company);
}

bool IsLegReprExportLocked(TCustomConnection* C, int32_t Representative) {
  return AnyLockedRegistryByRepresentative(C, Representative);
}

bool IsPersonExportLocked(TCustomConnection* C, int32_t Person) {
  if (Person < 1) return false;
  return AnyLockedRegistry(C, "КодЛица", Person) ||
         AnyRow(C, "LEG_REPR", "КодЛица", Person, "КодЗакПред", &AnyLockedRegistryByRepresentative);
}

bool IsPersRFExportLocked(TCustomConnection* C, int32_t Person) {
  if (Person < 1) return false;
  return AnyLockedRegRF(C, "КодЛицаРФ", Person) ||
         AnyRow(C, "LEG_REPR", "КодЛицаРФ", Person, "КодЗакПред",
                &AnyLockedRegistryByRepresentative);
}

bool IsRegistrationUserLocked(TCustomConnection* Connection, int32_t Registration) {
  return IsUserLocked(Connection, kRegistry, Registration);
}

bool IsRegRFUserLocked(TCustomConnection* Connection, int32_t Registration) {
  return IsUserLocked(Connection, kRegRF, Registration);
}

bool IsRegistrationChecked(TCustomConnection* Connection, int32_t Registration) {
  return IsCheckActive(Connection, Registration);
}

bool IsPersonChecked(TCustomConnection* Connection, int32_t Person) {
  return Person >= 1 &&
         AnyRow(Connection, "REGISTRY", "КодЛица", Person, "КодРегистр", &IsCheckActive);
}

bool IsDocumentChecked(TCustomConnection* Connection, int32_t Document) {
  return Document >= 1 &&
         AnyRow(Connection, "REGISTRY", "ДокумИГ", Document, "КодРегистр", &IsCheckActive);
}

bool DescribeRecordUserLock(TCustomConnection* Connection, const std::string& Table,
                            const std::string& KeyField, int32_t Key, std::string& Text) {
  TLinkedRows record(Connection, Table, KeyField, Key);
  if (!record.Next() || record.Int("КодБлок") == 0) return false;
  std::string user, reason;
  TLinkedRows users(Connection, "USERS", "ЛичныйКод", record.Int("КтоБлокир"));
  if (users.Next()) user = users.Text("ИмяПольз.");
  TLinkedRows reasons(Connection, "S_BLOK", "КодБлок", record.Int("КодБлок"));
  if (reasons.Next()) reason = reasons.Text("НазвБлок");
  Text = Format("Данная регистрация была заблокирована пользователем \"%s\"\r\nпо причине \"%s\".",
                user.c_str(), reason.c_str());
  return true;
}
