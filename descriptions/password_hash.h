// Password hashes of database users, kept as 32-character texts: a
// 10-character random salt followed by the unpadded Base64 of a digest of
// salt, upper-cased password and pepper iterated 1000 times through MD5.
#pragma once

#include <string>
#include <string_view>

// The pepper mixed into every hash: 9 digits or upper-case Latin letters.
// Hashes can only be checked with the pepper they were made with, so every
// station of a database must use the same value. Default: the one all stored
// hashes were made with.
const std::string& PasswordHashPepper();
// Raises EError when `pepper` is not 9 digits or upper-case Latin letters.
void SetPasswordHashPepper(std::string_view pepper);

// A new hash of `password` under a fresh salt from the system's
// cryptographic generator.
std::string GetPasswordHash(std::string_view password);

// True when `password` hashed with the salt of `storedHash` gives exactly
// `storedHash`. The comparison takes the same time wherever the texts differ.
bool ComparePassword(std::string_view password, std::string_view storedHash);

// The hash of `password` under `salt` (the salt's characters are used as
// they are).
std::string PasswordHashWithSalt(std::string_view salt, std::string_view password);
