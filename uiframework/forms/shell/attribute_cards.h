// The record cards of the attributes of the rights model: the binding of an
// attribute to a subject and an action object ("RTATOBSB"), whose section
// applies only to subjects of desk-menu items, and the value of an
// attribute that a right object carries ("RTRTOBAT"), whose value is given
// only for attributes that require one.
#pragma once

#include <cstdint>

#include "uiframework/forms/cards/card_handler.h"
#include "uiframework/input/row_command.h"

class TDBEditFrame;

inline constexpr char kAttributeBindingCardLayout[] = "{98F848C4-0D10-4E38-AEFE-2DA781D66F0B}";
inline constexpr char kAttributeValueCardLayout[] = "{E7265AE7-C507-4E0D-9684-C67474C5CD33}";
// On the dataset of a right-object card's attribute list: the card's own
// data source (its address as a 64-bit integer), which the card of a value
// shows as its leading record. The list dies with the card, so the address
// never outlives the source.
inline constexpr char kMasterSourceAttr[] = "2MYMOV3IY";
// The name under which a value's card finds its right object while it is
// read.
inline constexpr char kLeadingSourceName[] = "DataSource_Leading";

// The section is enabled only while the chosen subject acts on desk-menu
// items ("ВидОбДств" 3 of "RTSUBJ"): on creation, on scroll and whenever
// the subject changes. Binds the card's components by name (a missing one
// raises EFindComponentByName_NotFound) and dies with the card.
class TFHAttributesToSubjectsAndObjects : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHAttributesToSubjectsAndObjects, TCommonViewEditFormHandler)
 public:
  explicit TFHAttributesToSubjectsAndObjects(tCommonViewEditForm* Form);

 private:
  void UpdateSection();
  void hnd_Changed(TComEvent& event);

  TDBEditFrame* section_;
};

// The value is enabled only while the chosen attribute requires one
// ("Треб.знач." of "RTATTR"); otherwise a card being edited or inserted
// clears it, and a post without a value for an attribute that requires
// one raises ESException "Укажите значение атрибута.". The value is enabled
// again when the handler goes. Binds the card's components by name and
// dies with the card.
class TFHAttributeInObjectRight : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHAttributeInObjectRight, TCommonViewEditFormHandler)
 public:
  explicit TFHAttributeInObjectRight(tCommonViewEditForm* Form);
  ~TFHAttributeInObjectRight() override;

 private:
  bool ValueRequired() const;
  void UpdateValue();
  void hnd_Changed(TComEvent& event);
  void hnd_BeforePost(TComEvent& event);

  TDBEditFrame* value_;
};

// The card of a right object's attribute value for the row command, with
// its TFHAttributeInObjectRight. Its right object is the source kept in
// MasterDataSet's kMasterSourceAttr or, without it, the "RTRTOBJ" record
// that DataSet's "КодОбъПрав" names, read here and owned by the card. On a
// failure the half-made card is freed and the error passes on; the caller
// owns the card.
tCommonViewEditForm* CreateAttributeInRightObjectFormByCommand(TDataSet* MasterDataSet,
                                                               TDataSet* DataSet,
                                                               TRowCommand Command);
