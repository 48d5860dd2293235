// A fixed caption for the forms a section creates: a section shared by
// several cards names its form after what this card lists.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TSection;

class TSectionFormCaptionOverride : public TSBaseClass {
  KALO_CLASS(TSectionFormCaptionOverride, TSBaseClass)
 public:
  // Each form of Section gets Caption after the other handlers of its
  // creation ran; freed with Section.
  TSectionFormCaptionOverride(TSection* Section, const std::string& Caption);

 private:
  void hnd_FormCreated(TComEvent& Event);

  std::string caption_;
};
