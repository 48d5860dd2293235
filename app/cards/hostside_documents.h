// The documents of a host side's card: the identity document is required
// and both documents stay choosable, also on a host side whose registrations
// were exported, where the card is otherwise read-only. A document chosen
// there is saved at once.
#pragma once

#include "uiframework/forms/cards/card_handler.h"

class TDBObjectChoice;
class TIdleClient;

// The application context while a host side's card is open.
inline constexpr char kHostSideCardContext[] = "FEUKUM3C1";

// The card must hold choice frames of "КодДокум" and "ДокПодтПол"
// (contract). Styling: after each record preparation, at idle time, the
// edits of both choices are drawn as editable (window colour and text,
// tab stop) while the card is not view-only; the caption of "КодДокум" is
// blue. Ellipsis of either choice on an export-locked host side: the choice
// runs on the record made editable and marked with the lifted export lock,
// which is posted right after and then made read-only again.
class TFHDefaultDocuments_Hostside : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHDefaultDocuments_Hostside, TCommonViewEditFormHandler)
 public:
  explicit TFHDefaultDocuments_Hostside(tCommonViewEditForm* Form);
  ~TFHDefaultDocuments_Hostside() override;

  // The styling as the idle client does it.
  void ApplyStyling();

 private:
  void IdleStyling();
  void hnd_PrepareRecord(TComEvent& Event);
  void hnd_Ellipsis(TComEvent& Event);

  TDBObjectChoice* choices_[2];
  TIdleClient* styling_;
};
