/*
 * Seals small secrets with AES-256-GCM under one random key per account and opens them again.
 * Sealing locates the key file, reads the key or creates it when the file is missing, draws a new
 * nonce and runs the cipher; opening goes the same way but never creates a key. The cipher
 * functions touch no file and keep no state, so the key file, read again on each call, is what
 * ties a seal to a later opening. File errors travel up as errno values, while the cipher
 * functions report failure by an empty string or false.
 */
#include "platform/os/data_protection.h"

#include <openssl/evp.h>

#include <cerrno>
#include <memory>

#include "platform/os/data_folder.h"
#include "platform/os/file.h"
#include "platform/os/random.h"

namespace os {
namespace {

// Lets the early returns in the cipher functions release the OpenSSL context on every path.
struct CipherFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}
unsigned char* Bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

int KeyFileName(std::string* path) {
  std::string folder;
  if (const int err = UserDataFolder(&folder); err != 0) return err;
  *path = folder + "/" + kSealKeyFileName;
  return 0;
}

// A key file of the wrong size gives EINVAL, not ENOENT, so ProtectData reports it and does not go
// on to create a key.
int ReadKey(const std::string& path, std::string* key) {
  if (const int err = ReadWholeFile(*CurrentFileSystem(), path, key); err != 0) return err;
  return key->size() == kSealKeySize ? 0 : EINVAL;
}

// Makes the key file unless another process was first; either way *key is
// the one key of the account afterwards.
int CreateKey(const std::string& path, std::string* key) {
  FileSystem& fs = *CurrentFileSystem();
  std::string fresh(kSealKeySize, '\0');
  if (const int err = FillRandom(fresh.data(), fresh.size()); err != 0) return err;
  // The temporary file is made in the key's own folder, so the rename stays within one folder and
  // needs no copying.
  const size_t slash = path.rfind('/');
  const std::string folder = path.substr(0, slash);
  std::string temp;
  std::unique_ptr<File> file;
  if (const int err = fs.CreateTemp(folder, "key-", &temp, &file); err != 0) return err;
  // The first error wins, but Close runs in any case. Syncing comes before the rename so that the
  // final name does not appear ahead of the key's bytes.
  int err = WriteAll(*file, 0, fresh.data(), fresh.size());
  if (err == 0) err = file->Sync();
  const int closed = file->Close();
  if (err == 0) err = closed;
  // With replacing off, a process that comes second gets EEXIST here, drops its own fresh key and
  // reads the winner's.
  if (err == 0) err = fs.Rename(temp, path, false);
  if (err != 0) fs.Unlink(temp);
  if (err == EEXIST) return ReadKey(path, key);
  if (err != 0) return err;
  fs.SyncDir(folder);
  *key = std::move(fresh);
  return 0;
}

}  // namespace

std::string SealWithKey(std::string_view key, std::string_view nonce, std::string_view plain) {
  if (key.size() != kSealKeySize || nonce.size() != kSealNonceSize) return {};
  // A 10-byte secret gives 4 + 12 + 10 + 16 = 42 bytes, with the tag starting at 26.
  std::string sealed(kSealDataOffset + plain.size() + kSealTagSize, '\0');
  sealed.replace(0, kSealMagicSize, kSealMagic, kSealMagicSize);
  sealed.replace(kSealNonceOffset, kSealNonceSize, nonce);
  CipherPtr c(EVP_CIPHER_CTX_new());
  int n = 0;
  // The nonce length must be set before the nonce itself is passed in. The update with a null
  // output feeds the magic as authenticated data only, and the tag can be fetched only after the
  // final call.
  if (!c || EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, kSealNonceSize, nullptr) != 1 ||
      EVP_EncryptInit_ex(c.get(), nullptr, nullptr, Bytes(key), Bytes(nonce)) != 1 ||
      EVP_EncryptUpdate(c.get(), nullptr, &n, Bytes(sealed), kSealMagicSize) != 1 ||
      EVP_EncryptUpdate(c.get(), Bytes(sealed) + kSealDataOffset, &n, Bytes(plain),
                        static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(c.get(), Bytes(sealed) + kSealDataOffset + n, &n) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kSealTagSize,
                          Bytes(sealed) + kSealDataOffset + plain.size()) != 1)
    return {};
  return sealed;
}

bool OpenWithKey(std::string_view key, std::string_view sealed, std::string* plain) {
  // The length test also keeps the subtraction below from wrapping: 32 bytes is the shortest
  // input, an empty secret.
  if (key.size() != kSealKeySize || sealed.size() < kSealDataOffset + kSealTagSize ||
      sealed.substr(0, kSealMagicSize) != std::string_view(kSealMagic, kSealMagicSize))
    return false;
  const size_t length = sealed.size() - kSealDataOffset - kSealTagSize;
  std::string out(length, '\0');
  // A copy, because the control call takes a pointer to non-const data.
  std::string tag(sealed.substr(kSealDataOffset + length));
  CipherPtr c(EVP_CIPHER_CTX_new());
  int n = 0;
  // The final call is the one that checks the tag, so the deciphered bytes stay in a local string
  // and *plain is left untouched on failure.
  if (!c || EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, kSealNonceSize, nullptr) != 1 ||
      EVP_DecryptInit_ex(c.get(), nullptr, nullptr, Bytes(key),
                         Bytes(sealed.substr(kSealNonceOffset))) != 1 ||
      EVP_DecryptUpdate(c.get(), nullptr, &n, Bytes(sealed), kSealMagicSize) != 1 ||
      EVP_DecryptUpdate(c.get(), Bytes(out), &n, Bytes(sealed.substr(kSealDataOffset)),
                        static_cast<int>(length)) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kSealTagSize, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(c.get(), Bytes(out) + n, &n) != 1)
    return false;
  *plain = std::move(out);
  return true;
}

int ProtectData(std::string_view plain, std::string* sealed) {
  std::string path, key;
  if (const int err = KeyFileName(&path); err != 0) return err;
  int err = ReadKey(path, &key);
  if (err == ENOENT) err = CreateKey(path, &key);
  if (err != 0) return err;
  // GCM loses its protection when a nonce repeats under one key, hence new random bytes for each
  // seal.
  std::string nonce(kSealNonceSize, '\0');
  if (const int rnd = FillRandom(nonce.data(), nonce.size()); rnd != 0) return rnd;
  *sealed = SealWithKey(key, nonce, plain);
  // Even an empty secret seals to 32 bytes, so an empty result can only mean failure.
  return sealed->empty() ? EIO : 0;
}

int UnprotectData(std::string_view sealed, std::string* plain) {
  std::string path, key;
  if (const int err = KeyFileName(&path); err != 0) return err;
  // ENOENT is returned as it is: a key made now could not open bytes sealed earlier.
  if (const int err = ReadKey(path, &key); err != 0) return err;
  return OpenWithKey(key, sealed, plain) ? 0 : EBADMSG;
}

}  // namespace os
