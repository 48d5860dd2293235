#include "descriptions/md5_digest.h"

#include "platform/rtl/md5.h"

TMD5Digest MD5Digest(const void* data, size_t size) {
  MD5Context context;
  MD5Init(context);
  MD5Update(context, data, size);
  MD5Final(context);
  return context.digest;
}

TMD5Digest MD5StrDigest(std::string_view text) { return MD5Digest(text.data(), text.size()); }

std::string MD5DigestToString(const TMD5Digest& digest) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(32);
  for (const uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

std::string MD5String(const void* data, size_t size) {
  return MD5DigestToString(MD5Digest(data, size));
}

std::string MD5StrString(std::string_view text) { return MD5DigestToString(MD5StrDigest(text)); }

std::string MD5_Raw(const TMD5Digest& digest) {
  return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}
