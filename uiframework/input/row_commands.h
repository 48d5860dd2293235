// The single road of a row command (copy, add, edit, delete or view one
// record of a list): the access check, the dataset the command works on
// (a new dataset of the list's table, or of the table a link list points
// at, kept on the list's current record), its preparation, the presets a
// new card must respect and the texts shown around the command. The card
// itself and the performing of the command need the visual library
// (uiframework/forms/row_command_forms.h).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/classes/dataset.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/row_command.h"

class TScrollingSynchronizer;

// The dataset of a row command is made (on the list; data:
// TEvent_CreateRowCommandDataSet; default: the application's
// kEvCreateAppRowCommandDataSet with the same data, whose default makes a
// dataset of TableName on the list's connection).
inline constexpr std::string_view kEvCreateRowCommandDataSet = "HUJ62ZM6L";
inline constexpr std::string_view kEvCreateAppRowCommandDataSet = "16W9E8GST";
struct TEvent_CreateRowCommandDataSet {
  TDataSet* DataSet = nullptr;     // the list
  TDataSet* NewDataSet = nullptr;  // the answer
  std::string TableName;
  std::string KeyFieldName;  // the list's field that holds the record's key; empty: the same table
  TRowCommand Command = ROW_VIEW;
  // A handler may give its own synchronizer, or clear CreateSynchronizer to
  // have none.
  TScrollingSynchronizer* Synchronizer = nullptr;
  bool CreateSynchronizer = true;
};
// The command's dataset was made (on the list; data: TEvent_RowCommand;
// default: the application's kEvAppRowCommandDataSetMade, no default).
// Handlers must leave both datasets in place.
inline constexpr std::string_view kEvRowCommandDataSetMade = "I4ZRV03PO";
inline constexpr std::string_view kEvAppRowCommandDataSetMade = "JL26W518S";
// The command's dataset is to be prepared (on that dataset; data:
// TEvent_RowCommand; default: the application's kEvPrepareRowCommand).
inline constexpr std::string_view kEvPrepareRowCommandDataSet = "KWX3ZYI0C";
// The question asked before a record is deleted (on the dataset; data:
// TEvent_DataSet_GetDeletionQuestionText; default: DefaultDeletionQuestion).
inline constexpr std::string_view kEvGetDeletionQuestionText = "AZQEACVIZ";
struct TEvent_DataSet_GetDeletionQuestionText {
  TDataSet* DataSet = nullptr;
  std::string Text;
};
// The caption of a recordset (application; data: TEvent_GetRecordsetCaption;
// default: the title of the dataset's table description).
inline constexpr std::string_view kEvGetRecordsetCaption = "1TUWBVZG8";
struct TEvent_GetRecordsetCaption {
  TDataSet* DataSet = nullptr;
  std::string Caption;
};

// Set (true) on a link list whose edit or view command went to the record
// its key field refers to.
inline constexpr char kOneKeyForChangeAttr[] = "C8ITJS7D8";

inline constexpr char _SDeleteRecordQuestion[] = "Вы действительно хотите удалить эту запись?";
inline constexpr char _SDeleteWithReferences[] = "Запись будет удалена со всеми ссылками.";
inline constexpr char _SInvalidFixedPreset[] =
    "Ввод записи невозможен, поскольку поле \"%s\" запрещено для изменения и содержит "
    "недопустимое значение.\r\nКонтрольное сообщение при проверке этого поля: \"%s\".";

// "дублирование", "добавление", "редактирование", "удаление", "просмотр";
// empty for any other value.
std::string GetRowCommandCaption(TRowCommand Command);
// kEvGetRecordsetCaption for the dataset extracted from Obj (ECantExtract
// when there is none).
std::string GetRecordsetCaption(TObject* Obj);
// The recordset caption and the command caption joined by ": ", an empty
// part left out.
std::string GetCommonFormCaption(TDataSet* DataSet, TRowCommand Command);

// The dataset on which Command works, prepared; nil when no dataset was
// made. The caller frees it unless it is DataSet itself. Raises
// EAccessDenied when the user may not run the command (ROW_MODIFY passes
// when viewing is allowed), EAbort when a view-only dataset is to get or
// lose a record. Without KeepTable, editing or viewing a row of a link list
// works on the record its key field refers to.
TDataSet* PrepareRowCommand(TDataSet* DataSet, TRowCommand Command, bool KeepTable);
// The default preparation of a command's dataset (kEvPrepareRowCommand):
// opened, then a copy of its record for ROW_DOUBLE, a new record for
// ROW_INSERT.
void DefaultPrepareRowCommand(TEvent_RowCommand& Data);

// Each fixed or constrained preset of a new record is checked by the
// dataset's validators; a rejection is shown as an error box naming the
// field and the validator's message, and the other presets are still
// checked. Other errors pass on.
void ValidatePresets(TDataSet* DataSet);

// The collected presets of those kinds (unmerged), by field name; empty
// when there are none.
std::map<std::string, Variant> GetPresetFields(TDataSet* DataSet, TFieldPresetKindSet Kinds);
// A link list: its requests fix all input fields of its table but one
// (KeyFieldName), which refers to another table, and fix no unique field.
// PresetMap: the constrained presets. False clears both.
bool IsOneKeyForChange(TDataSet* DataSet, std::string& KeyFieldName,
                       std::map<std::string, Variant>& PresetMap);

// kEvGetDeletionQuestionText on the dataset.
std::string GetDeletionQuestionText(TDataSet* DataSet);
