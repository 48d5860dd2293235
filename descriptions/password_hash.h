// Password hashes of database users, kept as 32-character texts (the width
// every schema gives "ХешПароль").
//
// The current form is "$A" followed by the unpadded Base64 of an 8-byte
// random salt and the first 14 bytes of Argon2id (libsodium's
// crypto_pwhash) over the password as typed, letter case kept; the salt
// given to Argon2id is the BLAKE2b-128 of the stored salt and the pepper.
// The letter after "$" names the form and its cost, so a later cost is a
// new letter and the old ones still verify.
//
// The earlier form, still verified so that stored users can log in, is a
// 10-character salt followed by the unpadded Base64 of a digest of salt,
// upper-cased password and pepper iterated 1000 times through MD5; its
// salts never begin with "$".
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

// A new hash of `password` in the current form under a fresh salt from the
// system's cryptographic generator. Raises EError when the system cannot
// give the memory the hash needs.
std::string GetPasswordHash(std::string_view password);

// True when `password` hashed with the salt of `storedHash` (of either form)
// gives exactly `storedHash`. The comparison takes the same time wherever
// the texts differ.
bool ComparePassword(std::string_view password, std::string_view storedHash);

// True when `storedHash` is of the current form; a login that verified an
// earlier one stores GetPasswordHash of the password it was given.
bool IsCurrentPasswordHash(std::string_view storedHash);

// The earlier form's hash of `password` under `salt` (the salt's characters
// are used as they are).
std::string PasswordHashWithSalt(std::string_view salt, std::string_view password);
