// The record cards of the rights model besides the role's: a right object
// ("RTRTOBJ") with its action object, its subject and the attribute values
// it carries; an elementary right ("RTELRIGT") and an attribute ("RTATTR"),
// which need no handler. The attribute values are opened inside the card
// (marked with kRightsDetailAttr), so their rows may be edited here only.
#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include "uiframework/forms/cards/card_handler.h"

class TCustomConnection;
class TTableBrowser;

// Fields of "RTATOBSB", which binds an attribute to a subject, optionally
// to one action object and, for a desk-menu item, to one section.
inline constexpr char kBindingAttributeField[] = "АтрибСуб";
inline constexpr char kBindingSubjectField[] = "СубъекДств";
inline constexpr char kBindingObjectField[] = "ОбъектДств";
inline constexpr char kBindingSectionField[] = "Раздел";

// The attributes that a right object of Subject on Object may carry: those
// bound to Subject with no object or with Object, and, when Object is a
// desk-menu item, with no section or the item's section. Nil when the
// connection's "RTATOBSB" has no subject field, so nothing can be judged.
std::optional<std::set<int32_t>> AttributesOfRightObject(TCustomConnection* Connection,
                                                         int32_t Subject, int32_t Object);

inline constexpr char kRightObjectCardLayout[] = "{D7E0FFFE-0F9F-491B-8380-4402A6DE9FDD}";
inline constexpr char kElemRightCardLayout[] = "{C5B0028C-82FF-4A7B-82FB-530E7C54D242}";
inline constexpr char kAttributeCardLayout[] = "{A33757B7-5E76-4E50-A4AB-88CEE9122891}";

// Binds the card's components by name (a missing one raises
// EFindComponentByName_NotFound) and dies with the card. The attribute
// list shows the values of the card's right object, is read-only when the
// card is, and a value posted while the card is being edited or inserted
// posts the card first, so the value always belongs to a stored right
// object. Once the card is stored, the values whose attribute is no longer
// bound to its subject and object (RightObjectAttributeIsValid) are
// deleted.
class TFHRightObject : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHRightObject, TCommonViewEditFormHandler)
 public:
  explicit TFHRightObject(tCommonViewEditForm* Form);
  ~TFHRightObject() override;

 private:
  int32_t RightObject() const;
  void LimitAttributes();

  void hnd_AfterScroll(TComEvent& event);
  void hnd_AttributeAfterInsert(TComEvent& event);
  void hnd_AttributeBeforePost(TComEvent& event);
  void hnd_AttributeAfterPost(TComEvent& event);
  void hnd_AfterPost(TComEvent& event);
  void DropUnboundValues();

  TTableBrowser* attributes_;
  // The card was stored by a value's own post: the values are judged once
  // that post is done.
  bool dropPending_ = false;
};
