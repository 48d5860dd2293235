// Wrong passwords counted per user in the database itself, so that every
// station sees the same count: the setting "LoginFailures.<ЛичныйКод>" of
// the table SETTINGS holds "<count> <seconds since 1970 UTC of the last>".
//
// From the 5th failure in a row on, a login of the user is refused without
// looking at the password until a delay after the last failure has passed
// (5 s after the 5th, doubling with each further one); the 10th locks the
// user out until an administrator sets the user's password. Every failure
// and the lock-out are written to the program log with the login, never
// with the password. A database without SETTINGS counts nothing (logged).
#pragma once

#include <cstdint>
#include <string>

class TCustomConnection;

inline constexpr int kLoginFailuresBeforeDelay = 5;
inline constexpr int kLoginFailuresLockOut = 10;

inline constexpr char _SLoginLockedOut[] =
    "Вход пользователя \"%s\" заблокирован после %d неверных паролей подряд.\r"
    "Обратитесь к администратору.";
inline constexpr char _SLoginDelayed[] =
    "Слишком много неверных паролей подряд. Повторите вход через %d с.";

// The setting's key of the user.
std::string LoginFailuresKey(int64_t PrivateCode);
// The failures in a row of the user (0 when none are kept).
int LoginFailureCount(TCustomConnection* Connection, int64_t PrivateCode);
// The delay in seconds that `Failures` failures in a row impose after the
// last one.
int64_t LoginFailureDelay(int Failures);

// Raises EAuthUserNotFound with _SLoginLockedOut or _SLoginDelayed when the
// user may not try now.
void CheckLoginAttemptAllowed(TCustomConnection* Connection, int64_t PrivateCode,
                              const std::string& Login);
// Counts one more failure and logs it (and the lock-out it makes).
void NoteLoginFailure(TCustomConnection* Connection, int64_t PrivateCode, const std::string& Login);
// Forgets the user's failures: a successful login, or the administrator's
// lifting of the lock-out.
void ClearLoginFailures(TCustomConnection* Connection, int64_t PrivateCode);
