/*
 * Checks the cipher object and the string functions built on it, with a fixed key and table so
 * that results can be compared. Data is enciphered in place in blocks of 8 bytes, and a synchro
 * carried from call to call links the blocks into one chain. Both directions must therefore start
 * from the same synchro. The string functions begin afresh on each call, and the standard ones
 * take key and table from a shared configuration.
 */
#include "lib/crypto/cryptograph.h"

#include <gtest/gtest.h>

#include <string>

#include "core/exceptions/exceptions.h"

namespace {

std::string Key() {
  std::string k(32, '\0');
  // The bytes run 1, 8, 15 up to 218 without a repeat, so a shifted or reordered key would show.
  for (size_t i = 0; i < k.size(); ++i) k[i] = static_cast<char>(i * 7 + 1);
  return k;
}

std::string Table() {
  return std::string(reinterpret_cast<const char*>(kGostCTabParamZ.data()), kGostCTabParamZ.size());
}

TEST(Cryptograph, KeyAndTableStrings) {
  Owned<tCryptograph> c = MakeOwned<tCryptograph>();
  // A longer text is accepted and cut to its first 32 bytes.
  c->SetKeyAsString(Key() + "extra");
  EXPECT_EQ(c->GetKeyAsString(), Key());
  c->SetCTabAsString(Table());
  EXPECT_EQ(c->GetCTabAsString(), Table());
  // Too short a text would be read past its end.
  EXPECT_THROW(c->SetKeyAsString(Key().substr(0, 31)), ESContractViolated);
  EXPECT_THROW(c->SetCTabAsString(Table().substr(0, 127)), ESContractViolated);
  // A refused text leaves the earlier key in place.
  EXPECT_EQ(c->GetKeyAsString(), Key());

  c->CreateRandomKey();
  EXPECT_NE(c->GetKeyAsString(), Key());
  EXPECT_EQ(c->GetKeyAsString().size(), 32u);
}

TEST(Cryptograph, SynchroCarriesOverAndResets) {
  Owned<tCryptograph> c = MakeOwned<tCryptograph>();
  c->SetKeyAsString(Key());
  c->SetCTabAsString(Table());
  const std::string plain = "sixteen bytes!!!";
  std::string whole = plain;
  // The count is in blocks, so 2 covers all 16 bytes.
  c->EncryptData(whole.data(), 2);
  EXPECT_NE(whole, plain);

  c->ResetSynchroData();
  EXPECT_EQ(c->Synchro(), TGostSynchro{});
  std::string pieces = plain;
  c->EncryptData(pieces.data(), 1);
  c->EncryptData(pieces.data() + 8, 1);
  EXPECT_EQ(pieces, whole);

  // Encryption moved the synchro on; without a reset the first block would not decrypt.
  c->ResetSynchroData();
  c->DecryptData(pieces.data(), 2);
  EXPECT_EQ(pieces, plain);
}

TEST(Cryptograph, StringsKeepTheirLength) {
  for (const std::string plain : {"", "abc", "ровно 8", "пароль пользователя"}) {
    const std::string cipher = EncryptString(plain, Key(), Table());
    EXPECT_EQ(cipher.size(), plain.size());
    if (!plain.empty()) {
      EXPECT_NE(cipher, plain);
    }
    EXPECT_EQ(DecryptString(cipher, Key(), Table()), plain);
  }
  // The cipher of a partial block is the start of the padded block's cipher.
  std::string padded("abc\0\0\0\0\0", 8);
  Owned<tCryptograph> c = MakeOwned<tCryptograph>();
  c->SetKeyAsString(Key());
  c->SetCTabAsString(Table());
  c->EncryptData(padded.data(), 1);
  EXPECT_EQ(EncryptString("abc", Key(), Table()), padded.substr(0, 3));
  EXPECT_THROW(EncryptString("abc", "short", Table()), ESContractViolated);
}

TEST(Cryptograph, StandardConfiguration) {
  // The configuration is shared by the whole program, so it is saved here and put back at the end.
  const TCryptConfig saved = GetCryptConfig();
  EXPECT_EQ(saved.key.size(), 32u);
  EXPECT_EQ(saved.table, Table());

  const std::string first = StdEncryptString("secret");
  EXPECT_EQ(StdEncryptString("secret"), first);  // the synchro starts at zero each time
  EXPECT_EQ(StdDecryptString(first), "secret");
  EXPECT_EQ(first, EncryptString("secret", saved.key, saved.table));

  SetCryptConfig({Key(), Table()});
  EXPECT_EQ(StdEncryptString("secret"), EncryptString("secret", Key(), Table()));
  // Lengths must match exactly here: 31 key bytes and 129 table bytes are both refused, and the
  // configuration set before stays.
  EXPECT_THROW(SetCryptConfig({Key().substr(1), Table()}), ESContractViolated);
  EXPECT_THROW(SetCryptConfig({Key(), Table() + "x"}), ESContractViolated);
  EXPECT_EQ(GetCryptConfig().key, Key());
  SetCryptConfig(saved);
}

}  // namespace
