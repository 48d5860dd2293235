// The frame "Источник записи" on the cards of the persons, documents and
// legal representatives that a registration's creation makes: it names the
// pre-registration the record comes from and, once known, the guest's
// person and the legal representative. Records opened from it are shown,
// never changed there, and the pre-registration may be opened from it
// although its own card is open.
#pragma once

#include <cstdint>

#include "platform/widgets/forms.h"

class TDataSet;
class tCommonViewEditForm;

inline constexpr char kCreatedRecordSourceFrame[] = "{937152C2-4A7E-4C54-BEFF-4E595642BF09}";

class TCreatedRecordSourceFrame : public TFrame {
  KALO_CLASS(TCreatedRecordSourceFrame, TFrame)
 public:
  // Owned by Card, at its top; Card's dataset must be open on a connection.
  // Person (of "PERS_RF" when Russian, else of "PERSON") and Representative
  // are 0 while unknown, and their frames then stay hidden.
  TCreatedRecordSourceFrame(tCommonViewEditForm* Card, int32_t PreRegistration, bool Russian,
                            int32_t Person, int32_t Representative);
  ~TCreatedRecordSourceFrame() override;

  TDataSet* Source() const { return source_; }

 private:
  void hnd_Ellipsis(TComEvent& Event);
  void hnd_RowCommandDataSetMade(TComEvent& Event);
  void hnd_AskRecordOpen(TComEvent& Event);

  TDataSet* source_ = nullptr;  // the frame's memory dataset
  bool opening_ = false;        // a record is being opened from a choice
};
