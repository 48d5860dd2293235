// `tResourceFile`: named resources (object records or raw bytes) kept in a
// stream with an index at the end and a label; the stream may be another
// file with the resource file appended to it. Layout: resource_file_format.h.
//
// Writes never touch what the stored header points at: new data and the new
// index go after the old end, and the header is rewritten last, after the
// new index and back link are flushed. A process that dies between Put and
// Flush leaves the file as it was at the last Flush. `Pack` reclaims the
// space of replaced resources and of old indexes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/objects/part_stream.h"
#include "lib/objects/stream.h"
#include "platform/rtl/object.h"

namespace objlib {

// The label that a resource file carries: 8 bytes and 7 texts.
struct tResLabel {
  std::array<uint8_t, 8> Data{};
  std::array<std::string, 7> Strings;
};
void FreeResLabel(tResLabel*& label);

class tResourceFile : public tSObject {
  KALO_CLASS(tResourceFile, tSObject)
 public:
  // Takes ownership of `stream` and opens the resource file found from its
  // position, or prepares an empty one there. A nil stream is EError
  // (logged).
  explicit tResourceFile(tStream* stream);
  // Flushes; a failure is logged.
  ~tResourceFile() override;
  tResourceFile(const tResourceFile&) = delete;
  tResourceFile& operator=(const tResourceFile&) = delete;

  int Count() const { return static_cast<int>(index_.size()); }
  std::string KeyAt(int index) const;
  bool Exist(const std::string& key) const;
  // The stored object; nil when absent. The caller owns it.
  tSObject* Get(const std::string& key);
  // A read-only window on the resource's bytes; nil when absent or out of
  // range.
  Owned<tPartStream> GetStream(const std::string& key);
  Owned<tPartStream> GetStream(int index);

  void Put(const std::string& key, tSObject* obj);
  // Stores the whole content of `source`.
  void PutStream(const std::string& key, tStream& source);
  // Copies the resource `key` of `source` here as `newKey` (nothing when
  // `source` has no such resource).
  void PutFrom(tResourceFile& source, const std::string& key, const std::string& newKey);
  void Delete(const std::string& key);
  void DeleteAll();

  // Writes the label, the index, the back link and then the header; stream
  // errors pass on.
  void Flush();
  // Moves the file into `stream` (at its position), compacting it with
  // `pack`; returns the old stream, which the caller now owns.
  tStream* SwitchTo(tStream* stream, bool pack);
  // Stores every resource once, in key order, from offset 12.
  void Pack();

  // nil when the stored label was not this program's.
  tResLabel* Label() const { return label_.get(); }
  tStream* Stream() const { return stream_; }
  bool Modified() const { return modified_; }

 private:
  struct Entry {
    int32_t Pos;
    int32_t Size;
    std::string Key;
  };

  // The base of the resource file found from the stream's position, or -1.
  int32_t FindBase();
  void ReadIndex();
  void ReadLabel();
  int Find(const std::string& key) const;
  // Writes through `write` at the end of the data; records the entry.
  template <typename WriteFn>
  void PutData(const std::string& key, WriteFn write);
  void WriteLabel();
  void WriteIndex();

  tStream* stream_;
  std::unique_ptr<tResLabel> label_;
  int32_t base_ = 0;
  // Where the next resource (or the index) is written, from the base.
  int32_t indexOffset_ = 0;
  std::vector<Entry> index_;
  bool modified_ = false;
};

}  // namespace objlib
