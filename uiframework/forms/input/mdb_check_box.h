// The check box of a Boolean field in an edit frame. Inverted, the mark
// stands for false, so that a question put the other way round ("Без
// оплаты") can still be ticked.
#pragma once

#include "platform/widgets/dbctrls.h"

class TMDBCheckBox : public TDBCheckBox {
  KALO_CLASS(TMDBCheckBox, TDBCheckBox)
 public:
  TMDBCheckBox() : TMDBCheckBox(nullptr) {}
  explicit TMDBCheckBox(TComponent* AOwner) : TDBCheckBox(AOwner) {}

  bool Inverted() const { return inverted_; }
  // Shows the field's value again the other way round.
  void SetInverted(bool Value);

 protected:
  // A null value counts as false: unchecked, or checked when inverted.
  bool FieldChecked() const override;
  // Contract: a Boolean field.
  void WriteChecked(TField* Field, bool Checked) override;

 private:
  bool inverted_ = false;
};
