#include "app/cards/registry_document_choice.h"

#include "app/cards/document_filter_plugin.h"
#include "app/cards/registry_residence_document.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/common/guest_lookups.h"
#include "guestdomain/forms/document_card.h"
#include "guestdomain/forms/form_context.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_params.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/choice/choice_form.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"

TFHRegistryIdentityDocumentChoice::TFHRegistryIdentityDocumentChoice(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  auto* frame = As<TDBEditFrame>(FindComponentByName(Form, "DBEditFrame_DocumentForeign", true));
  auto* choice = frame != nullptr && frame->Controller() != nullptr
                     ? As<TDBObjectChoice>(frame->Controller()->Control())
                     : nullptr;
  Contract(choice != nullptr, "Документ, удостоверяющий личность, выбирается без выбора объекта");
  InstallEventHandler(
      choice, kEvPrepareChoiceBrowser,
      TComEventHandler::Bind<&TFHRegistryIdentityDocumentChoice::hnd_PrepareChoice>(this));
}

void TFHRegistryIdentityDocumentChoice::hnd_PrepareChoice(TComEvent& Event) {
  PassEvent(Event);
  auto* data = static_cast<TEvent_DBObjectChoice_PrepareChoiceBrowser*>(Event.Data);
  TDataSet* card = GetDataSet();
  OfferDocumentsByRequest(data->Browser, card, kPersonDocumentsRequest,
                          {{"КодЛица", "КодЛица"}, {"КодДокум", "ДокумИГ"}});
  TField* person = card->FieldByName("КодЛица");
  const bool stateless =
      !person->IsNull() &&
      GetStateByPersonCode(GetConnection(), person->AsInteger()) == kStatelessState;
  CreateApplicationFormContext(
      data->Form, stateless ? kStatelessIdentityDocumentContext : kForeignIdentityDocumentContext);
}
