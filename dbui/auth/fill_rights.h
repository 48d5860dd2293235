// The rights of a user put into an authorization's caches at login: the
// rights in force of the user's roles (role_priorities.h) joined with what
// they are about, a related record that is missing leaving its part empty:
//   the subject's "ВнутрИдент" (RTSUBJ), the action object's "ВидОбДств"
//   (RTOBJ), and by that kind the algorithm code (RTOBJALG -> RTALGS
//   "ВнутрИдент"), the table name (RTOBJTAB -> S_TABLES "Таблица") or the
//   desk item's code bytes (RTOBJDSK "КодМеню"); and the attributes of the
//   right object (RTRTOBAT with RTATTR "ВнутрИдент" and "Знач.Атриб").
// "КодВидПрав" 1 grants, 2 denies; action objects of other kinds are
// skipped.
#pragma once

#include <cstdint>

class TAuthorization;
class tASubd;

// Adds every right of a user whose "Код роли" is UserRole (0: none) to the
// caches, in the order of the right objects. Raises EAuthorization for
// another kind of right, for an algorithm, table or desk-item right whose
// code or name is missing (with the action object's code), for two service
// roles of one kind, and the base's duplicate error; the caches may hold
// the rights added before the failure.
void FillRightsCache(TAuthorization* Authorization, tASubd* Database, int32_t UserRole);
