// The users technology of a database: whether it has the tables and keys
// that the login with users, stations, sessions and rights needs; the
// department (the entry of the network-address directory that belongs to
// this installation's address) the program works for and whether a code
// lies in it; the owners of a user; whether the user and station records fit
// this installation's address; whether a table's control sums may be trusted
// when keys are generated; and the operation password of a protected table.
// Several answers go through application events so that packages may
// replace them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TObject;
class tASubd;
class tIARecord;
class tRootReq;
class TAKsTable;

// Asks the database for its list of tables whose control sums were checked
// (data: a pointer to the list, nil on entry).
inline constexpr std::string_view kEvCheckedSubs = "27DXVVFA8";

// True at once when the record's table was already checked in its database;
// otherwise the record's control sum is checked and, when right, the table
// is remembered as checked for the life of the database object. A record
// that belongs to no database is checked every time.
bool CheckRCVForGettingKeyWithID(tIARecord* record);
bool CheckRCVForGettingKeyWithID(tASubd* database, tIARecord* record);

// ---- The users technology ----

inline constexpr char kUsersTable[] = "USERS";
inline constexpr char kStationsTable[] = "STATIONS";
inline constexpr char kSessionsTable[] = "SEANS";
inline constexpr char kRightsTable[] = "RIGHTS";

// Whether the database (or the schema or table description given) has the
// tables and keys of the users technology: a network-address directory; a
// users table keyed by a 32-bit field built on "Ответств." under a name of
// its own, with the directory's key field and a plain key on "Логин" (older
// rights scheme: not a plain key on "ЛичнПароль" alone); STATIONS and SEANS
// keyed by 32-bit fields with the directory's key field, "ИмяСтанции" a
// plain key; in the older scheme RIGHTS with a plain key built on
// "Ответств." under another name.
bool NeedUsersTechnology(TObject* obj);

// The department code of the database. Handlers of kEvGetDepartCode may
// answer; the default answers from the database's attribute kDepartCodeAttr
// or reads the directory (all zero bytes for project identifier 0) and
// keeps the answer there. Failures raise logged EErrors.
inline constexpr std::string_view kEvGetDepartCode = "6GWJKWQHM";
inline constexpr std::string_view kDepartCodeAttr = "CF16620J9";
struct tEvent_GetDepartCodeInProject {
  tASubd* Database = nullptr;
  std::string Code;
};
void GetDepartCodeInProject(tASubd* database, std::string& code);
// Copies the code's bytes into `buffer` (room for the code field).
void DepartCodeinProject(tASubd* database, void* buffer);
// The meaningful text of the department's directory record; empty without
// a project identifier (or with 0) or without a directory.
void GetCurrentDepartName(tASubd* database, std::string& name);

// Whether `code` (as long as the department code) lies in the department:
// always with project identifier 0. Handlers of kEvIsSubDepartCode may
// answer.
inline constexpr std::string_view kEvIsSubDepartCode = "JVECS488L";
struct tEvent_IsSubDepartCode {
  tASubd* Database = nullptr;
  const uint8_t* Code = nullptr;
  bool Result = false;
};
bool IsSubDepartCode(tASubd* database, const uint8_t* code);

// A request over the directory that selects `code` and every code below it
// (one slRootAll condition on the directory's key field); the caller frees
// it. Handlers of kEvCreateSubDepartsReq may supply it; the default
// requires a directory (else a logged EError).
inline constexpr std::string_view kEvCreateSubDepartsReq = "K9FN5YQNP";
struct tEvent_CreateSubDepartsReq {
  tASubd* Database = nullptr;
  const uint8_t* Code = nullptr;
  tRootReq* Request = nullptr;
};
tRootReq* CreateSubDepartsReq(tASubd* database, const uint8_t* code);
// Narrows `selection` (of the directory) to what that request selects
// (the request's result ANDed into the selection).
void SelectSubDeparts(tASubd* database, TAKsTable* selection, const uint8_t* code);

// Narrows the users selection to the users whose code (column fpUsCodeU) is
// an ancestor of `code` or equal to it; a user with the root code stays only
// when `code` is the root too.
void SelectOwnerUsers(class tTabSelect* users, const uint8_t* code, int length);

// Whether the user and station records fit this installation's address:
// false without a database or a directory; raises a logged EError when the
// records carry no department or none of this installation's department and
// key range remains.
bool CheckUsersKeysForProjectID(tASubd* database);

// The description of the object being duplicated: 31 bytes, zeroed, then
// offered to the handlers of kEvDupObjInfo (none in this system answers).
inline constexpr std::string_view kEvDupObjInfo = "528NS3S82";
inline constexpr size_t kDupObjInfoSize = 31;
std::array<uint8_t, kDupObjInfoSize> DupObjInfo();
