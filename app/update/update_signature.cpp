#include "app/update/update_signature.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/update/installation_settings.h"
#include "core/exceptions/exceptions.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"

namespace {

// The file's bytes, mapped for as long as it lives: a package is verified
// in one call without holding a copy of it.
class MappedFile {
 public:
  explicit MappedFile(const std::string& File) {
    fd_ = open(os::Cp1251ToUtf8(File).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return;
    size_ = static_cast<size_t>(st.st_size);
    ok_ = true;
    if (size_ == 0) return;
    void* data = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (data == MAP_FAILED) {
      ok_ = false;
      return;
    }
    data_ = data;
  }
  ~MappedFile() {
    if (data_ != nullptr) munmap(data_, size_);
    if (fd_ >= 0) close(fd_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  bool ok() const { return ok_; }
  const unsigned char* data() const {
    static const unsigned char kNone = 0;
    return data_ != nullptr ? static_cast<const unsigned char*>(data_) : &kNone;
  }
  size_t size() const { return size_; }

 private:
  int fd_ = -1;
  void* data_ = nullptr;
  size_t size_ = 0;
  bool ok_ = false;
};

}  // namespace

bool DecodePublicKey(const std::string& Text, std::string& Key) {
  if (sodium_init() < 0) return false;
  const size_t first = Text.find_first_not_of(" \t\r\n");
  const std::string text = first == std::string::npos
                               ? std::string()
                               : Text.substr(first, Text.find_last_not_of(" \t\r\n") - first + 1);
  unsigned char key[kPublicKeySize + 1];
  size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(key, sizeof key, text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size() || length != kPublicKeySize)
    return false;
  Key.assign(reinterpret_cast<const char*>(key), length);
  return true;
}

bool IsFileSignatureValid(const std::string& File, const std::string& Signature,
                          const std::string& Key) {
  if (sodium_init() < 0 || Signature.size() != kSignatureSize || Key.size() != kPublicKeySize)
    return false;
  const MappedFile file(File);
  return file.ok() && crypto_sign_verify_detached(
                          reinterpret_cast<const unsigned char*>(Signature.data()), file.data(),
                          file.size(), reinterpret_cast<const unsigned char*>(Key.data())) == 0;
}

void CheckFileSignature(const std::string& File, const std::string& PublicKey) {
  std::string key;
  if (!DecodePublicKey(PublicKey, key)) throw EError(Format(_SBadPublicKey, kInstallPublicKey));
  const std::string signatureFile = File + kSignatureExt;
  std::string signature;
  if (os::ReadWholeFile(*os::CurrentFileSystem(), signatureFile, &signature) != 0)
    throw EError(Format(_SSignatureMissing, File.c_str(), signatureFile.c_str()));
  if (!IsFileSignatureValid(File, signature, key))
    throw EError(Format(_SSignatureBad, File.c_str()));
}

void CheckPublisherSignature(const std::string& File) {
  const std::string key = ReadInstallationSettings().PublicKey;
  if (!key.empty()) CheckFileSignature(File, key);
}
