/*
 * Answers a dataset's request for presets by reading the filter boxes above the grid's columns.
 * Each usable text is converted to its field's type and added to the event's list under the
 * field's name. The object hangs on the dataset's events alone: one asks for presets, the other
 * ends its life.
 */
#include "uiframework/forms/browser/incr_search_presets.h"

#include "core/bus/bus.h"
#include "core/text/strings.h"
#include "descriptions/qualified_name.h"
#include "platform/classes/memory_dataset.h"
#include "platform/rtl/exception.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/request_presets.h"

namespace {

// The text as a value of the field's type; Null when it does not convert.
Variant ConvertByFieldType(TField* Field, const std::string& Text) {
  // A throwaway dataset with one field of the same type and size does the conversion, so the
  // grid's own record stays untouched.
  TInMemoryDataSet scratch;
  scratch.FieldDefs()->Add(Field->FieldName(), Field->DataType(), Field->Size());
  scratch.Open();
  scratch.Insert();
  TField* typed = scratch.Fields()->Fields(0);
  try {
    typed->SetAsString(Text);
  } catch (const Exception&) {
    return Variant::MakeNull();
  }
  // Text that is accepted but leaves the field empty also counts as no value.
  return typed->IsNull() ? Variant::MakeNull() : typed->Value();
}

}  // namespace

TIncrementSearchPresets::TIncrementSearchPresets(TMDBGrid* Grid)
    : FGrid(Grid), FDataSet(Grid->DataSource()->DataSet()) {
  Contract(FDataSet != nullptr, "У сетки нет набора данных.");
  InstallEventHandler(FDataSet, kEvCollectPresets,
                      TComEventHandler::Bind<&TIncrementSearchPresets::hnd_CollectPresets>(this));
  // The object closes itself before the dataset goes, so FDataSet does not outlive what it points
  // to.
  InstallEventHandler(FDataSet, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void TIncrementSearchPresets::hnd_CollectPresets(TComEvent& event) {
  auto* data = static_cast<TEvent_CollectPresets*>(event.Data);
  TGridFilter* filter = GetGridFilterHandler(FGrid);
  // Without a filter row or a list to fill there is nothing to answer.
  if (filter == nullptr || data->Presets == nullptr) return;
  TDBGridColumns* columns = FGrid->Columns();
  for (int i = 0; i < columns->Count(); ++i) {
    TField* field = columns->Items(i)->Field();
    if (field == nullptr) continue;
    const std::string& name = field->FieldName();
    // A joined table's field belongs to another record.
    if (!StringToQualifiedName(name).Alias.empty()) continue;
    TEdit* box = filter->FilterControl(name);
    if (box == nullptr) continue;
    std::string text = TrimSp(box->Text());
    // Blanks alone count as no input, and a field for which no preset is needed is skipped before
    // the conversion.
    if (text.empty() || !IsPresetNeeded(FDataSet, name)) continue;
    Variant value = ConvertByFieldType(field, text);
    if (!value.IsNull()) data->Presets->push_back({name, value});
  }
}
