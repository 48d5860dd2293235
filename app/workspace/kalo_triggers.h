// The program's record triggers, run on every write of their tables through
// the connection's trigger container, whatever card or import writes:
// - person and document (PERSON, DOCUMENT, modify): once the guest's latest
//   registration has reached the state system, it is marked as corrected
//   ("ПричинаИзм"), so the next export sends the correction; a person in
//   correction mode instead leaves its version before the change in the
//   edit history ("EDIT_IG");
// - numbering (REGISTRY and REG_RF, insert without a number): the yearly
//   number, and today's date when the registration has none, computed and
//   stored in one transaction over the table, so that two stations never
//   take the same number;
// - document attribute (REGISTRY, insert and modify): a registration whose
//   document is of type 37 gets its ATTR_IG row marked with "КодРегАтр" 1;
// - pre-registration (PREDREG, insert and modify): in the manual input mode
//   ("КодРежВвод" 1) the fields that only a document scan fills are cleared;
// - link (REG_RF, insert): "СвязьРФ" is 1.
#pragma once

#include <string>
#include <vector>

#include "uiframework/datasets/trigger_container.h"

class TDBFeature;

// On a PERSON dataset: the person card is in correction mode.
inline constexpr char kPersonCorrectionModeAttr[] = "9NMEI2KEO";
// "ПричинаИзм" of a registration whose guest's data were corrected.
inline constexpr char _SCorrectionReason[] = "Исправление допущенной ошибки";

// The document type whose registrations carry a document attribute row.
inline constexpr int32_t kAttributedDocumentType = 37;
// "КодРежВвод" of a pre-registration typed in by hand.
inline constexpr int32_t kManualInputMode = 1;
// The fields a hand-typed pre-registration never keeps, in clearing order.
extern const std::vector<std::string> PreRegistrationScanFields;

// Registers the triggers with the trigger container of the feature's
// connection (contract: it has one), in this order: PERSON, DOCUMENT,
// PREDREG, REGISTRY numbering, REGISTRY document attribute, REG_RF
// numbering, REG_RF link.
void RegisterKaloTriggers(TDBFeature* Feature);

// The table triggers (data: TEvent_DataChange). The person and document
// triggers work in one transaction over their table and what they write:
// any failure (a non-standard import mode of the state system, a person no
// longer stored) rolls back the change too and reaches the writer.
void PersonTrigger(void*, TComEvent& Event);
void DocumentTrigger(void*, TComEvent& Event);
void RegistrationNumberTrigger(void*, TComEvent& Event);
void DocumentAttributeTrigger(void*, TComEvent& Event);
void PreRegistrationTrigger(void*, TComEvent& Event);
void RegRFLinkTrigger(void*, TComEvent& Event);
