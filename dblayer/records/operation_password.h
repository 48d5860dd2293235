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
// the built-in default.
inline constexpr char kDefaultOperationSecret[] = "Kalo-OpPswd-7Q2N9X4M";
void SetOperationPasswordSecret(const std::string& secret);
const std::string& OperationPasswordSecret();

// The password of `table` for the project identifier and the day number.
void PasswordForOperationEx(const std::string& table, uint32_t projectId, uint16_t date, std::string& password);
// For this installation's project identifier and today.
void PasswordForOperation(const std::string& table, std::string& password);
// Whether `answer` is today's password of `table`; compared in constant
// time.
bool CheckOperationPassword(const std::string& table, const std::string& answer);
