// The three standard row-command checkers, appended in this order to every
// question of the chain (row_command_access.h) by InstallStandardRowCommandCheckers:
// the table description's own add/change/delete flags (which the program may
// answer for its tables), the table's protection level, and the user's table
// rights with the restriction to the records the user is responsible for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/variant.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/row_command_access.h"

// The right kind a command asks; nil for a command outside the four.
const char* RowCommandRightKind(TRowCommand Command);
// The attribute of a table right that restricts change and deletion to the
// records whose responsible person is the user (compared ignoring case).
inline constexpr char kResponsibleOnlyAttr[] = "{73B8DD4C-A13E-4c76-B346-1A71C22078CD}";
// The field that names a record's responsible person.
inline constexpr char kResponsibleField[] = "Ответств.";

// May the dataset's table take the command (application; data:
// TEvent_CheckSchemaRowCommand). The default decides by the table
// description: copy and insert by GetCanAdd, change by GetCanEdit, delete by
// GetCanDelete; view, and a dataset without a description, are allowed.
inline constexpr std::string_view kEvCheckSchemaRowCommand = "5VCE982OB";
struct TEvent_CheckSchemaRowCommand {
  TDataSet* DataSet = nullptr;
  uint8_t RowCommand = 0;
  uint8_t Silent = 0;
  bool Result = false;
};

// The responsible person of the current record (on the asking checker;
// data: TEvent_GetResponsiblePerson). Default: the field kResponsibleField
// when the dataset has it.
inline constexpr std::string_view kEvGetResponsiblePerson = "4HHEDF97";
struct TEvent_GetResponsiblePerson {
  TDataSet* DataSet = nullptr;
  Variant Value;
  bool Found = false;
};

inline constexpr char _SDataChangeForbidden[] = "Изменение данных запрещено!";
inline constexpr char _SNoRightToViewRecord[] = "У вас недостаточно прав для просмотра записи.";

class TRowCommandDBSchemaAccessChecker : public TRowCommandAccessChecker {
  KALO_CLASS(TRowCommandDBSchemaAccessChecker, TRowCommandAccessChecker)
 public:
  bool CheckAccess(TDataSet* DataSet, TRowCommand Command, bool Silent) override;
  // Empty: a refusal raises with the default text.
  std::string GetMessage(TRowCommand Command) override;
};

// Level 1 refuses every change; level 2 asks the table's operation password
// (refused when silent or cancelled); other levels allow. View is allowed.
class TRowCommandProtectLevelAccessChecker : public TRowCommandAccessChecker {
  KALO_CLASS(TRowCommandProtectLevelAccessChecker, TRowCommandAccessChecker)
 public:
  bool CheckAccess(TDataSet* DataSet, TRowCommand Command, bool Silent) override;
  std::string GetMessage(TRowCommand Command) override;
};

class TRowCommandUserRightAccessChecker : public TRowCommandAccessChecker {
  KALO_CLASS(TRowCommandUserRightAccessChecker, TRowCommandAccessChecker)
 public:
  bool CheckAccess(TDataSet* DataSet, TRowCommand Command, bool Silent) override;
  std::string GetMessage(TRowCommand Command) override;
};

// The password dialog of the forms library (expected password, caption,
// prompt, label) -> the right password was typed. Nil until the forms
// library starts; without it a protected table refuses.
using TInputPassWordProc = bool (*)(const std::string& Password, const std::string& Caption,
                                    const std::string& StaticText, const std::string& LabelCaption);
extern TInputPassWordProc InputPassWordProc;

// True installs the application handler that appends the three checkers;
// false removes it.
void InstallStandardRowCommandCheckers(bool Install);
