// The table cipher: prepared table passwords, the per-record key and the
// associator page byte.
//
// This cipher is obfuscation, not protection. Its keys are derived from a
// password of at most 8 characters through two fixed tables and a few word
// operations, and data is XORed with an 8-byte key (pages with one byte), so
// anyone holding the engine or a few known bytes of plaintext can read the
// data. It keeps casual readers out of the table files and keeps the files
// readable by every installation that uses the same tables; nothing that
// needs secrecy should rely on it.
//
// Layouts (16-bit words are little-endian words of an 8-byte block: word 0 =
// bytes 0-1 ... word 3 = bytes 6-7; word arithmetic is modulo 2^16, rotations
// are by one bit within 16 bits):
//   tPSWD  8 bytes   the prepared password; all zero = no password
//   PASS   24 bytes  key (8), prepared password (8), C1 (int32), C2 (int32)
#pragma once

#include <cstdint>
#include <string>

// The two 8-byte tables of the cipher: `pad` fills a password shorter than 8
// characters position for position, `mask` is XORed over the prepared
// password and decides the page byte. Data enciphered with one pair can only
// be read with the same pair.
struct tCipherTables {
  uint8_t pad[8];
  uint8_t mask[8];
};

// The engine's default tables.
inline constexpr tCipherTables kDefaultCipherTables = {
    {0x4B, 0x65, 0x73, 0x74, 0x61, 0x72, 0x31, 0x39},
    {0xA7, 0x3C, 0x5E, 0x91, 0xD2, 0x6B, 0x18, 0xE4},
};

// The tables in use (a setting of the engine; default kDefaultCipherTables).
const tCipherTables& CipherTables();
// Replaces the tables for the whole process; set once at start-up, before any
// table is opened. Raises EKSCException(-5) when the mask holds a zero byte
// (a zero would let a page byte of a protected table be 0, i.e. plain).
void SetCipherTables(const tCipherTables& tables);

struct tPSWD {
  uint8_t bytes[8];
};
using PtPSWD = const tPSWD*;

struct PASS {
  uint8_t key[8];
  tPSWD pswd;
  int32_t c1;
  int32_t c2;
};

// P := the prepared form of `text` (at most 8 characters are used; a zero
// byte ends the text); an empty text gives 8 zero bytes (no password).
void amPreparePswd(tPSWD& p, const std::string& text);
// The padded password text (8 characters) of `p`; empty when `p` is nullptr or
// holds no password.
void PwdToStr(PtPSWD p, std::string& s);
// `p` when it holds a password, else nullptr.
PtPSWD amPswdAddr(PtPSWD p);

// Stores c1, c2 and `p` in `s` and derives the key.
void amInitPswd(const tPSWD& p, int32_t c1, int32_t c2, PASS& s);
// c1 := c1 + 1 and derives the key again.
void amNextPswd(PASS& s);
// Derives s.key from s.c1, s.c2 and s.pswd.
void amMakeKey(PASS& s);
// XORs byte i of `buf` with key byte (keyOffset + i) mod 8; applying it twice
// restores the data. Records are enciphered after their 3-byte number
// (buf = record + 3, keyOffset = 3, c1 = record number, c2 = record length).
void amCryptData(void* buf, uint8_t keyOffset, uint32_t len, const PASS& s);
// The page byte of page (element) `n`; 0 when `p` is nullptr or holds no
// password, otherwise never 0.
uint8_t amCryptoChar(PtPSWD p, int16_t n);
// XORs every byte of `buf` with `b`.
void amCryptAsso(void* buf, uint32_t len, uint8_t b);
