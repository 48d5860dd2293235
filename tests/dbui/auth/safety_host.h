// The hosting program of the authorization integrity check in tests: it
// answers every event of the check with the correction routines of one
// developer of roles.
#pragma once

#include <vector>

#include "core/bus/bus.h"
#include "dbui/auth/auth_safety.h"

// The hosting program: answers every event with the routines of one
// developer of roles.
struct THost {
  enum TWho { kLocal, kRegional, kDeveloper };
  static inline TWho Who = kRegional;

  static void OthersRecords(void*, TComEvent& event) {
    auto* d = static_cast<TEvent_SafetyOthersRecords*>(event.Data);
    using F = void (*)(TMeridDB_Connection*, TStream*, bool&, bool&, bool&);
    const F routines[] = {&AuthorizationSafety_OthersRecords_LocalAdmin,
                          &AuthorizationSafety_OthersRecords_RegionalAdmin,
                          &AuthorizationSafety_OthersRecords_Developer};
    routines[Who](d->Connection, d->Protocol, d->Found, d->Fixed, d->Fatal);
    d->Handled = 1;
  }
  static void RolesCycles(void*, TComEvent& event) {
    auto* d = static_cast<TEvent_SafetyDamagedRecords*>(event.Data);
    using F = void (*)(TDataSet*, TStream*, bool&, bool&);
    const F routines[] = {&AuthorizationSafety_CorrectRolesCycles_LocalAdmin,
                          &AuthorizationSafety_CorrectRolesCycles_RegionalAdmin,
                          &AuthorizationSafety_CorrectRolesCycles_Developer};
    routines[Who](d->Records, d->Protocol, d->Fixed, d->Fatal);
    d->Handled = 1;
  }
  static void ServiceRoles(void*, TComEvent& event) {
    auto* d = static_cast<TEvent_SafetyDamagedRecords*>(event.Data);
    using F = void (*)(TDataSet*, TStream*, bool&, bool&);
    const F routines[] = {&AuthorizationSafety_CorrectMultipleServiceRoles_LocalAdmin,
                          &AuthorizationSafety_CorrectMultipleServiceRoles_RegionalAdmin,
                          &AuthorizationSafety_CorrectMultipleServiceRoles_Developer};
    routines[Who](d->Records, d->Protocol, d->Fixed, d->Fatal);
    d->Handled = 1;
  }
  static void UnrelatedParts(void*, TComEvent& event) {
    auto* d = static_cast<TEvent_SafetyDamagedRecords*>(event.Data);
    using F = void (*)(TDataSet*, TStream*, bool&, bool&);
    const F routines[] = {
        &AuthorizationSafety_CorrectUnrelatedActionObjectAbstractParts_LocalAdmin,
        &AuthorizationSafety_CorrectUnrelatedActionObjectAbstractParts_RegionalAdmin,
        &AuthorizationSafety_CorrectUnrelatedActionObjectAbstractParts_Developer};
    bool notAllFixed = false;
    routines[Who](d->Records, d->Protocol, d->Fixed, notAllFixed);
    d->Handled = 1;
  }
  static void ConcreteParts(void*, TComEvent& event) {
    auto* d = static_cast<TEvent_SafetyConcreteParts*>(event.Data);
    using F = void (*)(const std::vector<TDataSet*>&, TStream*, bool&, bool&);
    const F routines[] = {
        &AuthorizationSafety_CorrectMultipleActionObjectConcreteParts_LocalAdmin,
        &AuthorizationSafety_CorrectMultipleActionObjectConcreteParts_RegionalAdmin,
        &AuthorizationSafety_CorrectMultipleActionObjectConcreteParts_Developer};
    bool notAllFixed = false;
    routines[Who](d->Records, d->Protocol, d->Fixed, notAllFixed);
    d->Handled = 1;
  }

  static void Install(bool install) {
    SetupAppEventHandler(kEvSafetyOthersRecords, ProcToEventHandler(&OthersRecords), install);
    SetupAppEventHandler(kEvSafetyRolesCycles, ProcToEventHandler(&RolesCycles), install);
    SetupAppEventHandler(kEvSafetyMultipleServiceRoles, ProcToEventHandler(&ServiceRoles), install);
    SetupAppEventHandler(kEvSafetyUnrelatedAbstractParts, ProcToEventHandler(&UnrelatedParts),
                         install);
    SetupAppEventHandler(kEvSafetyMultipleConcreteParts, ProcToEventHandler(&ConcreteParts),
                         install);
  }
};
