#include "dblayer/records/operation_password.h"

#include <array>
#include <cstring>

#include "core/dates/sdate.h"
#include "descriptions/common_db_utils.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/md5.h"

namespace {

constexpr size_t kBlock = 64;
constexpr size_t kPasswordLength = 6;
constexpr size_t kMaxTableName = 8;

std::string& Secret() {
  static std::string secret = kDefaultOperationSecret;
  return secret;
}

std::array<uint8_t, 16> Md5(const std::string& a, const std::string& b) {
  MD5Context context;
  MD5Init(context);
  MD5Update(context, a.data(), a.size());
  MD5Update(context, b.data(), b.size());
  MD5Final(context);
  return context.digest;
}

// HMAC (RFC 2104) over MD5.
std::array<uint8_t, 16> HmacMd5(const std::string& key, const std::string& message) {
  std::string k = key;
  if (k.size() > kBlock) {
    const auto digest = Md5(k, std::string());
    k.assign(digest.begin(), digest.end());
  }
  k.resize(kBlock, '\0');
  std::string inner(kBlock, '\0'), outer(kBlock, '\0');
  for (size_t i = 0; i < kBlock; ++i) {
    inner[i] = static_cast<char>(k[i] ^ 0x36);
    outer[i] = static_cast<char>(k[i] ^ 0x5c);
  }
  const auto innerDigest = Md5(inner, message);
  return Md5(outer, std::string(innerDigest.begin(), innerDigest.end()));
}

}  // namespace

void SetOperationPasswordSecret(const std::string& secret) { Secret() = secret; }

const std::string& OperationPasswordSecret() { return Secret(); }

void PasswordForOperationEx(const std::string& table, uint32_t projectId, uint16_t date, std::string& password) {
  std::string message;
  PutFixed32(&message, projectId);
  PutFixed32(&message, date);
  const std::string name = table.substr(0, kMaxTableName);
  message.push_back(static_cast<char>(name.size()));
  message += name;
  const auto digest = HmacMd5(Secret(), message);
  const auto number = static_cast<int32_t>(DecodeFixed32(reinterpret_cast<const char*>(digest.data())));
  password = std::to_string(number).substr(0, kPasswordLength);
}

void PasswordForOperation(const std::string& table, std::string& password) {
  PasswordForOperationEx(table, GetProjectId(), static_cast<uint16_t>(Today()), password);
}

bool CheckOperationPassword(const std::string& table, const std::string& answer) {
  std::string expected;
  PasswordForOperation(table, expected);
  // Every byte is looked at whatever the answer, so the time spent tells
  // nothing about how much of it was right.
  uint8_t difference = answer.size() == expected.size() ? 0 : 1;
  for (size_t i = 0; i < expected.size(); ++i) {
    const char given = i < answer.size() ? answer[i] : '\0';
    difference |= static_cast<uint8_t>(given ^ expected[i]);
  }
  return difference == 0;
}
