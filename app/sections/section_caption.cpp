/*
 * Sets a fixed caption on each form a section creates, from the section's form-created event until
 * the section is freed.
 */
#include "app/sections/section_caption.h"

#include "core/bus/bus.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/sections/section.h"

TSectionFormCaptionOverride::TSectionFormCaptionOverride(TSection* Section,
                                                         const std::string& Caption)
    : caption_(Caption) {
  InstallEventHandler(Section, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Section, kEvSectionFormCreated,
                      TComEventHandler::Bind<&TSectionFormCaptionOverride::hnd_FormCreated>(this));
}

void TSectionFormCaptionOverride::hnd_FormCreated(TComEvent& Event) {
  PassEvent(Event);
  // Comes after PassEvent, so a caption set by another handler is overwritten.
  static_cast<TCustomForm*>(Event.Data)->SetCaption(caption_);
}
