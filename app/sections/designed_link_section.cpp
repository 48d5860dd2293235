#include "app/sections/designed_link_section.h"

#include "app/sections/section_caption.h"
#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/component_utils.h"
#include "uiframework/forms/sections/section.h"

TFHDesignedLinkSection::TFHDesignedLinkSection(tCommonViewEditForm* Form,
                                               const std::string& SectionName,
                                               const std::string& Caption)
    : TCommonViewEditFormHandler(Form),
      section_(As<TSection>(FindComponentByName(Form, SectionName, true))) {
  Contract(section_ != nullptr, "The card has the designed link section");
  // Newer handlers run first: the handler below passes the event on, which
  // sets the caption, before it prepares the form.
  new TSectionFormCaptionOverride(section_, Caption);
  InstallEventHandler(section_, kEvSectionFormCreated,
                      TComEventHandler::Bind<&TFHDesignedLinkSection::hnd_FormCreated>(this));
}

void TFHDesignedLinkSection::hnd_FormCreated(TComEvent& Event) {
  PassEvent(Event);
  PrepareSectionForm(static_cast<TCustomForm*>(Event.Data));
}
