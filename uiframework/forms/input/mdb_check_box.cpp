/*
 * Shows and stores a Boolean field the other way round when inverted, with the same flip for
 * reading and writing.
 */
#include "uiframework/forms/input/mdb_check_box.h"

#include "core/exceptions/exceptions.h"

void TMDBCheckBox::SetInverted(bool Value) {
  if (inverted_ == Value) return;
  inverted_ = Value;
  DataChange(this);
}

bool TMDBCheckBox::FieldChecked() const { return TDBCheckBox::FieldChecked() != inverted_; }

void TMDBCheckBox::WriteChecked(TField* Field, bool Checked) {
  Contract(Field->DataType() == ftBoolean, "Флажок записывает только логическое поле.");
  // With inversion on, a ticked box writes False.
  Field->SetAsBoolean(Checked != inverted_);
}
