// The document of stay on the registration card of a foreign guest
// ("REGISTRY"): a visa, an e-visa, a residence permit, a temporary
// residence permit, a fan passport, an APEC business card or another
// document. Its type ("КодВидДок") chooses a panel index 0..8; the index
// chooses which panels of the common registration frame show and, through a
// constant table, which of the thirteen fields of the document are
// disabled, enabled or required. Before the record is posted the fields
// that the type does not use are cleared, so a registration never keeps
// the visa data of a document that is no visa.
//
// The panel container and the fields enabler exist once per card and are
// found again through the card's attributes; the panel changer is made by
// each installation.
#pragma once

#include <array>
#include <cstdint>

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"

class TControl;

inline constexpr char kRegistrationFrame[] = "{07715E49-B875-40E6-ADAA-2BAF30A6059F}";
inline constexpr char kDocResidencePanelContainerAttr[] = "3KJ0QWNEO";
inline constexpr char kDocResidenceFieldsEnablerAttr[] = "1SC4KEOEM";
// The reason under which the enabler disables and requires the fields.
inline constexpr char kDocResidenceFieldsReason[] = "2WA4QDO8W";

inline constexpr int kDocResidencePanelCount = 9;
inline constexpr int kDocResidenceFieldCount = 13;

// A field's state at a panel index.
enum TDocResidenceFieldState : uint8_t {
  rfsDisabled,  // disabled, not required, cleared before a post
  rfsEnabled,
  rfsRequired,  // enabled and required
};

struct TDocResidenceFieldStates {
  const char* FieldName;
  std::array<TDocResidenceFieldState, kDocResidencePanelCount> States;
};
extern const std::array<TDocResidenceFieldStates, kDocResidenceFieldCount> kDocResidenceFieldStates;

// The panel index of the registration's document type, the conditions
// tried in this order: 0 no type, 2 a visa, 3 type 13, 4 type 37, 5 type
// 36, 6 type 39, 7 type 40, 8 type 1 or 21, 1 any other type.
int32_t GetDocResidencePanelIndex(TDataSet* DataSet);

// The panels of the card and the index for its current record.
class TFHDocResidencePanelContainer : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHDocResidencePanelContainer, TCommonViewEditFormHandler)
 public:
  // The card's container, made when missing. A panel missing from the card
  // raises the look-up's error.
  static TFHDocResidencePanelContainer* CreateIfNeeded(tCommonViewEditForm* Form);
  // The index recomputed when the record's key ("КодРегистр") or type
  // differs from those of the last computation.
  TFHDocResidencePanelContainer* Update();
  int32_t Index() const { return index_; }
  // The panel of an index (the visa panel at 0 and 2, the common one at 1
  // and 8).
  TControl* Panel(int32_t Index) const { return panels_.at(Index); }
  TControl* IssuedByPanel() const { return issuedBy_; }
  TControl* SerialNumberPanel() const { return serialNumber_; }
  TControl* SerialNumberEVisaPanel() const { return serialNumberEVisa_; }
  TControl* ConfirmingDocumentPanel() const { return confirmingDocument_; }

 protected:
  ~TFHDocResidencePanelContainer() override;

 private:
  explicit TFHDocResidencePanelContainer(tCommonViewEditForm* Form);

  std::array<TControl*, kDocResidencePanelCount> panels_{};
  TControl* issuedBy_;
  TControl* serialNumber_;
  TControl* serialNumberEVisa_;
  TControl* confirmingDocument_;
  bool computed_ = false;
  Variant key_, type_;
  int32_t index_ = 0;
};

// Shows the panel of the index, the issuing-authority panel and the right
// serial-and-number panel, when the card becomes visible and whenever the
// record or its document type changes.
class TFHDocResidencePanelChanger : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHDocResidencePanelChanger, TCommonViewEditFormHandler)
 public:
  explicit TFHDocResidencePanelChanger(tCommonViewEditForm* Form);
  // Drawn once, with the card's window updates held meanwhile.
  void ProcessPanels();

 private:
  void TypeChanged(TField* Field, const Variant& PrevValue, TChangeType ChangeType);
};

// Enables and requires the fields of the document by the table, and clears
// what the type does not use before a post.
class TFHDocResidenceFieldsEnabler : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHDocResidenceFieldsEnabler, TCommonViewEditFormHandler)
 public:
  static TFHDocResidenceFieldsEnabler* CreateIfNeeded(tCommonViewEditForm* Form);
  // Each field enabled (under kDocResidenceFieldsReason) when its state is
  // 1 or 2, required when it is 2; at index 1 only while the type defines
  // required fields.
  void ProcessEnable();

 protected:
  ~TFHDocResidenceFieldsEnabler() override;

 private:
  explicit TFHDocResidenceFieldsEnabler(tCommonViewEditForm* Form);
  void TypeChanged(TField* Field, const Variant& PrevValue, TChangeType ChangeType);
  // Clears the disabled fields that hold a value, and the issuing
  // authority of a type that has none.
  void hnd_BeforePost(TComEvent& event);
};

// What the guest domain puts on every registration card of a foreign guest.
void InstallGuestcoreFormHandlers_Registry(tCommonViewEditForm* Form);
