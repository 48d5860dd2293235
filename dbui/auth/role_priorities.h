// The rights of a set of roles: which elementary rights are in force when the
// roles' trees say different things about one action object and subject.
//
// The starting roles are expanded depth first, in their order, into the
// elementary roles (those without sub-roles): a role with sub-roles stands
// for its sub-roles taken from the largest "ВесПодроли" down, and a role met
// a second time is skipped, so a role reached through two parents keeps its
// first place. The n-th elementary role (from 1) has priority n, smaller
// being higher. Of the RTELRIGT records of those roles that name one pair
// (action object, subject) through their right object, the one whose role
// has the highest priority is in force.
//
// The priorities pass through a temporary table ("Код роли", "Приоритет")
// filled from a temporary stream of 32-bit codes by TBAHRolesWithPriorities;
// the table and its fields are dropped again in every case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"

class tASubd;
class tBatchAdd;
class TDataSet;
class TStream;

// "ВидПримен" of a service role; the service roles that every login starts
// from, by "РазрабРоли".
inline constexpr int32_t kServiceRoleUse = 2;
inline constexpr int32_t kRegionalAdministratorRole = 1;
inline constexpr int32_t kDeveloperRole = 3;

inline constexpr char _SManyServiceRoles[] =
    "Науршение целостности БД: несколько служебных ролей %s.";

// The starting roles of a user whose "Код роли" is UserRole (0: none): the
// regional administrator's service role, UserRole, the developer's service
// role, each only when it exists. Two service roles of one kind raise
// EAuthorization _SManyServiceRoles.
std::vector<int32_t> StartingRoles(tASubd* Database, int32_t UserRole);

// The elementary roles of Starting in priority order (index 0: priority 1).
std::vector<int32_t> ExpandRoles(tASubd* Database, const std::vector<int32_t>& Starting);

// One elementary right in force with its right object's pair.
struct TEffectiveRight {
  int32_t ElemRight = 0;    // "КодЭлПрава"
  int32_t Role = 0;         // "Код роли"
  int32_t RightObject = 0;  // "КодОбъПрав"
  int32_t RightKind = 0;    // "КодВидПрав"
  int32_t ActionObject = 0;
  int32_t Subject = 0;
};

// The rights in force of the elementary roles (priority order), one per
// pair, sorted by right object. Rights whose right object is missing name
// no pair and are left out.
std::vector<TEffectiveRight> EffectiveElemRights(tASubd* Database,
                                                 const std::vector<int32_t>& Roles);

// Fills a batch addition from a stream of 32-bit role codes: each record gets
// the next code as "Код роли" and the running "Приоритет" from 1. Each start
// of the batch rewinds the stream and the priority. Lives as long as the
// batch; neither owns the stream.
class TBAHRolesWithPriorities : public TSBaseClass {
  KALO_CLASS(TBAHRolesWithPriorities, TSBaseClass)
 public:
  TBAHRolesWithPriorities(tBatchAdd* Batch, TStream* Roles);
  ~TBAHRolesWithPriorities() override;

 private:
  void hnd_Start(TComEvent& event);
  void hnd_Record(TComEvent& event);

  tBatchAdd* batch_;
  TStream* roles_;
  int32_t priority_ = 1;
  int16_t roleField_ = 0;
  int16_t priorityField_ = 0;
};
