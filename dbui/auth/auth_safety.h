// The integrity check of the authorization tables (auth_kestar.h lists them):
// eight kinds of damage looked for in order, three of them repaired in place
// (service roles used as sub-roles, wrong kinds and wrong names of action
// objects), and five handed to the hosting program through an application
// event, because what may be deleted there depends on who runs the check:
// the handler answers by calling the correction routine of the current
// developer of roles (suffix _LocalAdmin, _RegionalAdmin or _Developer,
// "РазрабРоли" 2, 1 and 3). An event nobody handles stops the check with its
// text. Everything found and done goes into a protocol stream as lines of
// code page 1251 ended by CR LF, each check a section under its header ended
// by an empty line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TDataSet;
class TMeridDB_Connection;
class TStream;

// Records of the local administrator (check 1).
inline constexpr std::string_view kEvSafetyOthersRecords = "28X5X8JWA";
// Roles on or above a cycle of sub-role links (check 2).
inline constexpr std::string_view kEvSafetyRolesCycles = "50U4KXTAY";
// Several service roles of one administrator level (check 3).
inline constexpr std::string_view kEvSafetyMultipleServiceRoles = "562M0F7JE";
// Abstract parts of action objects without a concrete part (check 5).
inline constexpr std::string_view kEvSafetyUnrelatedAbstractParts = "KAKW85L4A";
// Several concrete parts of one action object (check 6).
inline constexpr std::string_view kEvSafetyMultipleConcreteParts = "A1JBB899M";

inline constexpr char kSafetyProtocolFile[] = "Целостность.log";
inline constexpr char _SSafetyNoProblems[] = "  Проблем не обнаружено.";

// Data of kEvSafetyOthersRecords. A handler sets Handled (non-zero).
struct TEvent_SafetyOthersRecords {
  TMeridDB_Connection* Connection = nullptr;
  uint8_t Handled = 0;
  bool Found = false;
  bool Fixed = false;
  bool Fatal = false;
  TStream* Protocol = nullptr;
};
// Data of kEvSafetyRolesCycles, kEvSafetyMultipleServiceRoles (RTROLES
// records) and kEvSafetyUnrelatedAbstractParts (RTOBJ records; Fatal is not
// part of that event and stays false). Records belongs to the check.
struct TEvent_SafetyDamagedRecords {
  TDataSet* Records = nullptr;
  uint8_t Handled = 0;
  bool Fixed = false;
  bool Fatal = false;
  TStream* Protocol = nullptr;
};
// Data of kEvSafetyMultipleConcreteParts: one dataset per concrete table
// that holds such parts (RTOBJALG, RTOBJTAB, RTOBJDSK), owned by the check.
struct TEvent_SafetyConcreteParts {
  std::vector<TDataSet*> Records;
  uint8_t Handled = 0;
  bool Fixed = false;
  bool Fatal = false;
  TStream* Protocol = nullptr;
};

// The outcome of a whole run.
struct TSafetyRunResult {
  bool Found = false;
  bool Fixed = true;
  bool Fatal = false;
  // The summary, as the protocol ends with it and the user is shown it.
  std::string Summary;
};

// Runs the eight checks with their protocol appended to FileName: an empty
// line first when the file is not empty, the heading with the date and time,
// the sections, the wrapped summary and a centred "--- * ---". A progress
// window counts the checks. A fatal finding deletes the developer's role
// contents (RTSUBROL links and RTELRIGT rights of roles with "РазрабРоли" 3)
// and no further check runs. A connection without an authorization object:
// nothing happens and an empty summary is returned. An unhandled event or a
// failing check raises; its transaction is rolled back and the file closed.
TSafetyRunResult RunAuthorizationSafetyChecks(TMeridDB_Connection* Connection,
                                              const std::string& FileName);

// --- Correction routines (they write their part of the protocol) ---

// Check 1. _RegionalAdmin deletes every record with "РазрабРоли" 2 of every
// table that has that field outside its main key, in one transaction; the
// other two report nothing found.
void AuthorizationSafety_OthersRecords_LocalAdmin(TMeridDB_Connection* Connection,
                                                  TStream* Protocol, bool& Found, bool& Fixed,
                                                  bool& Fatal);
void AuthorizationSafety_OthersRecords_RegionalAdmin(TMeridDB_Connection* Connection,
                                                     TStream* Protocol, bool& Found, bool& Fixed,
                                                     bool& Fatal);
void AuthorizationSafety_OthersRecords_Developer(TMeridDB_Connection* Connection, TStream* Protocol,
                                                 bool& Found, bool& Fixed, bool& Fatal);

// Check 2: lists the cycles; the administrators delete their own damaged
// roles (fatal when some belong to another developer); the developer only
// lists.
void AuthorizationSafety_CorrectRolesCycles_LocalAdmin(TDataSet* Roles, TStream* Protocol,
                                                       bool& Fixed, bool& Fatal);
void AuthorizationSafety_CorrectRolesCycles_RegionalAdmin(TDataSet* Roles, TStream* Protocol,
                                                          bool& Fixed, bool& Fatal);
void AuthorizationSafety_CorrectRolesCycles_Developer(TDataSet* Roles, TStream* Protocol,
                                                      bool& Fixed, bool& Fatal);

// Check 3: only the regional administrator repairs, and only its own
// duplicates (all but the first in table order are deleted).
void AuthorizationSafety_CorrectMultipleServiceRoles_LocalAdmin(TDataSet* Roles, TStream* Protocol,
                                                                bool& Fixed, bool& Fatal);
void AuthorizationSafety_CorrectMultipleServiceRoles_RegionalAdmin(TDataSet* Roles,
                                                                   TStream* Protocol, bool& Fixed,
                                                                   bool& Fatal);
void AuthorizationSafety_CorrectMultipleServiceRoles_Developer(TDataSet* Roles, TStream* Protocol,
                                                               bool& Fixed, bool& Fatal);

// Check 5: lists the codes; the administrators delete their own records.
void AuthorizationSafety_CorrectUnrelatedActionObjectAbstractParts_LocalAdmin(TDataSet* Objects,
                                                                              TStream* Protocol,
                                                                              bool& Fixed,
                                                                              bool& NotAllFixed);
void AuthorizationSafety_CorrectUnrelatedActionObjectAbstractParts_RegionalAdmin(TDataSet* Objects,
                                                                                 TStream* Protocol,
                                                                                 bool& Fixed,
                                                                                 bool& NotAllFixed);
void AuthorizationSafety_CorrectUnrelatedActionObjectAbstractParts_Developer(TDataSet* Objects,
                                                                             TStream* Protocol,
                                                                             bool& Fixed,
                                                                             bool& NotAllFixed);

// Check 6: lists the codes once each; the administrators delete their own
// concrete parts.
void AuthorizationSafety_CorrectMultipleActionObjectConcreteParts_LocalAdmin(
    const std::vector<TDataSet*>& Parts, TStream* Protocol, bool& Fixed, bool& NotAllFixed);
void AuthorizationSafety_CorrectMultipleActionObjectConcreteParts_RegionalAdmin(
    const std::vector<TDataSet*>& Parts, TStream* Protocol, bool& Fixed, bool& NotAllFixed);
void AuthorizationSafety_CorrectMultipleActionObjectConcreteParts_Developer(
    const std::vector<TDataSet*>& Parts, TStream* Protocol, bool& Fixed, bool& NotAllFixed);
