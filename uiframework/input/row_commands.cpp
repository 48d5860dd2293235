/*
 * Carries a row command from the access check to a dataset that is ready for it. PrepareRowCommand
 * checks the rights, lets CreateCommandDataSet obtain and link a dataset, then sends that dataset
 * a preparation event. Creation and preparation events go to a dataset's handlers first, then
 * through a Forward function to the application's, and a Default function does the work when
 * nobody takes it over. Until the dataset is returned, a failure frees it, unless it is the
 * caller's own list.
 */
#include "uiframework/input/row_commands.h"

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "descriptions/schema/schema_intf.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/os/codepage.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/scrolling_sync.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/field_validator.h"
#include "uiframework/input/record_doubling.h"
#include "uiframework/input/tarq_utils.h"
#include "uiframework/shell/row_command_access.h"

namespace {

void DefaultCreateDataSet(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CreateRowCommandDataSet*>(event.Data);
  data->NewDataSet = CreateDataSet(GetIDataSetWithConnection(data->DataSet)->GetDBConnection(),
                                   data->TableName, nullptr, false);
}

void ForwardCreateDataSet(void*, TComEvent& event) {
  SendEventEx(GetAppEventList(), kEvCreateAppRowCommandDataSet, event.Data,
              ProcToEventHandler(&DefaultCreateDataSet));
}

void ForwardDataSetMade(void*, TComEvent& event) {
  SendEvent(GetAppEventList(), kEvAppRowCommandDataSetMade, event.Data);
}

void DefaultPrepare(void*, TComEvent& event) {
  DefaultPrepareRowCommand(*static_cast<TEvent_RowCommand*>(event.Data));
}

void ForwardPrepare(void*, TComEvent& event) {
  SendEventEx(GetAppEventList(), kEvPrepareRowCommand, event.Data,
              ProcToEventHandler(&DefaultPrepare));
}

void DefaultDeletionQuestion(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_DataSet_GetDeletionQuestionText*>(event.Data);
  ComPtr<ITableSpec> spec;
  auto* table = TryGetDataSetTableSpec(data->DataSet, spec) ? dynamic_cast<TSubSchema*>(spec.get())
                                                            : nullptr;
  // The plain question stands unless the description is a TSubSchema whose flags include
  // kSubCascadeTarget; then the text about references is put in front of it.
  data->Text = _SDeleteRecordQuestion;
  if (table != nullptr && (table->GetSubFlag() & kSubCascadeTarget) != 0)
    data->Text = std::string(_SDeleteWithReferences) + " " + data->Text;
}

void DefaultRecordsetCaption(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetRecordsetCaption*>(event.Data);
  ComPtr<ITableSpec> spec;
  // Without a table description the caption stays empty, which GetCommonFormCaption allows for.
  if (TryGetDataSetTableSpec(data->DataSet, spec)) data->Caption = spec->GetTitle(false);
}

void RaiseUnlessAllowed(TDataSet* DataSet, TRowCommand Command) {
  std::string message;
  // Editing falls back to viewing: a card opened for a change the user may
  // not make shows the record read-only.
  const bool allowed = Command == ROW_MODIFY
                           ? CheckRowCommandAccess(DataSet, ROW_MODIFY, message, true) ||
                                 CheckRowCommandAccess(DataSet, ROW_VIEW, message, true)
                           : CheckRowCommandAccess(DataSet, Command, message, false);
  if (!allowed) RaiseAccessDenied(message);
}

// The command's dataset, linked to the list; nil when nobody made one.
TDataSet* CreateCommandDataSet(TDataSet* DataSet, TRowCommand Command, bool KeepTable) {
  TEvent_CreateRowCommandDataSet data;
  data.DataSet = DataSet;
  data.Command = Command;
  std::string key;
  std::map<std::string, Variant> presets;
  // For a list that only links, say, persons to room 7, changing or viewing a row works on the
  // person's record, in the table the key refers to. Inserting, doubling and deleting concern the
  // link itself and stay on the list's table, as does any command with KeepTable.
  if ((Command == ROW_MODIFY || Command == ROW_VIEW) && !KeepTable &&
      IsOneKeyForChange(DataSet, key, presets)) {
    DataSet->set_Attr(kOneKeyForChangeAttr, Variant(true));
    data.KeyFieldName = key;
    ComPtr<ITableSpec> table;
    ComPtr<IFieldSpec> field;
    // The results need no check: IsOneKeyForChange returned true only after finding this table,
    // this field in it and the field's master table.
    TryGetDataSetTableSpec(DataSet, table);
    table->TryGetFieldSpecByName(key, field);
    data.TableName = field->GetMasterTableSpec()->GetName();
  } else {
    data.TableName = GetTableName(DataSet);
  }
  SendEventEx(DataSet, kEvCreateRowCommandDataSet, &data, ProcToEventHandler(&ForwardCreateDataSet));
  TDataSet* created = data.NewDataSet;
  if (created == nullptr) return nullptr;
  try {
    TScrollingSynchronizer* sync = data.Synchronizer;
    // A default synchronizer is made only when no handler supplied one, CreateSynchronizer is
    // still set and there really are two datasets to keep together.
    if (sync == nullptr && data.CreateSynchronizer && created != DataSet)
      sync = new TDefaultScrollingSynchronizer(DataSet, created, data.KeyFieldName, data.TableName, "");
    TEvent_RowCommand made{DataSet, created, Command};
    SendEventEx(DataSet, kEvRowCommandDataSetMade, &made, ProcToEventHandler(&ForwardDataSetMade));
    // Handlers may work on the two datasets but not swap them, since the code below links and, on
    // failure, frees the one held in created.
    Contract(made.DataSet == DataSet && made.NewDataSet == created,
             "Обработчик подменил набор записей строковой команды");
    if (created != DataSet) {
      CreateBegetter(DataSet, created, BegetterRelation_Other);
      TDataSetRecordController* list = GetRecordController(DataSet);
      TDataSetRecordController* card = GetRecordController(created);
      list->set_Editing(card);
      card->set_Scrolling(list);
      // A closed list has no current row to bring the new dataset to, so the first synchronization
      // is left out.
      if (sync != nullptr && DataSet->Active()) sync->DirectSynchronization();
    }
  } catch (...) {
    if (created != DataSet) created->Free();
    throw;
  }
  return created;
}

}  // namespace

