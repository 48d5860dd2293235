// A designed section of a person or document card that lists the
// registrations (or representatives) referring to the card's record: the
// section keeps the caption given here, and each card's descendant prepares
// the section's form once the section has created it (typically by
// re-targeting the row commands of the form's browsers, row_command_retarget.h).
#pragma once

#include <string>

#include "uiframework/forms/cards/card_handler.h"

class TCustomForm;
class TSection;

class TFHDesignedLinkSection : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHDesignedLinkSection, TCommonViewEditFormHandler)
 public:
  // SectionName names a TSection component of Form (searched among all its
  // components); a missing one fails by contract. The section's form gets
  // Caption whenever it is created. Freed with Form.
  TFHDesignedLinkSection(tCommonViewEditForm* Form, const std::string& SectionName,
                         const std::string& Caption);

 protected:
  // Called with each form the section creates, after the other handlers of
  // the section's form-created event ran and the caption was set. An
  // exception frees that form and reaches whoever opened the section.
  virtual void PrepareSectionForm(TCustomForm* SectionForm) = 0;

  TSection* Section() const { return section_; }

 private:
  void hnd_FormCreated(TComEvent& Event);

  TSection* section_;
};
