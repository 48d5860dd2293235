// The handlers the program attaches to the cards of documents, foreign
// guests and citizens of Russia, on top of the guest domain's own.
#include "app/cards/kalo_document.h"
#include "app/cards/person_correction.h"
#include "app/cards/person_link_sections.h"
#include "app/sections/link_section.h"
#include "app/workspace/workspace_slots.h"
#include "uiframework/forms/row_command_forms.h"

namespace {

template <void (*Attach)(tCommonViewEditForm*)>
void AttachToCard(TComEvent& Event) {
  auto* form = As<tCommonViewEditForm>(static_cast<TEvent_RowCommandForm*>(Event.Data)->Form);
  if (form != nullptr) Attach(form);
}

void AttachDocument(tCommonViewEditForm* Form) {
  new TFHKaloDocument(Form);
  new TFHLinkSection(Form, "DOCUMENT_REGISTRY_HOSTSIDE");
  new TFHDesignedLinkSection_Person(Form);
  new TFHDesignedLinkSection_PersRF(Form);
}

void AttachPerson(tCommonViewEditForm* Form) {
  new TFHDesignedLinkSection_PersonDocument(Form);
  new TFHButtonPersonCorrection(Form);
}

void AttachPersonRF(tCommonViewEditForm* Form) { new TFHDesignedLinkSection_PersRFDocument(Form); }

const bool kRegistered =
    (RegisterEventSlot("CardHandlers_DOCUMENT", &AttachToCard<&AttachDocument>),
     RegisterEventSlot("CardHandlers_PERSON", &AttachToCard<&AttachPerson>),
     RegisterEventSlot("CardHandlers_PERS_RF", &AttachToCard<&AttachPersonRF>), true);

}  // namespace
