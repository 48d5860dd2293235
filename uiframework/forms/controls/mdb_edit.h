// The framework's data-aware edit: the toolchain's edit that also shows the
// field's alignment, writes a value left by Tab into the record at once,
// takes a comma for the decimal point, mends a time whose minutes were not
// typed, and takes its length and empty text from the field's description.
#pragma once

#include "core/bus/bus.h"
#include "platform/widgets/dbctrls.h"

class TMDBEdit : public TDBEdit {
  KALO_CLASS(TMDBEdit, TDBEdit)
 public:
  TMDBEdit() : TMDBEdit(nullptr) {}
  explicit TMDBEdit(TComponent* AOwner);

  // Tab: the typed text goes into the field before the focus moves on.
  void hnd_Tab(TComEvent& event);
  // A comma typed in a floating-point field is a point.
  void hnd_KeyPress(TComEvent& event);
  // The field's text, alignment and the length its description allows.
  void MDataChange(TObject* Sender);

 protected:
  // Trims the text; in a time field shown in the short time format fills
  // minutes that were not typed ("__") with "00"; in a numeric field drops
  // the thousands separators.
  void ValidateEdit() override;
};
