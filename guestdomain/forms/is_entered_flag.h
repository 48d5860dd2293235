// "Вписан": the person is entered in another person's document (a child in
// a parent's passport). The card's record keeps it as a state field, 2 for
// entered and 1 for not; a check box on the virtual field "Вписан" of the
// link "VirtualFieldsLink_IsEntered" (its frame: kIsEnteredFrame) edits it.
// Any other stored state (0, null) shows the box unticked.
#pragma once

#include <string>

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/datasets/virtual_fields.h"

class tCommonViewEditForm;

inline constexpr char kIsEnteredFrame[] = "{21C8AD99-87CD-47B3-A13C-F460B3BEC777}";
inline constexpr char kIsEnteredFlag[] = "Вписан";
inline constexpr int32_t kEnteredState = 2;
inline constexpr int32_t kNotEnteredState = 1;

class TVFHIsEnteredVirtualFlag : public TVirtualFieldsHandler {
  KALO_CLASS(TVFHIsEnteredVirtualFlag, TVirtualFieldsHandler)
 public:
  // StateField: the field of the card's record that keeps the state.
  explicit TVFHIsEnteredVirtualFlag(const std::string& StateField) : stateField_(StateField) {}

  // "Вписан" := the state is 2.
  void SetVirtualFields() override;
  // The state := 2 when "Вписан" is ticked, else 1.
  void SetFromVirtualFields() override;
  // Read-only exactly when the card's record may not be changed.
  void CheckVirtualFieldsEnabled() override;
  // A change of "Вписан" writes the state.
  void FlagChanged(TField* Field, const Variant& PrevValue, TChangeType ChangeType);

 private:
  std::string stateField_;
};

// The handler on the form's "VirtualFieldsLink_IsEntered" (it must exist);
// each tick of the box writes the state at once.
void InstallIsEnteredVirtualField(tCommonViewEditForm* Form, const std::string& StateField);
