// The application handlers of the login over the engine database's users
// and rights tables, installed by the library's start:
//   "KEX37DRUI"  the authorization of a TMeridDB_Connection: in the older
//                rights scheme a TOldKestarAuthorization, otherwise a
//                TKestarAuthorization when the schema holds all the rights
//                tables (handled then); other connections are left to
//                others;
//   "3XXC1HFTQ"  after the rest of the chain: the schema of a
//                TMeridDB_Connection declares "ХешПароль", "СистПароль" and
//                "ЛичнПароль" of USERS, and no other field, secret
//                ("CKN927BY2");
//   "5307NOTJU"  where users are bound to network addresses: the users of
//                the department of this installation and of its range of
//                record identifiers.
#pragma once

class TSchemaDef;

inline constexpr char _SNoNetAddrTable[] = "Не найдена таблица, содержащая сетевые адреса.";

void InstallAuthorizationKestarHhandlers(bool Install);
// The answer of "3XXC1HFTQ" for one schema: its USERS' passwords secret.
void DeclareSecretUserFields(TSchemaDef* Schema);
// A handler of "3XXC1HFTQ" that lets the main database's rights tables be
// changed; nothing installs it by default.
void InstallAllowChangeAuthorizationTables(bool Install);
