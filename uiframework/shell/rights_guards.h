// The guards that keep the rights model consistent: checks run before a
// record of a rights table is posted or deleted, and whether a rights
// record may be changed at all. Every refusal is an exception raised before
// the post or delete, so the record stays in its edit state.
//
// Roles are keys with an identifier: the part above the low 20 bits is the
// network binding (project identifier) of the station that made the role.
#pragma once

#include <cstdint>
#include <set>

#include "core/exceptions/exceptions.h"

class TCustomConnection;
class TDataSet;

// "ВидПримен" of a role and "РазрабРоли" marks.
inline constexpr int32_t kOrdinaryRole = 1;
inline constexpr int32_t kServiceRole = 2;
inline constexpr int32_t kRegionalAdministrator = 1;
inline constexpr int32_t kLocalAdministrator = 2;
inline constexpr int32_t kDeveloper = 3;
// "КодВидПрав" of a permitting elementary right.
inline constexpr int32_t kPermittingRight = 1;

// A duplicate or contradicting elementary right of a role.
class EElemRightHandler_Exception : public EError {
  KALO_EXCEPTION(EElemRightHandler_Exception, EError)
 public:
  using EError::EError;
};

// The roles below Role through "RTSUBROL", each once: the walk stops at a
// role already visited, so a cycle stored in the table ends it too.
std::set<int32_t> CollectSubRoles(TCustomConnection* Connection, int32_t Role);

// Before a row of "RTSUBROL" is posted (new or changed): the sub-role may
// not be the role itself, a service role, a local administrator's role of
// another network binding (where roles have local administrators), or a
// role that already has the role below it (that would close a cycle).
void CheckSubRolePost(TCustomConnection* Connection, TDataSet* SubRole);
// Before a role is posted: at most one service role of the regional
// administrator and of the developer; the regional administrator's service
// role has neither sub-roles nor permitting rights.
void CheckRolePost(TCustomConnection* Connection, TDataSet* Role);
// Before an elementary right is posted: no other right of the role on the
// same right object, and no permitting right in the regional
// administrator's service role.
void CheckElemRightPost(TCustomConnection* Connection, TDataSet* Right);
// Before a user is posted: a duplicate login (the authorization's
// CheckUserDuplicate, when the connection has one); an administrator
// without role (stored "Код роли" and "Уровень" 0) who gets a role or a
// level needs another one among the department's users; where roles have
// local administrators, no local administrator's role of another network
// binding.
void CheckUserPost(TCustomConnection* Connection, TDataSet* User);
// Before a user is deleted: the last administrator without role stays.
void CheckUserDelete(TCustomConnection* Connection, TDataSet* User);
// An attribute bound to a subject for all action objects, bound again.
class EAttributeToSubjectHandler : public ESException {
  KALO_EXCEPTION(EAttributeToSubjectHandler, ESException)
 public:
  using ESException::ESException;
};
// Before a binding of "RTATOBSB" is posted: an attribute already bound to
// the subject by another binding without action object is refused. A table
// without the subject field binds nothing to subjects and is not checked.
void CheckAttributeBindingPost(TCustomConnection* Connection, TDataSet* Binding);
// Whether the current record of a rights table may be changed or deleted:
// records marked with another developer ("РазрабРоли"), or, for local
// administrators, of another network binding, may not; nor action objects,
// right objects and subjects that an elementary right uses. Other tables
// may be changed.
bool IsRightsRecordChangeable(TCustomConnection* Connection, TDataSet* DataSet);