std::string GetRowCommandCaption(TRowCommand Command) {
  switch (Command) {
    case ROW_DOUBLE: return "дублирование";
    case ROW_INSERT: return "добавление";
    case ROW_MODIFY: return "редактирование";
    case ROW_DELETE: return "удаление";
    case ROW_VIEW: return "просмотр";
  }
  return {};
}

std::string GetRecordsetCaption(TObject* Obj) {
  TEvent_GetRecordsetCaption data{ExtractDataSet(Obj), {}};
  SendEventEx(GetAppEventList(), kEvGetRecordsetCaption, &data,
              ProcToEventHandler(&DefaultRecordsetCaption));
  return data.Caption;
}

std::string GetCommonFormCaption(TDataSet* DataSet, TRowCommand Command) {
  std::string caption = GetRecordsetCaption(DataSet);
  const std::string command = GetRowCommandCaption(Command);
  // The separator appears only between two non-empty halves: the title "Номера" with ROW_MODIFY
  // gives "Номера: редактирование", an empty title just "редактирование".
  if (!caption.empty() && !command.empty()) caption += ": ";
  return caption + command;
}

TDataSet* PrepareRowCommand(TDataSet* DataSet, TRowCommand Command, bool KeepTable) {
  // Rights come first, so a refusal leaves no dataset to clean up.
  RaiseUnlessAllowed(DataSet, Command);
  TDataSet* created = CreateCommandDataSet(DataSet, Command, KeepTable);
  if (created == nullptr) return nullptr;
  try {
    TEvent_RowCommand data{DataSet, created, Command};
    SendEventEx(created, kEvPrepareRowCommandDataSet, &data, ProcToEventHandler(&ForwardPrepare));
  } catch (...) {
    if (created != DataSet) created->Free();
    throw;
  }
  return created;
}

