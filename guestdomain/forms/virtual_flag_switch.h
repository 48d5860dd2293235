// One piece of information kept in either of two fields of a card's record
// (an issuing authority typed or chosen, a Russian or a foreign address, a
// representative who is a foreign person or a Russian citizen), with a check
// box that chooses which one is entered. The check box is a Boolean field
// of the one-row virtual dataset of a TVirtualFieldsLink beside the card's
// dataset: the switch shows the edit frame of the chosen field, makes it
// required when asked to, sets the flag from the data whenever the record
// or either field changes, and clears the field that is not chosen before
// the record is posted, so the record never keeps both.
//
// The issuing-authority, Russian-address and legal-representative switches
// derive from here (issued_by_switch.h, russian_address_switch.h,
// legal_representative_switch.h).
#pragma once

#include <string>

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/datasets/virtual_fields.h"
#include "uiframework/forms/cards/card_handler.h"

class TDBEditFrame;
class TFHSwitchFieldsByVirtualFlag;

// The reason under which the switch makes the shown field required.
inline constexpr char kSwitchRequiredReason[] = "5RWCR2WO1";

struct TFieldSwitcherByVirtualFlagFieldNames {
  std::string Flag;        // Boolean field of the virtual dataset
  std::string FalseField;  // shown while the flag is false
  std::string TrueField;   // shown while the flag is true
};

// Puts DataSet into edit unless it is being edited or inserted.
void EditUnlessEditing(TDataSet* DataSet);
// The link's virtual record is read-only exactly when its master record may
// not be changed.
void SetVirtualRecordReadOnlyByMaster(TVirtualFieldsLink* Link);

// Sets the flag from the card's record and keeps the check box read-only
// while the record may not be changed. Lives with its link; does nothing
// once its switch is gone.
class TVFHVirtualFlag : public TVirtualFieldsHandler {
  KALO_CLASS(TVFHVirtualFlag, TVirtualFieldsHandler)
 public:
  TVFHVirtualFlag(const TFieldSwitcherByVirtualFlagFieldNames& Names,
                  TFHSwitchFieldsByVirtualFlag* Switch);

  // Puts the virtual record into edit (unless it is being edited or
  // inserted) and lets the switch decide from which fields hold values.
  void SetVirtualFields() override;
  // The virtual record is read-only exactly when the master's may not be
  // changed.
  void CheckVirtualFieldsEnabled() override;
  // Whether the switch clears the unchosen field before a post.
  virtual bool IsActive() { return true; }

 protected:
  TFHSwitchFieldsByVirtualFlag* Switch() const { return switch_; }
  const TFieldSwitcherByVirtualFlagFieldNames& Names() const { return names_; }

 private:
  TFieldSwitcherByVirtualFlagFieldNames names_;
  TFHSwitchFieldsByVirtualFlag* switch_ = nullptr;  // self-clearing
};

class TFHSwitchFieldsByVirtualFlag : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHSwitchFieldsByVirtualFlag, TCommonViewEditFormHandler)
 public:
  // A switch of class T, made and set to work (AfterConstruction). Freed
  // with Form. A frame of any of the three fields missing on the form
  // breaks a contract.
  template <class T, class... A>
  static T* Create(A&&... Args) {
    auto* created = new T(std::forward<A>(Args)...);
    try {
      created->AfterConstruction();
    } catch (...) {
      FreeObject(created);
      throw;
    }
    return created;
  }

  // Shows the chosen field's frame and hides the other; the shown field is
  // required (under kSwitchRequiredReason) when Required is set, the hidden
  // one never. Not active: both hidden and not required.
  void SelectRequiredAndVisibleField();
  // A changed value selects again.
  void SetActive(bool Value);
  void SetRequired(bool Value);
  bool Active() const { return active_; }
  bool Required() const { return required_; }
  bool DefaultFlag() const { return defaultFlag_; }
  const TFieldSwitcherByVirtualFlagFieldNames& Names() const { return names_; }
  TVirtualFieldsLink* Link() const { return link_; }
  TDataSet* FlagDataSet() const { return link_->VirtualFieldsDataSet(); }
  TField* FlagField() const;
  // The flag's value; a null flag counts as false.
  bool Flag() const;
  // Sets the flag (the virtual record is put into edit first when needed);
  // an equal value is left alone.
  void SetFlag(bool Value);
  TDBEditFrame* FlagFrame() const { return flagFrame_; }
  TDBEditFrame* TrueFrame() const { return trueFrame_; }
  TDBEditFrame* FalseFrame() const { return falseFrame_; }

  // The flag's handler for the link (owned by the link from then on).
  virtual TVirtualFieldsHandler* InstanceVirtualFieldsHandler();
  // The datasets that hold the two fields: the link's master dataset.
  virtual TDataSet* GetTrueFieldDataSet();
  virtual TDataSet* GetFalseFieldDataSet();
  // One field holding a value chooses its side; neither gives DefaultFlag;
  // both leave the flag as it is.
  virtual void DoSetVirtualFields(bool TrueHasValue, bool FalseHasValue);
  // Whether a validator of the pair checks this field.
  virtual bool NeedValidateField(const std::string& FieldName);

 protected:
  // Keeps what it is given; AfterConstruction does the rest.
  TFHSwitchFieldsByVirtualFlag(tCommonViewEditForm* Form, TVirtualFieldsLink* Link,
                               bool DefaultFlag, bool Required,
                               const TFieldSwitcherByVirtualFlagFieldNames& Names);
  // Links the flag's handler, finds the three frames, follows the flag, the
  // two fields and the card's posts, and selects once. Derived switches
  // that follow more call this first.
  virtual void AfterConstruction();

 private:
  void FlagChanged(TField* Field, const Variant& PrevValue, TChangeType ChangeType);
  void DataFieldChanged(TField* Field, const Variant& PrevValue, TChangeType ChangeType);
  void hnd_FlagAfterCancel(TComEvent& event);
  void hnd_BeforePost(TComEvent& event);
  static void ClearField(TDataSet* DataSet, const std::string& FieldName);

  bool active_ = true;
  bool required_;
  bool defaultFlag_;
  TFieldSwitcherByVirtualFlagFieldNames names_;
  TVirtualFieldsLink* link_;
  TDBEditFrame* flagFrame_ = nullptr;
  TDBEditFrame* trueFrame_ = nullptr;
  TDBEditFrame* falseFrame_ = nullptr;
};
