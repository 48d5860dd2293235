// The scans of a registration, in a section of its card: each dataset of
// the section carries the registration's locks at the time it is made, so
// that the file section's access checkers (app/records/lock_checkers.h)
// refuse adding scans to a registration that is sent or blocked.
#pragma once

#include "uiframework/forms/cards/card_handler.h"

class TDataSet;
class TSection;

class TFHPrepareRegistryFileSectionDataSet : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHPrepareRegistryFileSectionDataSet, TCommonViewEditFormHandler)
 public:
  // Form is a card of "REGISTRY"; Section its section of "REG_FILE".
  // Freed with Form.
  TFHPrepareRegistryFileSectionDataSet(tCommonViewEditForm* Form, TSection* Section);

  // Marks DataSet with the locks of the card's current registration.
  void MarkDataSet(TDataSet* DataSet);
};
