#include "app/cards/kalo_document.h"

#include "app/cards/predreg_rules.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/input/record_control.h"

namespace {

bool IsType(const Variant& Value, int32_t Type) {
  return !Value.IsClear() && !Value.IsNull() && !Value.ToString().empty() &&
         Value.ToInt64() == Type;
}

}  // namespace

TFHKaloDocument::TFHKaloDocument(tCommonViewEditForm* Form) : TCommonViewEditFormHandler(Form) {
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), "КодВидДок", kAllChangeTypes,
      TValueChangedEvent::Bind<&TFHKaloDocument::TypeChanged>(this));
}

void TFHKaloDocument::TypeChanged(TField* Field, const Variant& Previous, TChangeType Change) {
  TDataSet* data = GetDataSet();
  if (Change == ct_RecordChange &&
      (data->State() != dsInsert || GetRecordController()->Doubling() || Field->IsNull())) {
    return;
  }
  TField* state = data->FieldByName("КодГос-ва");
  if (IsType(Field->AsVariant(), kRussianPassportType)) {
    state->SetAsInteger(kRussianCitizenship);
  } else if (Change == ct_ValueChange && IsType(Previous, kRussianPassportType) &&
             IsType(state->AsVariant(), kRussianCitizenship)) {
    state->Clear();
  }
}
