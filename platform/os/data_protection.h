// Protection of small secrets that a program keeps in its own files (the
// update downloader's proxy password), in place of the Windows
// data-protection facility.
//
// A secret is sealed with AES-256-GCM under a key that lives in a key file of
// its own in the user's data root, never beside the file that keeps the
// sealed bytes: a copied parameter file reveals nothing, and any change of
// the sealed bytes (or a key file made anew) makes them unreadable instead of
// giving wrong text. The scheduled downloader runs from the same account's
// crontab, so a key of the account serves every program that unseals.
//
// Sealed bytes:
//   offset  size  meaning
//   0       4     kSealMagic "KDP1" (authenticated, not enciphered)
//   4       12    nonce, new random bytes for every seal
//   16      n     the secret, enciphered (GCM keeps its length)
//   16+n    16    GCM tag over the magic and the enciphered secret
//
// Key file: exactly kSealKeySize random bytes, mode 0600. The first seal of
// an account creates it (written to a temporary file, synced, renamed into
// place without replacing), so two processes sealing at once agree on one
// key; it is never rewritten afterwards.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace os {

inline constexpr char kSealMagic[] = "KDP1";
inline constexpr size_t kSealMagicSize = 4;
inline constexpr size_t kSealNonceOffset = 4;
inline constexpr size_t kSealNonceSize = 12;
inline constexpr size_t kSealDataOffset = kSealNonceOffset + kSealNonceSize;
inline constexpr size_t kSealTagSize = 16;
inline constexpr size_t kSealKeySize = 32;
inline constexpr char kSealKeyFileName[] = "data-protection.key";

// Returns 0 and *sealed, or an errno: the data root or the key file cannot be
// made or read (its errno), EINVAL for a key file of another size, EIO when
// the cipher fails.
int ProtectData(std::string_view plain, std::string* sealed);
// Returns 0 and *plain, EBADMSG when the bytes are no secret sealed under
// this account's key (too short, another magic, changed, another key), or
// the errno of the key file (ENOENT when none exists yet).
int UnprotectData(std::string_view sealed, std::string* plain);

// The cipher alone, for a given key (kSealKeySize bytes) and nonce
// (kSealNonceSize bytes): what ProtectData writes, and its reverse, false
// for bytes that do not open under `key`.
std::string SealWithKey(std::string_view key, std::string_view nonce, std::string_view plain);
bool OpenWithKey(std::string_view key, std::string_view sealed, std::string* plain);

}  // namespace os
