// The publisher's signatures of downloaded updates: beside each update
// package and the set-up program, the file of the same name plus ".sig"
// holds the raw 64-byte Ed25519 detached signature of that file's exact
// bytes, made with the publisher's secret key. The public key is pinned in
// the station's installation settings (installation_settings.h).
#pragma once

#include <string>

inline constexpr char kSignatureExt[] = ".sig";
inline constexpr size_t kSignatureSize = 64;
inline constexpr size_t kPublicKeySize = 32;

inline constexpr char _SSignatureMissing[] =
    "Файл %s не может быть установлен: нет подписи издателя (%s).";
inline constexpr char _SSignatureBad[] =
    "Файл %s не может быть установлен: подпись издателя неверна.";
inline constexpr char _SBadPublicKey[] = "Ключ издателя (параметр %s) задан некорректно.";

// The 32 key bytes of standard Base64 Text (blanks around it ignored);
// false for any other text.
bool DecodePublicKey(const std::string& Text, std::string& Key);
// Whether Signature (64 bytes) is the signature of File's bytes under Key
// (32 bytes); false too when File cannot be read.
bool IsFileSignatureValid(const std::string& File, const std::string& Signature,
                          const std::string& Key);
// File's own signature file (File + ".sig") checked under the Base64
// PublicKey; raises EError naming File when the signature file is missing or
// not 64 bytes, the signature does not verify, or the key is malformed.
void CheckFileSignature(const std::string& File, const std::string& PublicKey);
// CheckFileSignature under the key the installation pins; nothing when it
// pins none.
void CheckPublisherSignature(const std::string& File);
