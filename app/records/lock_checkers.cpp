#include "app/records/lock_checkers.h"

#include "app/records/record_locks.h"
#include "app/workspace/workspace_slots.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/input/contexts.h"

namespace {

bool HasAttr(TSBaseClass* Object, const char* Name) {
  return Object != nullptr && !Object->get_Attr(Name).IsNull();
}

bool IsChangeOrDelete(TRowCommand Command) {
  return Command == ROW_MODIFY || Command == ROW_DELETE;
}

int32_t CurrentKey(TDataSet* DataSet, const char* KeyField) {
  TField* field = DataSet->FieldByName(KeyField);
  return field->IsNull() ? 0 : field->AsInteger();
}

}  // namespace

// --- base ---

bool TBaseLockAccessChecker::CheckAccess(TDataSet* DataSet, TRowCommand Command, bool) {
  if (!IsChangeOrDelete(Command) || DataSet == nullptr || !DataSet->Active()) return true;
  return !IsLocked(DataSet, Command);
}

std::string TBaseLockAccessChecker::GetMessage(TRowCommand Command) {
  return Command == ROW_MODIFY ? std::string() : LockMessage(Command);
}

bool TBaseLockAccessChecker::Locked(TDataSet* DataSet, const char* KeyField,
                                    bool (*Test)(TCustomConnection*, int32_t)) {
  return Test(ConnectionOfDataSet(DataSet), CurrentKey(DataSet, KeyField));
}

// --- export lock ---

std::string TExportLockAccessChecker::LockMessage(TRowCommand) { return _SExportLocked; }

bool TExportLockAccessChecker::IsExportLockLifted(TDataSet* DataSet) {
  if (HasAttr(DataSet, kExportLockLiftedAttr)) return true;
  TContext* context = nullptr;
  if (!TryGetContext(DataSet, kBegetterContextId, context)) return false;
  auto* begetter = As<TBegetterContext>(context);
  return begetter != nullptr && As<TDBObjectChoice>(begetter->Begetter()) != nullptr &&
         HasAttr(begetter->Begetter(), kChoiceExportLockLiftedAttr);
}

bool TExportLockAccessChecker_Address::IsLocked(TDataSet* DataSet, TRowCommand) {
  return Locked(DataSet, "КодАдреса", &IsAddressExportLocked);
}

bool TExportLockAccessChecker_Company::IsLocked(TDataSet* DataSet, TRowCommand) {
  return Locked(DataSet, "КодОрганиз", &IsCompanyExportLocked);
}

bool TExportLockAccessChecker_Document::IsLocked(TDataSet* DataSet, TRowCommand) {
  return !IsExportLockLifted(DataSet) && Locked(DataSet, "КодДокум", &IsDocumentExportLocked);
}

bool TExportLockAccessChecker_HostSide::IsLocked(TDataSet* DataSet, TRowCommand) {
  return !IsExportLockLifted(DataSet) && Locked(DataSet, "КодПрСтор", &IsHostSideExportLocked);
}

bool TExportLockAccessChecker_Person::IsLocked(TDataSet* DataSet, TRowCommand) {
  return !IsExportLockLifted(DataSet) && Locked(DataSet, "КодЛица", &IsPersonExportLocked);
}

bool TExportLockAccessChecker_Registry::IsLocked(TDataSet* DataSet, TRowCommand) {
  return !IsExportLockLifted(DataSet) && Locked(DataSet, "КодРегистр", &IsRegistrationExportLocked);
}

bool TExportLockAccessChecker_LegRepr::IsLocked(TDataSet* DataSet, TRowCommand) {
  return Locked(DataSet, "КодЗакПред", &IsLegReprExportLocked);
}

bool TExportLockAccessChecker_PersRF::IsLocked(TDataSet* DataSet, TRowCommand) {
  return Locked(DataSet, "КодЛицаРФ", &IsPersRFExportLocked);
}

bool TExportLockAccessChecker_RegRF::IsLocked(TDataSet* DataSet, TRowCommand) {
  return Locked(DataSet, "КодРегРФ", &IsRegRFExportLocked);
}

bool TExportLockAccessChecker_FileSection::CheckAccess(TDataSet* DataSet, TRowCommand Command,
                                                       bool) {
  if (Command >= ROW_VIEW || DataSet == nullptr || !DataSet->Active()) return true;
  return !IsLocked(DataSet, Command);
}

std::string TExportLockAccessChecker_FileSection::GetAddDeniedMessage() {
  return _SExportLockedFileSectionAdd;
}

std::string TExportLockAccessChecker_FileSection::LockMessage(TRowCommand Command) {
  return Command == ROW_DOUBLE || Command == ROW_INSERT ? GetAddDeniedMessage()
                                                        : std::string(_SExportLocked);
}

bool TExportLockAccessChecker_FileSection_RegFile::IsLocked(TDataSet* DataSet,
                                                            TRowCommand Command) {
  if (HasAttr(DataSet, kFileSectionExportLockedAttr)) return true;
  return IsChangeOrDelete(Command) && Locked(DataSet, "КодРегистр", &IsRegistrationExportLocked);
}

// --- user lock ---

std::string TUserLockAccessChecker::LockMessage(TRowCommand) { return _SUserLocked; }

bool TUserLockAccessChecker_Registry::IsLocked(TDataSet* DataSet, TRowCommand) {
  return Locked(DataSet, "КодРегистр", &IsRegistrationUserLocked);
}

bool TUserLockAccessChecker_RegRF::IsLocked(TDataSet* DataSet, TRowCommand) {
  return Locked(DataSet, "КодРегРФ", &IsRegRFUserLocked);
}

