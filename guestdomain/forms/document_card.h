// The record card of an identity document ("DOCUMENT"): its dates, serial
// and number, issuing authority and expiry date checked, and the document
// types it offers narrowed to those that fit the field from which it was
// opened (a guest's identity document, a host side's document, a
// Russian citizen's passport, ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"

inline constexpr char kDocumentFrame[] = "{AD89DC42-CD02-491F-9AC7-100721A16586}";
// Held by the application while a document card is open.
inline constexpr char kDocumentCardContext[] = "JYYW7LD2K";
// Held by the application while a registration card of a foreign guest
// asks for the identity documents of group 2 or of group 5 (the guest's
// citizenship decides).
inline constexpr char kForeignIdentityDocumentContext[] = "6FDHWSZSS";
inline constexpr char kStatelessIdentityDocumentContext[] = "G4RQQLPDO";
// Document types without an expiry date.
inline constexpr uint16_t kNoExpiryDocumentGroup = 57;
// The reason under which the expiry date of such a document is disabled.
inline constexpr char kNoExpiryReason[] = "6S9FRYA0Y";
// The name of the type choice's request that narrows the types.
inline constexpr char kDocumentTypeGroupsRequest[] = "DocumentTypeGroups";

// The document groups whose types a card opened from Field of Table offers
// (the table compared without regard to case, the field exactly); empty
// when the card keeps every type.
std::vector<uint16_t> GetDocumentTypeGroupsByOrigin(const std::string& Table,
                                                    const std::string& Field);

// Disables "СрокДейств" for a document type of group 57 and clears it when
// such a type is chosen, or when such a record is posted; a stored date of
// a record only opened stays until the post.
class TFHDocumentExpirationDate : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHDocumentExpirationDate, TCommonViewEditFormHandler)
 public:
  explicit TFHDocumentExpirationDate(tCommonViewEditForm* Form);

 private:
  // The record's type is filled and belongs to group 57.
  bool HasNoExpiry();
  void TypeChanged(TField* Field, const Variant& PrevValue, TChangeType ChangeType);
  void hnd_BeforePost(TComEvent& event);
};

// Everything the guest domain puts on a document card.
class TFHDocument : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHDocument, TCommonViewEditFormHandler)
 public:
  explicit TFHDocument(tCommonViewEditForm* Form);

 private:
  // The type choice ("DBEditFrame_DocType") offers only the groups of the
  // field from which the card was opened, when an object choice opened
  // it; otherwise it keeps its own request.
  void LimitDocumentTypes();
};
