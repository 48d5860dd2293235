#include "app/cards/document_issued_by_filter.h"

#include <utility>

#include "app/cards/frame_choice.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/requests/request_list.h"

TFHDocumentIssuedByFilter::TFHDocumentIssuedByFilter(tCommonViewEditForm* Form,
                                                     const std::string& CodeField,
                                                     std::string AuthorityField)
    : TCommonViewEditFormHandler(Form), authorityField_(std::move(AuthorityField)) {
  // An open dataset is taken up at once, which is the evaluation at creation.
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), CodeField, ChangeTypeBit(ct_RecordChange),
      TValueChangedEvent::Bind<&TFHDocumentIssuedByFilter::CodeChanged>(this));
}

void TFHDocumentIssuedByFilter::CodeChanged(TField* Field, const Variant&, TChangeType) {
  TDBObjectChoice* choice = FieldChoice(Form, authorityField_);
  if (choice == nullptr) return;
  const std::string code = Field->IsNull() ? std::string() : Field->AsString();
  choice->RequestList()->SetRequestByName(
      kIssuedByCodeRequest,
      code.empty()
          ? nullptr
          : CreateRequest(GetConnection(), "S_FMS", GetSelectStr("КодПодрФМС", slEqual, code)));
}
