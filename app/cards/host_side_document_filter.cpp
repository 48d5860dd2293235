#include "app/cards/host_side_document_filter.h"

#include "app/cards/document_filter_plugin.h"
#include "app/workspace/workspace_slots.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_params.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/choice/choice_form.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/row_command_forms.h"

namespace {

// The handler of HOSTSIDE cards that the wiring attaches.
void AttachToCard(TComEvent& Event) {
  auto* form = As<tCommonViewEditForm>(static_cast<TEvent_RowCommandForm*>(Event.Data)->Form);
  if (form != nullptr) new TFHHostSideDocumentFilter(form, "КодДокум");
}

const bool kRegistered = (RegisterEventSlot("TFHHostSideDocumentFilter", &AttachToCard), true);

}  // namespace

TFHHostSideDocumentFilter::TFHHostSideDocumentFilter(tCommonViewEditForm* Form,
                                                     std::string DocumentField)
    : TCommonViewEditFormHandler(Form), documentField_(std::move(DocumentField)) {
  TDBEditFrame* frame = FindEditFrameByFieldName(Form, documentField_, GetDataSet());
  auto* choice = As<TDBObjectChoice>(frame->GetControl());
  Contract(choice != nullptr, "Документ принимающей стороны выбирается без выбора объекта");
  InstallEventHandler(choice, kEvPrepareChoiceBrowser,
                      TComEventHandler::Bind<&TFHHostSideDocumentFilter::hnd_PrepareChoice>(this));
}

void TFHHostSideDocumentFilter::hnd_PrepareChoice(TComEvent& Event) {
  PassEvent(Event);
  auto* data = static_cast<TEvent_DBObjectChoice_PrepareChoiceBrowser*>(Event.Data);
  OfferDocumentsByRequest(data->Browser, GetDataSet(), kHostSideDocumentsRequest,
                          {{"КодПрСтор", "КодПрСтор"}, {"КодДокум", documentField_}});
}
