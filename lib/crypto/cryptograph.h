// The cipher object: key, substitution table and the feedback register of
// GOST 28147-89 gamma with feedback, and the string encryption built on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/crypto/gost.h"
#include "platform/rtl/object.h"

// Holds a key with its 32-round encryption schedule, a substitution table with
// its expanded form, and the synchro (all zero after creation and after
// ResetSynchroData), which is carried over from one call to the next so that a
// long text may be processed in pieces. The key and table start all zero:
// callers set both before use.
class tCryptograph : public TObject {
  KALO_CLASS(tCryptograph, TObject)
 public:
  tCryptograph();

  void SetKey(const TGostKey& key);
  // Uses the first 32 bytes of `s`; raises ESContractViolated when `s` is
  // shorter.
  void SetKeyAsString(const std::string& s);
  std::string GetKeyAsString() const;

  void SetCTab(const TGostCTab& table);
  // Uses the first 128 bytes of `s`; raises ESContractViolated when `s` is
  // shorter.
  void SetCTabAsString(const std::string& s);
  std::string GetCTabAsString() const;

  // A random key (RandomCKey), then SetKey.
  void CreateRandomKey();

  // Gamma with feedback over `blocks` 8-byte blocks at `buffer`, in place.
  void EncryptData(void* buffer, size_t blocks);
  void DecryptData(void* buffer, size_t blocks);
  void ResetSynchroData();

  const TGostSynchro& Synchro() const { return synchro_; }

 private:
  TGostSynchro synchro_{};
  TGostKey key_{};
  TGostSchedule schedule_{};
  TGostCTab ctab_{};
  TGostExpandedTab expanded_{};
};

// Encrypts / decrypts `s` with gamma with feedback from a zero synchro; the
// result has the length of `s` (the last partial block is padded with zero
// bytes for the cipher and cut back afterwards). `key` and `table` must hold
// at least 32 and 128 bytes (ESContractViolated otherwise).
std::string EncryptString(const std::string& s, const std::string& key, const std::string& table);
std::string DecryptString(const std::string& s, const std::string& key, const std::string& table);

// The library's standard key and substitution table, used by
// StdEncryptString / StdDecryptString. Their output never leaves the process
// (for example a logged-in user's password kept in memory), so by default the
// key is drawn at random once per process and the table is the substitution
// table of the published parameter set "id-tc26-gost-28147-param-Z"; a
// program that needs fixed values sets them at its start.
struct TCryptConfig {
  std::string key;    // 32 bytes
  std::string table;  // 128 bytes, one 4-bit value per byte
};
// A copy of the current configuration; the first call creates the default.
TCryptConfig GetCryptConfig();
// Replaces the configuration; raises ESContractViolated when the key is not
// 32 bytes or the table not 128 bytes. Safe to call from any thread.
void SetCryptConfig(const TCryptConfig& config);

std::string StdEncryptString(const std::string& s);
std::string StdDecryptString(const std::string& s);
