// The user record of a login: the record of "USERS" whose "Логин" is the
// login, with the password checked against its stored hash. The login
// builds its request as a tree with the login as a value, so nothing the
// user types can change what is selected.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/exceptions/exceptions.h"

class TCustomConnection;
class TDataSet;

inline constexpr char _stManyUsersOfLogin[] =
    "Ошибка при определении пользователя. Указаному логину соответствует более одного "
    "пользователя.\rОбратитесь к администратору!";

class EAuthError : public EError {
  KALO_EXCEPTION(EAuthError, EError)
 public:
  using EError::EError;
};

// What a login road asks around the password's check, by the user's
// "ЛичныйКод": whether the user may try now (raising EAuthError when not),
// one more wrong password, and a right one. The library of the engine's
// services sets them to its count of wrong passwords kept in the database;
// unset, nothing is asked.
struct TLoginAttemptGuard {
  std::function<void(TCustomConnection*, int64_t PrivateCode, const std::string& Login)>
      CheckAllowed;
  std::function<void(TCustomConnection*, int64_t PrivateCode, const std::string& Login)>
      NoteFailure;
  std::function<void(TCustomConnection*, int64_t PrivateCode)> Clear;
};
TLoginAttemptGuard& LoginAttemptGuard();

// After a right password: when the user's stored hash is of an earlier form,
// the current form of Password replaces it (through the login road, past the
// guard of the users table). A failure is logged and keeps nobody out.
void ReplaceEarlierPasswordHash(TDataSet* User, const std::string& Stored,
                                const std::string& Password);

// The open dataset positioned on the user, owned by the caller. No record
// of the login, or a password that does not match the record's trimmed
// "ХешПароль": EAuthError with _stLoginDenied (the two are not told
// apart); more than one record: EAuthError _stManyUsersOfLogin, logged. On
// any failure the dataset is freed. The attempt passes LoginAttemptGuard
// (a wrong password is counted, a right one clears the count) and an
// earlier form of the hash is replaced.
TDataSet* GetUserData(TCustomConnection* Connection, const std::string& Login,
                      const std::string& Password);

// The "USERS" records whose "Логин" equals Login, as an open dataset owned
// by the caller.
TDataSet* SelectUsersByLogin(TCustomConnection* Connection, const std::string& Login);