bool TUserLockAccessChecker_FileSection_RegFile::CheckAccess(TDataSet* DataSet, TRowCommand Command,
                                                             bool) {
  if (Command >= ROW_VIEW || DataSet == nullptr || !DataSet->Active()) return true;
  return !IsLocked(DataSet, Command);
}

bool TUserLockAccessChecker_FileSection_RegFile::IsLocked(TDataSet* DataSet, TRowCommand Command) {
  connection_ = ConnectionOfDataSet(DataSet);
  if (IsChangeOrDelete(Command)) {
    registration_ = CurrentKey(DataSet, "КодРегистр");
    return IsRegistrationUserLocked(connection_, registration_);
  }
  const Variant lockedKey = DataSet->get_Attr(kFileSectionUserLockedAttr);
  if (lockedKey.IsNull()) return false;
  registration_ = static_cast<int32_t>(lockedKey.ToInt64());
  return true;
}

std::string TUserLockAccessChecker_FileSection_RegFile::LockMessage(TRowCommand) {
  std::string description;
  if (connection_ == nullptr ||
      !DescribeRecordUserLock(connection_, "REGISTRY", "КодРегистр", registration_, description)) {
    return std::string();
  }
  return Format(_SUserLockedFileSection, description.c_str());
}

// --- checking lock ---

std::string TCheckingLockAccessChecker::LockMessage(TRowCommand) { return _SCheckingLocked; }

bool TCheckingLockAccessChecker_Registry::IsLocked(TDataSet* DataSet, TRowCommand) {
  return Locked(DataSet, "КодРегистр", &IsRegistrationChecked);
}

bool TCheckingLockAccessChecker_Person::IsLocked(TDataSet* DataSet, TRowCommand) {
  return Locked(DataSet, "КодЛица", &IsPersonChecked);
}

bool TCheckingLockAccessChecker_Document::IsLocked(TDataSet* DataSet, TRowCommand) {
  return Locked(DataSet, "КодДокум", &IsDocumentChecked);
}

// --- the table and its slots ---

const std::vector<TLockCheckerRow>& LockCheckerTable() {
  static const std::vector<TLockCheckerRow> rows = {
      {"ADDRESS", "", "TExportLockAccessChecker_Address", ""},
      {"COMPANY", "", "TExportLockAccessChecker_Company", ""},
      {"DOCUMENT", "", "TExportLockAccessChecker_Document", "TCheckingLockAccessChecker_Document"},
      {"HOSTSIDE", "", "TExportLockAccessChecker_HostSide", ""},
      {"LEG_REPR", "", "TExportLockAccessChecker_LegRepr", ""},
      {"PERS_RF", "", "TExportLockAccessChecker_PersRF", ""},
      {"PERSON", "", "TExportLockAccessChecker_Person", "TCheckingLockAccessChecker_Person"},
      {"REG_FILE", "TUserLockAccessChecker_FileSection_RegFile",
       "TExportLockAccessChecker_FileSection_RegFile", ""},
      {"REG_RF", "TUserLockAccessChecker_RegRF", "TExportLockAccessChecker_RegRF", ""},
      {"REGISTRY", "TUserLockAccessChecker_Registry", "TExportLockAccessChecker_Registry",
       "TCheckingLockAccessChecker_Registry"},
      {"SNILS", "", "TExportLockAccessChecker_HostSide", ""},
  };
  return rows;
}

std::vector<std::string_view> LockCheckerClasses(std::string_view Table) {
  std::vector<std::string_view> classes;
  for (const TLockCheckerRow& row : LockCheckerTable()) {
    if (row.Table != Table) continue;
    for (std::string_view name : {row.UserLock, row.ExportLock, row.CheckingLock}) {
      if (!name.empty()) classes.push_back(name);
    }
    break;
  }
  return classes;
}

namespace {

// Each checker class is created by name (class registry) and offered to the
// wiring as a slot of its name: the routine appends a new checker to the
// question's list (data: TEvent_CollectRowCommandCheckers).
template <class T>
void RegisterChecker() {
  RegisterClass(T::StaticClass());
  RegisterEventSlot(T::StaticClass()->name, [](TComEvent& Event) {
    static_cast<TEvent_CollectRowCommandCheckers*>(Event.Data)->Checkers.emplace_back(new T);
  });
}

bool RegisterLockCheckers() {
  RegisterChecker<TExportLockAccessChecker_Address>();
  RegisterChecker<TExportLockAccessChecker_Company>();
  RegisterChecker<TExportLockAccessChecker_Document>();
  RegisterChecker<TExportLockAccessChecker_HostSide>();
  RegisterChecker<TExportLockAccessChecker_Person>();
  RegisterChecker<TExportLockAccessChecker_Registry>();
  RegisterChecker<TExportLockAccessChecker_LegRepr>();
  RegisterChecker<TExportLockAccessChecker_PersRF>();
  RegisterChecker<TExportLockAccessChecker_RegRF>();
  RegisterChecker<TExportLockAccessChecker_FileSection_RegFile>();
  RegisterChecker<TUserLockAccessChecker_Registry>();
  RegisterChecker<TUserLockAccessChecker_RegRF>();
  RegisterChecker<TUserLockAccessChecker_FileSection_RegFile>();
  RegisterChecker<TCheckingLockAccessChecker_Registry>();
  RegisterChecker<TCheckingLockAccessChecker_Person>();
  RegisterChecker<TCheckingLockAccessChecker_Document>();
  return true;
}

const bool kRegistered = RegisterLockCheckers();

}  // namespace