void DefaultPrepareRowCommand(TEvent_RowCommand& Data) {
  TDataSet* target = Data.NewDataSet != nullptr ? Data.NewDataSet : Data.DataSet;
  Contract(target != nullptr, "Нет набора записей строковой команды");
  const TRowCommand command = Data.Command;
  // ROW_MODIFY is not among these commands: a view-only dataset may still be opened for it, in
  // keeping with the fallback to viewing in RaiseUnlessAllowed.
  if ((command == ROW_DOUBLE || command == ROW_INSERT || command == ROW_DELETE) &&
      GetRecordController(target)->ViewOnly())
    throw EAbort("");
  target->Open();
  // Source and target are the same here, so the copy is made from the row target stands on after
  // Open. For changing, viewing and deleting, the dataset is only opened; the edit or deletion
  // itself is not started here.
  if (command == ROW_DOUBLE) PrepareDoubleRecord(target, target);
  if (command == ROW_INSERT) target->Insert();
}

void ValidatePresets(TDataSet* DataSet) {
  TDataSetRecordController* controller = GetRecordController(DataSet);
  for (const TFieldPreset& preset : controller->GetPresets(true)) {
    // Only fixed and constrained values are checked. Each failed validation is shown in its own
    // message and the loop goes on; exceptions of other types leave the function.
    if (preset.Kind != fpkFixed && preset.Kind != fpkConstrained) continue;
    TField* field = DataSet->FindField(preset.FieldName);
    if (field == nullptr) continue;
    try {
      controller->ValidateField(field, false, nullptr);
    } catch (const EAbortValidation& e) {
      MessageBox(os::AnsiToOem(Format(_SInvalidFixedPreset, field->DisplayName().c_str(),
                                      e.Message().c_str())),
                 kMbKindError | kMbOk);
    }
  }
}

std::map<std::string, Variant> GetPresetFields(TDataSet* DataSet, TFieldPresetKindSet Kinds) {
  std::map<std::string, Variant> result;
  // Kinds is a set of bits, one for each preset kind. When two presets name the same field,
  // emplace keeps the value of the first.
  for (const TFieldPreset& preset : GetRecordController(DataSet)->GetAllPresets())
    if ((Kinds & PresetKindBit(preset.Kind)) != 0) result.emplace(preset.FieldName, preset.Value);
  return result;
}

// Tells whether the constrained presets and a single referring key cover every input field of the
// table. With Room fixed and Person the only other input field, referring to a master table, the
// result is true and KeyFieldName is Person. A further input field Note makes it false.
bool IsOneKeyForChange(TDataSet* DataSet, std::string& KeyFieldName,
                       std::map<std::string, Variant>& PresetMap) {
  KeyFieldName.clear();
  PresetMap = GetPresetFields(DataSet, PresetKindBit(fpkConstrained));
  ComPtr<ITableSpec> table;
  bool refers = false;
  bool linkList = !PresetMap.empty() && TryGetDataSetTableSpec(DataSet, table);
  for (int i = 0; linkList && i < table->GetFieldSpecCount(); ++i) {
    ComPtr<IFieldSpec> field = table->GetFieldSpec(i);
    const bool fixed = PresetMap.contains(field->GetFieldName());
    if (!fixed && field->GetCanInput()) {
      // On the second free input field KeyFieldName is already filled, so linkList turns false and
      // the loop ends. Fields that are neither fixed nor open to input are passed over.
      linkList = KeyFieldName.empty();
      KeyFieldName = field->GetFieldName();
      refers = field->GetMasterTableSpec() != nullptr;
    } else if (fixed && field->GetIndexType() == IndexType_Unique) {
      // A unique index on a fixed field allows one row at most for that value, so the dataset is
      // no list of links.
      linkList = false;
    }
  }
  if (linkList && refers && !KeyFieldName.empty()) return true;
  // Both outputs are emptied on failure, so a caller does not see a half-found key or presets that
  // do not apply.
  KeyFieldName.clear();
  PresetMap.clear();
  return false;
}

std::string GetDeletionQuestionText(TDataSet* DataSet) {
  // Unlike the creation and preparation events, this one falls back straight to its default,
  // without a step through the application's handlers.
  TEvent_DataSet_GetDeletionQuestionText data{DataSet, {}};
  SendEventEx(DataSet, kEvGetDeletionQuestionText, &data,
              ProcToEventHandler(&DefaultDeletionQuestion));
  return data.Text;
}
