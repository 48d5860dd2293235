// The cipher object and string encryption.
#include "lib/crypto/cryptograph.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "core/exceptions/exceptions.h"

namespace {

constexpr int kRounds = 32;

template <class Array>
void CopyPrefix(Array& to, const std::string& s, const char* what) {
  // The copy below reads a fixed number of bytes, so the length must be proved first; bytes of a
  // longer string past that number are ignored.
  Contract(s.size() >= to.size(), what);
  std::copy_n(reinterpret_cast<const uint8_t*>(s.data()), to.size(), to.begin());
}

template <class Array>
std::string AsString(const Array& a) {
  return std::string(reinterpret_cast<const char*>(a.data()), a.size());
}

std::string Process(const std::string& s, const std::string& key, const std::string& table,
                    bool encrypt) {
  // An empty text returns before the key and table are looked at, so their lengths are not checked
  // in that case.
  if (s.empty()) return std::string();
  // A new object per call starts from a zero synchro, so equal text, key and table give equal
  // output, and decryption starts where encryption did.
  Owned<tCryptograph> c = MakeOwned<tCryptograph>();
  c->SetKeyAsString(key);
  c->SetCTabAsString(table);
  // Gamma with feedback lets the cipher of a zero-padded last block be cut.
  std::string buffer = s;
  // Rounds up to whole blocks: 13 bytes become (13 + 7) / 8 * 8 = 16, while 16 stay 16.
  buffer.resize((s.size() + kGostBlockSize - 1) / kGostBlockSize * kGostBlockSize, '\0');
  if (encrypt) {
    c->EncryptData(buffer.data(), buffer.size() / kGostBlockSize);
  } else {
    c->DecryptData(buffer.data(), buffer.size() / kGostBlockSize);
  }
  buffer.resize(s.size());
  return buffer;
}

std::mutex configMutex;
std::optional<TCryptConfig> config;  // the default is made on first use

// The caller must hold configMutex, and may use the returned reference only while holding it.
TCryptConfig& ConfigLocked() {
  if (!config) {
    TGostKey key;
    RandomCKey(key);
    config = TCryptConfig{AsString(key), AsString(kGostCTabParamZ)};
  }
  return *config;
}

}  // namespace

// Expands the zero table at once, so that expanded_ matches ctab_ from the start.
tCryptograph::tCryptograph() { EXPANDCRYPTOTAB(expanded_, ctab_); }

void tCryptograph::SetKey(const TGostKey& key) {
  key_ = key;
  // The schedule is derived from the key, so both must change together; the synchro is left as it
  // is.
  GetCKey32(key_, schedule_);
}

void tCryptograph::SetKeyAsString(const std::string& s) {
  TGostKey key;
  CopyPrefix(key, s, "Ключ шифрования короче 32 байт.");
  SetKey(key);
}

std::string tCryptograph::GetKeyAsString() const { return AsString(key_); }

void tCryptograph::SetCTab(const TGostCTab& table) {
  ctab_ = table;
  EXPANDCRYPTOTAB(expanded_, ctab_);
}

void tCryptograph::SetCTabAsString(const std::string& s) {
  TGostCTab table;
  CopyPrefix(table, s, "Таблица замен короче 128 байт.");
  SetCTab(table);
}

std::string tCryptograph::GetCTabAsString() const { return AsString(ctab_); }

void tCryptograph::CreateRandomKey() {
  TGostKey key;
  RandomCKey(key);
  SetKey(key);
}

void tCryptograph::EncryptData(void* buffer, size_t blocks) {
  GAMMALE(blocks, static_cast<uint8_t*>(buffer), expanded_, synchro_, kRounds, schedule_);
}

void tCryptograph::DecryptData(void* buffer, size_t blocks) {
  // The mode runs the block cipher forwards in both directions, so decryption takes the same
  // schedule as encryption.
  GAMMALD(blocks, static_cast<uint8_t*>(buffer), expanded_, synchro_, kRounds, schedule_);
}

void tCryptograph::ResetSynchroData() { synchro_.fill(0); }

std::string EncryptString(const std::string& s, const std::string& key, const std::string& table) {
  return Process(s, key, table, true);
}

std::string DecryptString(const std::string& s, const std::string& key, const std::string& table) {
  return Process(s, key, table, false);
}

TCryptConfig GetCryptConfig() {
  std::lock_guard lock(configMutex);
  // The return value is copied before the lock is released.
  return ConfigLocked();
}

void SetCryptConfig(const TCryptConfig& value) {
  // Unlike the setters of tCryptograph, this demands exact lengths; a refused value leaves the
  // previous configuration in place.
  Contract(value.key.size() == kGostKeySize, "Ключ шифрования должен иметь длину 32 байта.");
  Contract(value.table.size() == kGostCTabSize, "Таблица замен должна иметь длину 128 байт.");
  std::lock_guard lock(configMutex);
  config = value;
}

std::string StdEncryptString(const std::string& s) {
  // One snapshot supplies both key and table, so a concurrent SetCryptConfig cannot mix two
  // configurations.
  const TCryptConfig c = GetCryptConfig();
  return EncryptString(s, c.key, c.table);
}

std::string StdDecryptString(const std::string& s) {
  const TCryptConfig c = GetCryptConfig();
  return DecryptString(s, c.key, c.table);
}
