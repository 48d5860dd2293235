// The record triggers of the guest domain, run on every write of their
// tables through the connection's trigger container, whatever card or
// import writes:
// - "ADDRESS" (insert and modify): an address of the register (type 1)
//   loses its free-text part ("A_N_FIAS") and gets its settlement, district
//   and region from its street; an address of another type loses its
//   settlement, district and street; after the record is written its
//   modifier rows follow the modifiers attribute (house_number_modifiers.h);
// - "COMPANY" (insert and modify): making an organisation actual
//   ("КодАктЗап" 1) makes every other one not actual (2);
// - the identifiers for the state system of new records (territory_ids.h).
// The address and company triggers work in a transaction of their own
// inside the writer's: any failure rolls it back and reaches the writer.
#pragma once

#include "uiframework/datasets/trigger_container.h"

class TDBFeature;

// The address kind of the register; every other kind clears the register's
// fields.
inline constexpr int32_t kFiasAddressType = 1;
// "КодАктЗап" of an actual organisation and of one that is not.
inline constexpr int32_t kActualRecord = 1;
inline constexpr int32_t kNotActualRecord = 2;

// Registers the triggers with the trigger container of the feature's
// connection (contract: it has one), in this order: address, company, the
// identifiers of "COMPANY", "DOCUMENT", "HOSTSIDE", "PERS_RF", "PERSON",
// "REG_RF", and those of "REGISTRY".
void RegisterGuestcoreTriggers(TDBFeature* Feature);

// The two table triggers (data: TEvent_DataChange).
void AddressTrigger(void*, TComEvent& Event);
void CompanyTrigger(void*, TComEvent& Event);
