// The card of a foreign guest's registration ("REGISTRY"): the handler that
// the program attaches to every such card assembles its rules, presets,
// validators and commands, in a fixed order. Handlers that other parts of
// the program build (export history, file sections, scan sections, the
// check's text of the warning) are attached through the program's slots
// and skipped while nobody registered them.
#pragma once

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"
#include "uiframework/input/row_command.h"

// The application context while a registration card is open.
inline constexpr char kRegistryCardContext[] = "EOKP1A1KC";
// Identity documents of this group also confirm the right of stay.
inline constexpr int32_t kIdentityConfirmsStayGroup = 12;

// The pieces of the registration card that other parts of the program
// register as slots, attached in this order.
inline constexpr char kRegistryFileSectionSlot[] = "TFHPrepareRegistryFileSectionDataSet";
inline constexpr char kRegistryScanSectionSlot[] = "TFHScanSection";
inline constexpr char kRegistryExportHistorySlot[] = "TFHRegistryExportHistory";
inline constexpr const char* kRegistryCardSlots[] = {
    kRegistryFileSectionSlot, kRegistryScanSectionSlot, kRegistryExportHistorySlot};

class TFHKaloRegistry : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHKaloRegistry, TCommonViewEditFormHandler)
 public:
  // Command: the row command the card was made for.
  TFHKaloRegistry(tCommonViewEditForm* Form, TRowCommand Command);

 private:
  // The rule of the identity document's dependence.
  bool ArePersonAndLinkGiven(TField* Leading);
  void LinkChanged(TField* Field, const Variant& Previous, TChangeType Change);
  void IdentityDocumentChanged(TField* Field, const Variant& Previous, TChangeType Change);
  void hnd_NewRecord(TComEvent& Event);
  // Attaches the handler a slot of that name gives, when there is one.
  void AttachSlot(const char* Name);

  TRowCommand command_;
};
