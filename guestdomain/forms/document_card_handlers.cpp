#include "guestdomain/forms/document_card_handlers.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "guestdomain/common/guest_lookups.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/forms/layouts/form_resizer.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr char kSerialRequiredReason[] = "1YPVOQW3K";

}  // namespace

TFHDocumentSerialRequired::TFHDocumentSerialRequired(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), "КодВидДок", kAllChangeTypes,
      TValueChangedEvent::Bind<&TFHDocumentSerialRequired::OnDocTypeCodeChange>(this));
  ProcessRequired(GetDataSet()->FieldByName("КодВидДок"));
}

void TFHDocumentSerialRequired::ProcessRequired(TField* DocTypeField) {
  const bool required = !DocTypeField->IsNull() &&
                        IsDocumentTypeInGroup(GetServiceDbConnection(DocTypeField->DataSet()),
                                              static_cast<uint8_t>(DocTypeField->AsInteger()),
                                              kSerialRequiredDocumentGroup);
  SetFieldRequiredByAlg(GetDataSet()->FieldByName("Серия"), required, kSerialRequiredReason);
}

void TFHDocumentSerialRequired::OnDocTypeCodeChange(TField* Field, const Variant&, TChangeType) {
  ProcessRequired(Field);
}

TFHResizerByContent::TFHResizerByContent(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  InstallEventHandler(GetDataSet(), kEvAfterScroll,
                      TComEventHandler::Bind<&TFHResizerByContent::hnd_AfterScroll>(this));
}

void TFHResizerByContent::ResizeFormByContent(bool KeepBottom) {
  if (Form->ModalResult() != mrNone) return;
  const int32_t top = Form->Top(), height = Form->Height();
  GetFormResizer(Form)->SetSizeAndPos();
  if (KeepBottom) Form->SetTop(std::max(0, top + height - Form->Height()));
}

void TFHResizerByContent::hnd_AfterScroll(TComEvent& event) {
  PassEvent(event);
  ResizeFormByContent(true);
}
