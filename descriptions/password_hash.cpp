#include "descriptions/password_hash.h"

#include "core/exceptions/exceptions.h"
#include "descriptions/md5_digest.h"
#include "lib/checksum/base64.h"
#include "lib/crypto/secure_random.h"
#include "platform/os/codepage.h"

namespace {

constexpr size_t kSaltLength = 10;
constexpr size_t kPepperLength = 9;
constexpr int kRounds = 1000;
// The standard Base64 alphabet without its last character "/".
constexpr std::string_view kSaltAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

std::string& Pepper() {
  static std::string pepper = "4QWTZK71M";
  return pepper;
}

}  // namespace

const std::string& PasswordHashPepper() { return Pepper(); }

void SetPasswordHashPepper(std::string_view pepper) {
  bool valid = pepper.size() == kPepperLength;
  for (const char c : pepper) valid = valid && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'));
  if (!valid) {
    throw EError("Примесь хэша паролей должна состоять из 9 цифр или заглавных латинских букв");
  }
  Pepper() = pepper;
}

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
  std::string encoded;
  Base64Encode(x, encoded, kBase64NoPadding | kBase64NoLineBreaks);
  return std::string(salt) + encoded;
}

std::string GetPasswordHash(std::string_view password) {
  std::string salt(kSaltLength, '\0');
  for (char& c : salt) c = kSaltAlphabet[RandomBelow(kSaltAlphabet.size())];
  return PasswordHashWithSalt(salt, password);
}

bool ComparePassword(std::string_view password, std::string_view storedHash) {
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
