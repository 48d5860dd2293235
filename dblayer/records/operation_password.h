// The operation password of a protected table: the row-command access
// checker asks the user for it before changes of a table whose protection
// level requires it. The password is built at run time and never stored:
// a signed 32-bit number is derived from the project identifier, the date
// (a day number) and the table name, and the password is the first six
// characters of its decimal form (a leading minus counts as one).
//
// The number is the first four bytes (little-endian) of HMAC-MD5 under the
// installation's secret over: the project identifier (4 bytes LE), the day
// number (4 bytes LE), the table name as a short string (a length byte and
// up to 8 characters). Without the secret nobody can compute a password, so
// the administrator utility makes and checks passwords with these routines
// only.
#pragma once

#include <cstdint>
#include <string>

// The secret is a setting; an installation that has not set its own uses
// the built-in default, which anyone can read here.
inline constexpr char kDefaultOperationSecret[] = "Kalo-OpPswd-7Q2N9X4M";
void SetOperationPasswordSecret(const std::string& secret);
const std::string& OperationPasswordSecret();
bool IsDefaultOperationSecretInUse();

// The installation's secret lies in the file "operation.secret" of the
// database folder, beside the schema file, so that every station of the
// database and the administrator utility share it. Only a file that no one
// but its owner may write, owned by the superuser or by the owner of the
// folder, and no link, is taken: a user who could write it could choose
// the secret and compute every password.
inline constexpr char kOperationSecretFileName[] = "operation.secret";
inline constexpr size_t kMinOperationSecretLength = 16;
// Sets the secret from `file` (its first line, trimmed) and returns true; a
// missing file, one failing the checks above or a secret shorter than
// kMinOperationSecretLength leaves the secret as it is and returns false
// (and logs why, unless the file is missing).
bool LoadOperationPasswordSecret(const std::string& file);
// Writes a new random secret to `file` (mode 0644), replacing one that is
// there; an error raises EError.
void MakeOperationPasswordSecretFile(const std::string& file);

// The password of `table` for the project identifier and the day number.
void PasswordForOperationEx(const std::string& table, uint32_t projectId, uint16_t date,
                            std::string& password);
// For this installation's project identifier and today.
void PasswordForOperation(const std::string& table, std::string& password);
// Whether `answer` is today's password of `table`; compared in constant
// time.
bool CheckOperationPassword(const std::string& table, const std::string& answer);
