// The users of the department this installation works for, as the desk
// item rights of the older scheme and the desk auto-start read them: with
// the users technology the USERS records whose network-address directory
// field holds the department's code, otherwise all of them.
#pragma once

#include <string>

#include "dblayer/tables/tab_select.h"
#include "platform/rtl/object.h"

class TMeridDB_Connection;

// A field's stored bytes, as long as the field.
std::string FieldBytes(tIARecord* Record, int16_t Field);

// How DepartmentUsers answers.
enum class TDepartmentUsers { kFound, kNoUsersTable, kNoDirectory };
// A new selection of the department's users (nil unless kFound); the
// answer says why there is none.
Owned<tTabSelect> DepartmentUsers(TMeridDB_Connection* Connection, TDepartmentUsers& Answer);
