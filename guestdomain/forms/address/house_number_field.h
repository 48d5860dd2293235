// The house number of an address card as one text field: a virtual field
// shows the number and letter fields of the address together ("12а") and
// splits what the user types back into them.
#pragma once

#include <string>

#include "uiframework/datasets/virtual_fields.h"

class TVFHHouseNumberHandler : public TVirtualFieldsHandler {
  KALO_CLASS(TVFHHouseNumberHandler, TVirtualFieldsHandler)
 public:
  // Field names: the virtual text field, and the master's letter and
  // number fields.
  TVFHHouseNumberHandler(std::string VirtualField, std::string LetterField,
                         std::string NumberField);

  // The number (empty when it has none) followed by the letter.
  void SetVirtualFields() override;
  // The leading digits into the number (null when none), the rest into the
  // letter.
  void SetFromVirtualFields() override;
  // The virtual field is enabled only while both master fields are.
  void CheckVirtualFieldsEnabled() override;

 private:
  std::string virtualField_, letterField_, numberField_;
};
