/*
 * Checks the streams that encipher on writing and decipher on reading over another stream. Written
 * data gathers in a buffer and reaches the base when the buffer fills or the stream is closed or
 * destroyed. Key and table are set before the first byte passes, since the whole text forms one
 * cipher chain. Each stream works in one direction and cannot be moved to another position.
 */
#include "lib/crypto/gost_streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/memory_stream.h"

namespace {

// A memory stream that records the size of every write it is given.
class RecordingStream : public TMemoryStream {
 public:
  int32_t Write(const void* Buffer, int32_t Count) override {
    // The count is noted before the data is handed on, so the test sees how the encrypting stream
    // cuts its output.
    writes.push_back(Count);
    return TMemoryStream::Write(Buffer, Count);
  }
  std::vector<int32_t> writes;
};

std::string Key() { return std::string("0123456789abcdefghijklmnopqrstuv"); }
std::string Table() {
  return std::string(reinterpret_cast<const char*>(kGostCTabParamZ.data()), kGostCTabParamZ.size());
}

void SetKeyAndTable(TGOSTCryptoBaseStream& s) {
  s.Cryptograph()->SetKeyAsString(Key());
  s.Cryptograph()->SetCTabAsString(Table());
}

std::string Plain(size_t n) {
  std::string s(n, '\0');
  // With i * 31 alone the bytes would repeat every 256. Adding i / 251 breaks that, so buffers
  // swapped or read twice are noticed.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 31 + i / 251);
  return s;
}

TEST(GostStreams, FortyThousandBytesRoundTrip) {
  const std::string plain = Plain(40000);
  Owned<RecordingStream> file = MakeOwned<RecordingStream>();
  {
    Owned<TGOSTEncryptionStream> enc = MakeOwned<TGOSTEncryptionStream>(file.get());
    // The file has its own owner and is used after the encryptor is gone, so the encryptor must
    // not free it.
    enc->SetKeepBase(true);
    SetKeyAndTable(*enc);
    // Odd pieces, so that buffer boundaries fall inside writes.
    for (size_t done = 0; done < plain.size();) {
      const size_t n = std::min<size_t>(7001, plain.size() - done);
      EXPECT_EQ(enc->Write(plain.data() + done, static_cast<int32_t>(n)), static_cast<int32_t>(n));
      done += n;
    }
    // Only a full buffer has gone out so far. The remaining 40000 - 32768 = 7232 bytes follow when
    // the encryptor is destroyed.
    EXPECT_EQ(file->writes, std::vector<int32_t>{32768});
  }
  EXPECT_EQ(file->writes, (std::vector<int32_t>{32768, 7232}));
  ASSERT_EQ(file->Size(), 40000);

  // The file is the whole text enciphered as one chain, cut to its length.
  const std::string stored(file->Memory(), 40000);
  EXPECT_EQ(stored, EncryptString(plain, Key(), Table()));

  file->SetPosition(0);
  Owned<TGOSTDecryptionStream> dec = MakeOwned<TGOSTDecryptionStream>(file.get());
  dec->SetKeepBase(true);
  SetKeyAndTable(*dec);
  std::string back(40100, '\0');
  size_t done = 0;
  // The pieces add up to 4096, then 34096, which crosses the 32768 boundary, then 40000. The last
  // request starts at the end and gets 0 bytes.
  for (int32_t piece : {1, 4095, 30000, 5904, 100}) {
    done += static_cast<size_t>(dec->Read(back.data() + done, piece));
    EXPECT_EQ(dec->Position(), static_cast<int64_t>(done));
  }
  EXPECT_EQ(done, 40000u);
  back.resize(done);
  EXPECT_EQ(back, plain);
  EXPECT_EQ(dec->Read(back.data(), 10), 0);
}

TEST(GostStreams, FeaturesAndSeeks) {
  Owned<TMemoryStream> file = MakeOwned<TMemoryStream>();
  const std::string head = "head";
  file->WriteBuffer(head.data(), 4);
  {
    Owned<TGOSTEncryptionStream> enc = MakeOwned<TGOSTEncryptionStream>(file.get());
    enc->SetKeepBase(true);
    SetKeyAndTable(*enc);
    char c = 0;
    EXPECT_THROW(enc->Read(&c, 1), EStreamFeatureUnsupported);
    enc->Write("abc", 3);
    // Close writes the unfinished block at its true length, so the file grows from 4 to 7 bytes,
    // not to 12.
    enc->Close();
    EXPECT_EQ(file->Size(), 7);
    EXPECT_THROW(enc->Write("d", 1), EStreamError);
  }
  EXPECT_EQ(file->Size(), 7);  // the destructor writes nothing more

  file->SetPosition(4);
  Owned<TGOSTDecryptionStream> dec = MakeOwned<TGOSTDecryptionStream>(file.get());
  dec->SetKeepBase(true);
  SetKeyAndTable(*dec);
  EXPECT_THROW(dec->Write("x", 1), EStreamFeatureUnsupported);
  EXPECT_EQ(dec->Position(), 4);  // the base's position at creation
  char text[8] = {};
  EXPECT_EQ(dec->Read(text, 8), 3);
  EXPECT_EQ(std::string(text, 3), "abc");
  EXPECT_EQ(dec->Position(), 7);
  // Seeking to the current position succeeds because nothing has to move.
  EXPECT_EQ(dec->Seek(7, soBeginning), 7);
  EXPECT_THROW(dec->Seek(0, soBeginning), EStreamFeatureUnsupported);
}

}  // namespace
