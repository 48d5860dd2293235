// The user record of a login: the record of "USERS" whose "Логин" is the
// login, with the password checked against its stored hash. The login
// builds its request as a tree with the login as a value, so nothing the
// user types can change what is selected.
#pragma once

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

// The open dataset positioned on the user, owned by the caller. No record
// of the login, or a password that does not match the record's trimmed
// "ХешПароль": EAuthError with _stLoginDenied (the two are not told
// apart); more than one record: EAuthError _stManyUsersOfLogin, logged. On
// any failure the dataset is freed.
TDataSet* GetUserData(TCustomConnection* Connection, const std::string& Login,
                      const std::string& Password);

// The "USERS" records whose "Логин" equals Login, as an open dataset owned
// by the caller.
TDataSet* SelectUsersByLogin(TCustomConnection* Connection, const std::string& Login);
