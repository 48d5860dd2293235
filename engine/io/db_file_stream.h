// Streams over engine files (lib/streams/stream.h): tDBFileStream presents a
// tDBFile from a base offset on, enciphered with the table cipher
// (engine/base/cipher.h) when a password is given; tKASFileStream XORs the
// pages of an associator file with their page byte; tDBTempFileStream is a
// stream over a new file in the temp folder that is deleted with it.
//
// Stream cipher: stream positions are cut into 4096-byte blocks. The bytes
// of the block that holds position P are XORed by amCryptData with the
// state amInitPswd(password, P div 4096, 4096) and key offset P mod 8, so
// any byte range can be read or written on its own.
//
// Writes never change the caller's buffer: enciphered or XORed data is made
// in a buffer of the stream. Every failure raises EDBFileStream through
// IOError after the file recorded its error in the context.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/cipher.h"
#include "lib/streams/stream.h"

class tDBFile;

class tDBFileStream : public tStream {
  KALO_CLASS(tDBFileStream, tStream)
 public:
  // Stream position 0 is file offset `baseOffset`. With ownsFile the stream
  // frees `file` when freed; otherwise the file must outlive the stream.
  // `password` (may be nullptr or all zero: plain data) must outlive it too.
  tDBFileStream(tDBFile* file, bool ownsFile, int32_t baseOffset = 0,
                const tPSWD* password = nullptr);
  ~tDBFileStream() override;

  // Exactly `count` bytes or EDBFileStream(_SReadError); returns count.
  int32_t Read(void* buffer, int32_t count) override;
  // All `count` bytes or EDBFileStream(_SWriteError); a write that fails as
  // a whole is tried once more in pieces of at most 64 KiB. Returns count.
  int32_t Write(const void* buffer, int32_t count) override;
  // soFromBeginning counts from the base offset, soFromEnd back from the
  // file's end (as every stream: Seek(-10, soFromEnd) is 10 bytes before
  // it). Returns the stream position.
  int32_t Seek(int32_t offset, int16_t origin) override;
  // End of file at base + size (_SWriteError).
  void SetSize(int32_t size) override;
  // End of file at base + position (_SCantTruncate).
  void Truncate() override;
  // _SCantFlush.
  void Flush() override;

  tDBFile* File() const { return file_; }
  int32_t BaseOffset() const { return baseOffset_; }

 protected:
  // The stream changes the bytes it moves.
  virtual bool Ciphered() const { return password_ != nullptr; }
  // Applies a subclass's page cipher to `count` bytes; the base does
  // nothing.
  virtual void CipherPage(void* data, int32_t count);

 private:
  // Reads the raw bytes at the stream position (no cipher).
  void ReadRaw(void* buffer, int32_t count);
  // XORs `count` bytes that belong at stream position `pos` (see above).
  void Cipher(void* data, int32_t pos, int32_t count) const;
  bool WriteRaw(const void* data, int32_t count);

  tDBFile* file_;
  bool ownsFile_;
  int32_t baseOffset_;
  const tPSWD* password_;
  std::vector<char> scratch_;
};

class tKASFileStream : public tDBFileStream {
  KALO_CLASS(tKASFileStream, tDBFileStream)
 public:
  using tDBFileStream::tDBFileStream;
  // The byte every page byte is XORed with; 0: pages are plain.
  int16_t PageByte() const { return pageByte_; }
  void SetPageByte(int16_t value) { pageByte_ = value; }

 protected:
  bool Ciphered() const override { return tDBFileStream::Ciphered() || pageByte_ != 0; }
  void CipherPage(void* data, int32_t count) override;

 private:
  int16_t pageByte_ = 0;
};

class tDBTempFileStream : public tDBFileStream {
  KALO_CLASS(tDBTempFileStream, tDBFileStream)
 public:
  // Creates a new file in the current context's temp folder (amCreateTmp);
  // EDBFileStream(_SFCreateError) when it cannot.
  tDBTempFileStream();
  // Takes over `file` (open), which is deleted with the stream.
  explicit tDBTempFileStream(tDBFile* file);
  // Closes the file and deletes it.
  ~tDBTempFileStream() override;

 private:
  static tDBFile* CreateTemp();
};
