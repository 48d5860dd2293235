// The table cipher.
#include "engine/base/cipher.h"

#include <algorithm>
#include <cstring>

#include "engine/base/exceptions.h"

namespace {

tCipherTables gTables = kDefaultCipherTables;

uint16_t Rotl16(uint16_t w) { return static_cast<uint16_t>((w << 1) | (w >> 15)); }
uint16_t Rotr16(uint16_t w) { return static_cast<uint16_t>((w >> 1) | (w << 15)); }

uint16_t Word(const uint8_t* b, int i) {
  return static_cast<uint16_t>(b[2 * i] | (b[2 * i + 1] << 8));
}
void SetWord(uint8_t* b, int i, uint16_t w) {
  b[2 * i] = static_cast<uint8_t>(w);
  b[2 * i + 1] = static_cast<uint8_t>(w >> 8);
}

bool IsZero(const tPSWD& p) {
  for (uint8_t b : p.bytes) {
    if (b != 0) return false;
  }
  return true;
}

}  // namespace

const tCipherTables& CipherTables() { return gTables; }

void SetCipherTables(const tCipherTables& tables) {
  for (uint8_t b : tables.mask) {
    if (b == 0) throw EKSCException(kKsBadOperand);
  }
  gTables = tables;
}

void amPreparePswd(tPSWD& p, const std::string& text) {
  std::memset(p.bytes, 0, sizeof p.bytes);
  // The password is a zero-terminated text: a zero byte ends it, as it ended
  // the passwords of the tables already written.
  const size_t length = std::min<size_t>(text.find('\0'), text.size());
  if (length == 0) return;
  const tCipherTables& t = CipherTables();
  for (size_t i = 0; i < 8; ++i) {
    p.bytes[i] = i < length ? static_cast<uint8_t>(text[i]) : t.pad[i];
  }
  SetWord(p.bytes, 0, Rotr16(Word(p.bytes, 0)));
  SetWord(p.bytes, 1, Rotl16(Word(p.bytes, 1)));
  SetWord(p.bytes, 2, Rotr16(Word(p.bytes, 2)));
  SetWord(p.bytes, 3, Rotl16(Word(p.bytes, 3)));
  for (size_t i = 0; i < 8; ++i) p.bytes[i] ^= t.mask[i];
}

void PwdToStr(PtPSWD p, std::string& s) {
  s.clear();
  if (amPswdAddr(p) == nullptr) return;
  uint8_t b[8];
  for (size_t i = 0; i < 8; ++i) b[i] = p->bytes[i] ^ CipherTables().mask[i];
  SetWord(b, 0, Rotl16(Word(b, 0)));
  SetWord(b, 1, Rotr16(Word(b, 1)));
  SetWord(b, 2, Rotl16(Word(b, 2)));
  SetWord(b, 3, Rotr16(Word(b, 3)));
  s.assign(reinterpret_cast<const char*>(b), 8);
}

PtPSWD amPswdAddr(PtPSWD p) { return p != nullptr && !IsZero(*p) ? p : nullptr; }

void amInitPswd(const tPSWD& p, int32_t c1, int32_t c2, PASS& s) {
  s.c1 = c1;
  s.c2 = c2;
  s.pswd = p;
  amMakeKey(s);
}

void amNextPswd(PASS& s) {
  s.c1 = static_cast<int32_t>(static_cast<uint32_t>(s.c1) + 1);
  amMakeKey(s);
}

void amMakeKey(PASS& s) {
  const auto c1 = static_cast<uint32_t>(s.c1);
  const auto c2 = static_cast<uint32_t>(s.c2);
  const auto f = static_cast<uint16_t>((c2 >> 16) | (c2 & 0xFFFF));
  const auto fSwapped = static_cast<uint16_t>((f << 8) | (f >> 8));
  uint32_t e = ((c1 >> 8) & 0xFFFF) + fSwapped;
  if (e > 0xFFFF) e = (e & 0xFFFF) + 1;  // end-around carry
  const uint16_t low = static_cast<uint16_t>(c1 & 0xFF);
  const auto ew = static_cast<uint16_t>(e + low);
  const auto b = static_cast<uint16_t>(low * 257);
  const auto minusB = static_cast<uint16_t>(-b);
  SetWord(s.key, 0, static_cast<uint16_t>(ew ^ minusB));
  SetWord(s.key, 1, static_cast<uint16_t>(Rotl16(ew) - b));
  SetWord(s.key, 2, minusB);
  SetWord(s.key, 3, static_cast<uint16_t>(Rotr16(ew) + b));
  for (size_t i = 0; i < 8; ++i) s.key[i] ^= s.pswd.bytes[i];
}

void amCryptData(void* buf, uint8_t keyOffset, uint32_t len, const PASS& s) {
  auto* p = static_cast<uint8_t*>(buf);
  for (uint32_t i = 0; i < len; ++i) p[i] ^= s.key[(keyOffset + i) % 8];
}

uint8_t amCryptoChar(PtPSWD p, int16_t n) {
  if (amPswdAddr(p) == nullptr) return 0;
  const auto u = static_cast<uint16_t>(n);
  const auto folded = static_cast<uint16_t>((u & 0xFF00) | ((u + (u >> 8)) & 0xFF));
  const int i = folded % 8;
  const int k = (folded >> 1) % 8;
  const uint8_t byte = p->bytes[i];
  const auto c = static_cast<uint8_t>(k == 0 ? byte : (byte >> k) | (byte << (8 - k)));
  const uint8_t m = CipherTables().mask[i];
  return c == m ? c : static_cast<uint8_t>(c ^ m);
}

void amCryptAsso(void* buf, uint32_t len, uint8_t b) {
  // Word by word: every index search deciphers whole blocks of keys.
  auto* p = static_cast<uint8_t*>(buf);
  const uint64_t mask = 0x0101010101010101ULL * b;
  uint32_t i = 0;
  for (; i + sizeof mask <= len; i += sizeof mask) {
    uint64_t w;
    std::memcpy(&w, p + i, sizeof w);
    w ^= mask;
    std::memcpy(p + i, &w, sizeof w);
  }
  for (; i < len; ++i) p[i] ^= b;
}
