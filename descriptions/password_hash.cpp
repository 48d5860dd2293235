/*
 * Makes and checks password hashes in two stored forms. GetPasswordHash makes only the Argon2id
 * form, while ComparePassword looks at the first character of the stored text and recomputes
 * either that form or the MD5 one with the salt found in the text. Both forms read one
 * process-wide pepper at the time of the call, so a station's own pepper must be set before the
 * first hash is made or checked.
 */
#include "descriptions/password_hash.h"

#include <sodium.h>

#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "descriptions/md5_digest.h"
#include "lib/checksum/base64.h"
#include "lib/crypto/secure_random.h"
#include "platform/os/codepage.h"

namespace {

constexpr size_t kSaltLength = 10;
constexpr size_t kPepperLength = 9;
constexpr int kRounds = 1000;

// The current form: prefix, salt and digest bytes, and Argon2id's cost. The
// cost keeps one verification near a tenth of a second on a desk computer
// (bench/password_hash_bench.cpp), which makes guessing from a copied
// table slow while a login stays quick.
constexpr std::string_view kArgonPrefix = "$A";
constexpr size_t kArgonSaltBytes = 8;
constexpr size_t kArgonDigestBytes = 14;
// The 2-character prefix plus 8 + 14 = 22 bytes, which unpadded Base64 writes as 30 characters.
// The salt and digest sizes cannot change without changing this sum.
constexpr size_t kArgonHashLength = 32;
constexpr unsigned long long kArgonOpsLimit = 2;
// 64 MiB; libsodium takes the limit in bytes.
constexpr size_t kArgonMemLimit = size_t{64} << 20;

std::string& Pepper() {
  static std::string pepper = "4QWTZK71M";
  return pepper;
}

// sodium_init gives 0 on the first call, 1 when already initialized and -1 on failure. The result
// is kept, so after a failure each later call raises too.
void InitSodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw EError("Не удалось подготовить библиотеку хэширования паролей.");
}

// Argon2id's digest of `password` under the stored salt bytes; false when
// the system refuses the memory.
bool ArgonDigest(std::string_view salt, std::string_view password, unsigned char* digest) {
  InitSodium();
  unsigned char argonSalt[crypto_pwhash_SALTBYTES];
  // Salt and pepper make 8 + 9 = 17 bytes, but Argon2id here takes exactly 16, so both are hashed
  // down to that size.
  std::string saltInput(salt);
  saltInput += Pepper();
  crypto_generichash(argonSalt, sizeof argonSalt,
                     reinterpret_cast<const unsigned char*>(saltInput.data()), saltInput.size(),
                     nullptr, 0);
  // libsodium refuses outputs under 16 bytes, so 16 are computed and the first 14 kept. The
  // requested length itself enters Argon2's result: asking for another length would invalidate
  // every stored hash.
  unsigned char full[crypto_pwhash_BYTES_MIN > kArgonDigestBytes ? crypto_pwhash_BYTES_MIN
                                                                 : kArgonDigestBytes];
  if (crypto_pwhash(full, sizeof full, password.data(), password.size(), argonSalt, kArgonOpsLimit,
                    kArgonMemLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
    return false;
  std::copy(full, full + kArgonDigestBytes, digest);
  sodium_memzero(full, sizeof full);
  return true;
}

std::string ArgonHash(std::string_view salt, std::string_view password) {
  unsigned char digest[kArgonDigestBytes];
  if (!ArgonDigest(salt, password, digest))
    throw EError("Недостаточно памяти для вычисления хэша пароля.");
  std::string bytes(salt);
  bytes.append(reinterpret_cast<const char*>(digest), sizeof digest);
  std::string encoded;
  Base64Encode(bytes, encoded, kBase64NoPadding | kBase64NoLineBreaks);
  return std::string(kArgonPrefix) + encoded;
}

bool CompareArgon(std::string_view password, std::string_view storedHash) {
  if (!IsCurrentPasswordHash(storedHash)) return false;
  const std::string_view text = storedHash.substr(kArgonPrefix.size());
  for (const char c : text) {
    if (DecodeBase64Char(c) < 0) return false;
  }
  // The 30 characters carry 180 bits, which hold the 22 bytes of salt and digest.
  std::string bytes;
  Base64Decode(text, bytes);
  if (bytes.size() != kArgonSaltBytes + kArgonDigestBytes) return false;
  unsigned char digest[kArgonDigestBytes];
  // A lack of memory counts as a mismatch here, whereas ArgonHash raises for it.
  if (!ArgonDigest(std::string_view(bytes).substr(0, kArgonSaltBytes), password, digest))
    return false;
  return sodium_memcmp(digest, bytes.data() + kArgonSaltBytes, kArgonDigestBytes) == 0;
}

}  // namespace

const std::string& PasswordHashPepper() { return Pepper(); }

// The exact length matters beyond the format: PasswordHashWithSalt indexes the pepper up to
// kPepperLength without looking at its size.
void SetPasswordHashPepper(std::string_view pepper) {
  bool valid = pepper.size() == kPepperLength;
  for (const char c : pepper) valid = valid && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'));
  if (!valid) {
    throw EError("Примесь хэша паролей должна состоять из 9 цифр или заглавных латинских букв");
  }
  Pepper() = pepper;
}

// Interleaves salt, upper-cased password and pepper by position: salt "ab..." and password "xy"
// start as a, X, first pepper character, b, Y, second pepper character. With a 10-character salt
// the loop runs at least 10 times, so the whole pepper enters.
std::string PasswordHashWithSalt(std::string_view salt, std::string_view password) {
  const std::string upper = os::UpperCase1251(password);
  const std::string& pepper = Pepper();
  std::string x;
  for (size_t i = 0; i < std::max(salt.size(), upper.size()); ++i) {
    if (i < salt.size()) x += salt[i];
    if (i < upper.size()) x += upper[i];
    if (i < kPepperLength) x += pepper[i];
  }
  for (int round = 0; round < kRounds; ++round) x = MD5_Raw(MD5StrDigest(x));
  // The 16 digest bytes become 22 characters; with a 10-character salt the text is 32 long.
  std::string encoded;
  Base64Encode(x, encoded, kBase64NoPadding | kBase64NoLineBreaks);
  return std::string(salt) + encoded;
}

std::string GetPasswordHash(std::string_view password) {
  std::string salt(kArgonSaltBytes, '\0');
  FillRandomOrRaise(salt.data(), salt.size());
  return ArgonHash(salt, password);
}

bool IsCurrentPasswordHash(std::string_view storedHash) {
  return storedHash.size() == kArgonHashLength && storedHash.substr(0, 2) == kArgonPrefix;
}

// Any text starting with "$" goes to the current form's check, so an unknown form letter gives
// false instead of being tried as an MD5 hash. Empty and too short texts give false as well.
bool ComparePassword(std::string_view password, std::string_view storedHash) {
  if (storedHash.substr(0, 1) == "$") return CompareArgon(password, storedHash);
  if (storedHash.size() < kSaltLength) return false;
  const std::string computed = PasswordHashWithSalt(storedHash.substr(0, kSaltLength), password);
  // The length of a valid hash is no secret; the position of the first
  // differing character must not show in the time taken.
  if (computed.size() != storedHash.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < computed.size(); ++i) {
    difference |= static_cast<unsigned char>(computed[i] ^ storedHash[i]);
  }
  return difference == 0;
}
