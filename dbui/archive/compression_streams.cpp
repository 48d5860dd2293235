/*
 * Stacks up to two layers on a borrowed stream for one item: LZMA on top, the cipher beneath it,
 * so bytes are packed before they are enciphered and unpacked after they are deciphered. The item
 * record links both directions: writing fills in its sizes and Compressed flag, and reading relies
 * on them to choose the layers and find the end. PackedSize is valid only after Finish.
 */
#include "dbui/archive/compression_streams.h"

#include <algorithm>

#include "lib/crypto/gost_streams.h"

namespace {

template <class S>
S* Keyed(S* stream, const std::string& key, const TGostCTab& sbox) {
  stream->Cryptograph()->SetKeyAsString(key);
  stream->Cryptograph()->SetCTab(sbox);
  return stream;
}

}  // namespace

// The result keeps at most 32 bytes: "abc" gives those three bytes and 29 zeros, a 40-byte
// password its first 32. The empty result makes the chains leave out the cipher.
std::string ArchiveKey(const std::string& password) {
  if (password.empty()) return {};
  std::string key(kGostKeySize, '\0');
  std::copy_n(password.begin(), std::min(password.size(), kGostKeySize), key.begin());
  return key;
}

const TGostCTab& ArchiveSBox() { return kGostCTabParamZ; }

TSCompressionStream::TSCompressionStream(TStream* Dest, tGroupContentItem* Item, int Method,
                                         const std::string& Key, const TGostCTab& SBox,
                                         TLZMAProgressProc ProgressProc)
    : tBaseCompressDecompressStream(Item) {
  CheckCompressionMethod(Method);
  TStream* below = Dest;
  if (!Key.empty()) {
    cipher_ = Keyed(new TGOSTEncryptionStream(Dest), Key, SBox);
    cipher_->SetKeepBase(true);
    below = cipher_;
  }
  Item->Compressed = Method != 0;
  if (Method != 0) {
    // The LZMA constructor writes to the cipher and can throw; the guard frees the cipher then.
    // Afterwards the LZMA stream owns it.
    Owned<TStream> guard(cipher_);
    lzma_ = new tLZMACompressionStream(below, Method, ProgressProc);
    guard.release();
    lzma_->SetKeepBase(cipher_ == nullptr);
    below = lzma_;
  }
  SetBaseStream(below);
  // Each layer frees the one below it but never Dest. With a key and method 3, this stream owns
  // LZMA, LZMA owns the cipher, and the cipher keeps Dest.
  SetKeepBase(below == Dest);
}

int32_t TSCompressionStream::Write(const void* Buffer, int32_t Count) {
  int32_t n = TStreamWrapper::Write(Buffer, Count);
  // Counts bytes before packing, and only once the layer below has accepted them.
  item_->OriginalSize += uint64_t(n);
  return n;
}

void TSCompressionStream::Finish() {
  if (finished_) return;
  finished_ = true;
  // LZMA must finish first, because its last output still passes through the cipher that is closed
  // next.
  item_->PackedSize = lzma_ ? lzma_->Finish() : item_->OriginalSize;
  if (cipher_) cipher_->Close();
}

tDecompressionStream::tDecompressionStream(TStream* Source, tGroupContentItem* Item,
                                           const std::string& Key, const TGostCTab& SBox)
    : tBaseCompressDecompressStream(Item) {
  TStream* below = Source;
  if (!Key.empty()) {
    auto* cipher = Keyed(new TGOSTDecryptionStream(Source), Key, SBox);
    cipher->SetKeepBase(true);
    below = cipher;
  }
  if (Item->Compressed) {
    // The guard stays empty without a cipher, since Source is not ours to free.
    Owned<TStream> guard(below == Source ? nullptr : below);
    auto* lzma = new tLZMADecompressionStream(below, Item->OriginalSize, Item->PackedSize);
    guard.release();
    lzma->SetKeepBase(below == Source);
    below = lzma;
  }
  SetBaseStream(below);
  SetKeepBase(below == Source);
}

int32_t tDecompressionStream::Read(void* Buffer, int32_t Count) {
  // Stops at the item's end, which a stored item does not mark itself: with OriginalSize 100 and
  // position 90, a request for 64 reads 10.
  uint64_t want =
      std::min<uint64_t>(Count < 0 ? 0 : uint64_t(Count), item_->OriginalSize - position_);
  if (want == 0) return 0;
  int32_t n = GetBaseStream()->Read(Buffer, int32_t(want));
  position_ += uint64_t(n);
  return n;
}

int64_t tDecompressionStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if ((Origin == soCurrent && Offset == 0) ||
      (Origin == soBeginning && uint64_t(Offset) == position_))
    return int64_t(position_);
  return TStreamWrapper::Seek(Offset, Origin);
}

void FinishWrappedCompressionStreamIfFound(TStream* Stream) {
  for (TStream* s = Stream; s;) {
    if (auto* c = As<TSCompressionStream>(s)) return c->Finish();
    auto* w = As<TStreamWrapper>(s);
    s = w ? w->BaseStream() : nullptr;
  }
}
