/*
 * Answers three kinds of application event by the table of the event's dataset: whether a field
 * takes a default date, whether a row command is refused, and which presets a new record gets.
 * Each handler speaks up only where a rule matches and otherwise leaves the event's data as it
 * came. Apart from the attribute tables in Refused, table names are compared exactly.
 */
#include "app/workspace/workspace_rules.h"

#include "core/bus/bus.h"
#include "guestdomain/common/program_settings.h"
#include "guestdomain/wiring/guestcore_app_handlers.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/sections/request_sections.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/date_preset.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/row_command.h"
#include "uiframework/shell/row_command_checkers.h"

namespace {

bool Adds(uint8_t Command) { return Command == ROW_DOUBLE || Command == ROW_INSERT; }

std::string TableOf(TDataSet* DataSet) {
  std::string table;
  return DataSet != nullptr && TryGetTableName(DataSet, table) ? table : std::string();
}

// The dataset was opened by an object choice on the project configuration
// dialog.
bool OpenedByConfigChoice(TDataSet* DataSet) {
  // Follows a chain from the dataset to its origin context, to the object choice that began it, to
  // the form holding that choice, and finally to the form's context. A link that is missing or of
  // another type ends the walk with false.
  TContext* origin = nullptr;
  if (!TryGetContext(DataSet, kChoiceOriginContext, origin)) return false;
  auto* begetter = As<TBegetterContext>(origin);
  auto* choice = begetter != nullptr ? As<TDBObjectChoice>(begetter->Begetter()) : nullptr;
  if (choice == nullptr) return false;
  TCustomForm* form = GetParentForm(choice);
  return form != nullptr && IsContextExists(form, kProjectConfigContext);
}

// The rules are tested in turn and the first that applies decides. False means only that no rule
// here objects, not that the command is granted.
bool Refused(TDataSet* DataSet, uint8_t Command) {
  const std::string table = TableOf(DataSet);
  if (table == "REG_FILE" && Adds(Command) && !IsSectionDataSet(DataSet)) return true;
  // Stricter than the scans' rule above: outside a section every command except viewing is
  // refused, not just adding.
  if ((AnsiSameText(table, "ATTR_RF") || AnsiSameText(table, "ATTR_IG")) && Command != ROW_VIEW &&
      !IsSectionDataSet(DataSet))
    return true;
  if ((table == "REGISTRY" || table == "REG_RF") && Adds(Command) &&
      IsContextExists(Application(), kDocumentCardContext))
    return true;
  if (table == "COMPANY" && Adds(Command)) {
    TDataSet* scrolling = nullptr;
    // The choice may have opened this dataset itself or the scrolling dataset it is tied to, so
    // both are tried; either one lets the organisation be added.
    const bool fromConfig =
        OpenedByConfigChoice(DataSet) ||
        (TryGetScrollingDataSet(DataSet, scrolling) && OpenedByConfigChoice(scrolling));
    return !fromConfig;
  }
  return false;
}

void AddPreset(TFieldPresets& Presets, const char* Field, const Variant& Value,
               TFieldPresetKind Kind) {
  TFieldPreset preset;
  preset.FieldName = Field;
  preset.Value = Value;
  preset.Kind = Kind;
  Presets.push_back(preset);
}

// The configuration's integer value of Name; false when it has none.
bool TryGetConfigInteger(const char* Name, Variant& Value) {
  // Value is written only on success. The presets handler reuses one variable for two settings, so
  // it must test the result: if the first setting gives 7 and the second has none, the variable
  // still holds 7.
  int32_t value = 0;
  if (!TryGetDefaults(Name, &value)) return false;
  Value = value;
  return true;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>> NoDefaultDateFields = {
    {"REGISTRY", "ДатаВъезда"}, {"REGISTRY", "СрокПребыв"}, {"REGISTRY", "ДатаУбытПл"},
    {"PREDREG", "ДатаРожден"},  {"PREDREG", "Срок ДУЛ"},    {"REG_RF", "ДатаВыбыт"},
};

void workspace::hnd_NeedPresetDefaultDate(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_FieldPresets_NeedPresetDefaultDate*>(Event.Data);
  const std::string table = TableOf(data->DataSet);
  for (const auto& [fieldTable, field] : NoDefaultDateFields) {
    if (fieldTable == table && field == data->FieldName) {
      // Need is only ever switched off here. A field outside the list leaves both Need and Handled
      // alone, so the same field name under another table is not affected.
      data->Need = false;
      Event.Handled = true;
      return;
    }
  }
}

void hnd_CheckSchemaRowCommand(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_CheckSchemaRowCommand*>(Event.Data);
  // Without a refusal the handler returns before touching Result or Handled, which leaves the
  // decision open.
  if (!Refused(data->DataSet, data->RowCommand)) return;
  data->Result = false;
  Event.Handled = true;
}

// Appends to the event's preset list without clearing it or marking the event handled; a table
// with no branch here adds nothing.
void workspace::hnd_CollectAppPresets(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_CollectPresets*>(Event.Data);
  TFieldPresets& presets = *data->Presets;
  const std::string table = TableOf(data->DataSet);
  Variant value;
  if (table == "REGISTRY") {
    AddPreset(presets, "СвязьИГ", 1, fpkDefault);
    if (TryGetConfigInteger("Приним.стор", value))
      AddPreset(presets, "КодПрСтор", value, fpkDefault);
    if (TryGetConfigInteger("Организация", value))
      AddPreset(presets, "КодОрганиз", value, fpkDefault);
  } else if (table == "COMPANY") {
    // The company name comes from the settings of the dataset's own connection, so it follows the
    // database the record is added to.
    AddPreset(presets, "НазвОрганз",
              GetProgramSettings(ConnectionOfDataSet(data->DataSet)).CompanyName, fpkFixed);
  } else if (table == "PREDREG") {
    AddPreset(presets, "КодРежВвод", 1, fpkFixed);
  } else if (table == "REG_RF") {
    AddPreset(presets, "СвязьРФ", 1, fpkFixed);
    if (TryGetConfigInteger("Организация", value))
      AddPreset(presets, "КодОрганиз", value, fpkDefault);
  } else if (table == "ADDR_REG") {
    AddPreset(presets, "КодАктуал", 1, fpkDefault);
  }
}
