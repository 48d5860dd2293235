// The row-command checkers that enforce the record locks (record_locks.h):
// one family per lock, one class per table. The program's wiring adds, for a
// dataset, the user-lock checker of its table, then the export-lock checker,
// then the checking-lock checker (LockCheckerClasses); the first checker
// that refuses decides. Each checker reads the lock from the database when
// asked, on the dataset's connection and current record.
//
// Commands other than change and delete, and inactive datasets, are allowed;
// only the file section of a registration ("REG_FILE") also refuses copying
// and inserting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "uiframework/shell/row_command_access.h"

class TCustomConnection;

inline constexpr char _SExportLocked[] =
    "Запись была проэкспортирована, и поэтому недоступна для редактирования/удаления.";
inline constexpr char _SExportLockedFileSectionAdd[] =
    "Сведения о данной регистрации переданы в МВД, поэтому добавление/дублирование записей в "
    "разделе запрещено.";
inline constexpr char _SUserLocked[] =
    "Запись была заблокирована пользователем, и поэтому недоступна для редактирования/удаления.";
inline constexpr char _SUserLockedFileSection[] =
    "%s\r\n\r\nВвод, редактирование и удаление данных запрещено.\r\nДля разблокирования "
    "регистрации воспользуйтесь\r\nкнопкой «Разблокировать» в карточке регистрации.";
inline constexpr char _SCheckingLocked[] =
    "Запись была проверена пользователем, и поэтому недоступна для редактирования/удаления.";

class TBaseLockAccessChecker : public TRowCommandAccessChecker {
  KALO_CLASS(TBaseLockAccessChecker, TRowCommandAccessChecker)
 public:
  // Change and delete on an active dataset are refused while IsLocked holds.
  bool CheckAccess(TDataSet* DataSet, TRowCommand Command, bool Silent) override;
  // Refusals of change carry no text of their own.
  std::string GetMessage(TRowCommand Command) override;
  virtual bool IsLocked(TDataSet* DataSet, TRowCommand Command) = 0;

 protected:
  // The family's refusal text of delete (and, in the file section, of the
  // other commands).
  virtual std::string LockMessage(TRowCommand Command) = 0;
  // Test on the dataset's connection with the current record's KeyField.
  static bool Locked(TDataSet* DataSet, const char* KeyField,
                     bool (*Test)(TCustomConnection*, int32_t));
};

// --- export lock ---
class TExportLockAccessChecker : public TBaseLockAccessChecker {
  KALO_CLASS(TExportLockAccessChecker, TBaseLockAccessChecker)
 protected:
  std::string LockMessage(TRowCommand Command) override;
  // The dataset carries kExportLockLiftedAttr, or was opened from an object
  // choice that carries kChoiceExportLockLiftedAttr.
  static bool IsExportLockLifted(TDataSet* DataSet);
};

#define KALO_LOCK_CHECKER(Self, Parent)                             \
  class Self : public Parent {                                      \
    KALO_CLASS(Self, Parent)                                        \
   public:                                                          \
    bool IsLocked(TDataSet* DataSet, TRowCommand Command) override; \
  };
KALO_LOCK_CHECKER(TExportLockAccessChecker_Address, TExportLockAccessChecker)
KALO_LOCK_CHECKER(TExportLockAccessChecker_Company, TExportLockAccessChecker)
KALO_LOCK_CHECKER(TExportLockAccessChecker_Document, TExportLockAccessChecker)
// Also the checker of "SNILS", whose rows name their host side.
KALO_LOCK_CHECKER(TExportLockAccessChecker_HostSide, TExportLockAccessChecker)
KALO_LOCK_CHECKER(TExportLockAccessChecker_Person, TExportLockAccessChecker)
KALO_LOCK_CHECKER(TExportLockAccessChecker_Registry, TExportLockAccessChecker)
KALO_LOCK_CHECKER(TExportLockAccessChecker_LegRepr, TExportLockAccessChecker)
KALO_LOCK_CHECKER(TExportLockAccessChecker_PersRF, TExportLockAccessChecker)
KALO_LOCK_CHECKER(TExportLockAccessChecker_RegRF, TExportLockAccessChecker)

// The file section tests every command before ROW_VIEW.
class TExportLockAccessChecker_FileSection : public TExportLockAccessChecker {
  KALO_CLASS(TExportLockAccessChecker_FileSection, TExportLockAccessChecker)
 public:
  bool CheckAccess(TDataSet* DataSet, TRowCommand Command, bool Silent) override;
  virtual std::string GetAddDeniedMessage();

 protected:
  std::string LockMessage(TRowCommand Command) override;
};

// Locked when the section's dataset carries kFileSectionExportLockedAttr;
// otherwise change and delete when the row's registration is export-locked.
KALO_LOCK_CHECKER(TExportLockAccessChecker_FileSection_RegFile,
                  TExportLockAccessChecker_FileSection)

// --- user lock ---
class TUserLockAccessChecker : public TBaseLockAccessChecker {
  KALO_CLASS(TUserLockAccessChecker, TBaseLockAccessChecker)
 protected:
  std::string LockMessage(TRowCommand Command) override;
};

KALO_LOCK_CHECKER(TUserLockAccessChecker_Registry, TUserLockAccessChecker)
KALO_LOCK_CHECKER(TUserLockAccessChecker_RegRF, TUserLockAccessChecker)

// Change and delete: locked when the row's registration is user-locked;
// copy and insert: when the section's dataset carries
// kFileSectionUserLockedAttr. Either way it keeps the connection and the
// registration's key, whose lock description its message quotes.
class TUserLockAccessChecker_FileSection_RegFile : public TUserLockAccessChecker_Registry {
  KALO_CLASS(TUserLockAccessChecker_FileSection_RegFile, TUserLockAccessChecker_Registry)
 public:
  bool CheckAccess(TDataSet* DataSet, TRowCommand Command, bool Silent) override;
  bool IsLocked(TDataSet* DataSet, TRowCommand Command) override;

 protected:
  // Empty when the kept registration has no lock (any more).
  std::string LockMessage(TRowCommand Command) override;

 private:
  TCustomConnection* connection_ = nullptr;
  int32_t registration_ = 0;
};

// --- checking lock ---
class TCheckingLockAccessChecker : public TBaseLockAccessChecker {
  KALO_CLASS(TCheckingLockAccessChecker, TBaseLockAccessChecker)
 protected:
  std::string LockMessage(TRowCommand Command) override;
};

KALO_LOCK_CHECKER(TCheckingLockAccessChecker_Registry, TCheckingLockAccessChecker)
KALO_LOCK_CHECKER(TCheckingLockAccessChecker_Person, TCheckingLockAccessChecker)
KALO_LOCK_CHECKER(TCheckingLockAccessChecker_Document, TCheckingLockAccessChecker)
#undef KALO_LOCK_CHECKER

// One row of the checker table: the table (compared exactly) and the class
// name of its checker of each lock (empty: none).
struct TLockCheckerRow {
  std::string_view Table, UserLock, ExportLock, CheckingLock;
};
// The eleven rows, by table name.
const std::vector<TLockCheckerRow>& LockCheckerTable();
// The classes for Table in the wiring's order (user, export, checking),
// those it has; none for a table outside the list.
std::vector<std::string_view> LockCheckerClasses(std::string_view Table);
