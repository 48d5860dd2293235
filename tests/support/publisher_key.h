// The publisher's side of signed updates for tests: an Ed25519 key pair made
// by the test that signs files as the update source publishes them, and the
// station's installation settings in a folder of the test's own for as long
// as the object lives.
#pragma once

#include <sodium.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "app/update/installation_settings.h"
#include "app/update/update_signature.h"
#include "tests/support/file_bytes.h"

namespace testsupport {

struct KeyPair {
  KeyPair() {
    if (sodium_init() < 0) abort();
    crypto_sign_keypair(publicKey, secretKey);
  }
  std::string PublicBase64() const {
    char
        text[sodium_base64_ENCODED_LEN(crypto_sign_PUBLICKEYBYTES, sodium_base64_VARIANT_ORIGINAL)];
    return sodium_bin2base64(text, sizeof text, publicKey, sizeof publicKey,
                             sodium_base64_VARIANT_ORIGINAL);
  }
  // The detached signature of Bytes.
  std::string Signature(const std::string& Bytes) const {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(Bytes.data()),
                         Bytes.size(), secretKey);
    return std::string(reinterpret_cast<char*>(signature), sizeof signature);
  }
  // File + ".sig": the signature of File's bytes.
  void Sign(const std::string& File) const {
    WriteFile(File + kSignatureExt, Signature(ReadFile(File)));
  }
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
  unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
};

// Points the program at Folder + "/installation.ini" (absent until Write).
class ScopedInstallationSettings {
 public:
  explicit ScopedInstallationSettings(const std::string& Folder)
      : file_(Folder + "/installation.ini") {
    const char* saved = getenv(kInstallationSettingsVariable);
    had_ = saved != nullptr;
    if (had_) saved_ = saved;
    setenv(kInstallationSettingsVariable, file_.c_str(), 1);
  }
  ~ScopedInstallationSettings() {
    if (had_)
      setenv(kInstallationSettingsVariable, saved_.c_str(), 1);
    else
      unsetenv(kInstallationSettingsVariable);
  }
  ScopedInstallationSettings(const ScopedInstallationSettings&) = delete;
  ScopedInstallationSettings& operator=(const ScopedInstallationSettings&) = delete;

  // The tests' sources are local servers without encryption, so they are
  // allowed unless a test says otherwise.
  void Write(const std::string& Key, const std::string& Type = "",
             const std::string& DownloadDir = "", bool AllowPlainSource = true) const {
    WriteFile(file_, "[PARAMETERS]\r\n" + std::string(kInstallPublicKey) + "=" + Key + "\r\n" +
                         kInstallTypeKey + "=" + Type + "\r\n" + kInstallDownloadDirKey + "=" +
                         DownloadDir + "\r\n" + kInstallAllowPlainSourceKey + "=" +
                         (AllowPlainSource ? "1" : "0") + "\r\n");
    chmod(file_.c_str(), 0644);
  }
  const std::string& file() const { return file_; }

 private:
  std::string file_;
  std::string saved_;
  bool had_ = false;
};

}  // namespace testsupport
