#include "dblayer/records/operation_password.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "descriptions/common_db_utils.h"
#include "lib/crypto/secure_random.h"
#include "platform/os/codepage.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/md5.h"

namespace {

constexpr char _SSecretUnread[] = "Не удалось прочитать секрет паролей операций \"%s\": %s.";
constexpr char _SSecretUntrusted[] =
    "Секрет паролей операций \"%s\" не принят: файл может изменить не только администратор.";
constexpr char _SSecretTooShort[] =
    "Секрет паролей операций \"%s\" не принят: он короче %d символов.";
constexpr char _SSecretUnwritten[] = "Не удалось записать секрет паролей операций \"%s\": %s.";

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

bool IsDefaultOperationSecretInUse() { return Secret() == kDefaultOperationSecret; }

bool LoadOperationPasswordSecret(const std::string& file) {
  // Checked on the open file itself, so that it cannot be swapped between
  // the look and the read.
  const int fd = ::open(os::Cp1251ToUtf8(file).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT)
      LogMessage(Format(_SSecretUnread, file.c_str(), os::ErrorText(errno).c_str()));
    return false;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st, dir;
  const bool ownerTrusted =
      ::fstat(fd, &st) == 0 &&
      (st.st_uid == 0 ||
       (::stat(os::Cp1251ToUtf8(ParentOf(file)).c_str(), &dir) == 0 && dir.st_uid == st.st_uid));
  if (!ownerTrusted || !S_ISREG(st.st_mode) || (st.st_mode & 022) != 0) {
    LogMessage(Format(_SSecretUntrusted, file.c_str()));
    return false;
  }
  std::string text(256, '\0');
  const ssize_t n = ::read(fd, text.data(), text.size());
  if (n < 0) {
    LogMessage(Format(_SSecretUnread, file.c_str(), os::ErrorText(errno).c_str()));
    return false;
  }
  text.resize(static_cast<size_t>(n));
  text = TrimSp(text.substr(0, text.find_first_of("\r\n")));
  if (text.size() < kMinOperationSecretLength) {
    LogMessage(Format(_SSecretTooShort, file.c_str(), static_cast<int>(kMinOperationSecretLength)));
    return false;
  }
  Secret() = text;
  return true;
}

void MakeOperationPasswordSecretFile(const std::string& file) {
  unsigned char bytes[24];
  FillRandomOrRaise(bytes, sizeof bytes);
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  text += '\n';
  if (const int err = os::ReplaceFile(*os::CurrentFileSystem(), file, text.data(), text.size());
      err != 0)
    throw EError(Format(_SSecretUnwritten, file.c_str(), os::ErrorText(err).c_str()));
}

void PasswordForOperationEx(const std::string& table, uint32_t projectId, uint16_t date,
                            std::string& password) {
  std::string message;
  PutFixed32(&message, projectId);
  PutFixed32(&message, date);
  const std::string name = table.substr(0, kMaxTableName);
  message.push_back(static_cast<char>(name.size()));
  message += name;
  const auto digest = HmacMd5(Secret(), message);
  const auto number =
      static_cast<int32_t>(DecodeFixed32(reinterpret_cast<const char*>(digest.data())));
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
