// The user of a pair of passwords in the older rights scheme: the system
// password "СистПароль" and the personal password "ЛичнПароль" of a USERS
// record, both compared by value as the database stores them. The passwords
// are values of the request, never its text, and the department's users are
// the only ones asked where users are bound to network addresses (the
// narrowing of "5307NOTJU").
#pragma once

#include <cstdint>
#include <string>

class TCustomConnection;
class TDataSet;

inline constexpr char _SManyUsersOfPassword[] =
    "Указаному паролю соответствует более одного пользователя.\rОбратитесь к администратору!";

// True with the record's physical number and an open dataset (the caller's)
// positioned on it when exactly one user has the pair; false (User nil) when
// none does. Two or more: logged EError _SManyUsersOfPassword. The dataset
// is freed on every failure.
bool UserByPassword(TCustomConnection* Connection, const std::string& SysPassword,
                    const std::string& PrivPassword, int32_t& PhysNumber, TDataSet*& User);
// The dataset form: no user raises EAuthUserNotFound "Нарушение права
// доступа!" (the same text whether the user exists or not).
TDataSet* UserByPassword(TCustomConnection* Connection, const std::string& SysPassword,
                         const std::string& PrivPassword);
