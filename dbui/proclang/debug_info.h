// `tDebugInfo`: the map from code offsets back to source file and line that
// a compiler appends to a module after its code.
//
// Stored form (little-endian, the object library's collection forms):
//   names    sorted string collection: u16 count, u16 limit, u16 delta,
//            count × (length byte, characters), u8 duplicates flag;
//            upper-case source file names, sorted
//   groups   u16 G, then G × (u16 name index, u16 entry count)
//   entries  record collection: u16 count, u16 limit, u16 delta, and when
//            count is not 0: u16 item size (4), count × (u16 code offset in
//            words, u16 source line)
// Entries lie group after group: the first group's count of entries belong
// to the first group's file, and so on.
#pragma once

#include <cstdint>
#include <string>

#include "lib/objects/record_collections.h"
#include "lib/objects/sobject.h"
#include "lib/objects/string_collections.h"

class tDebugInfo : public objlib::tSObject {
  KALO_CLASS(tDebugInfo, objlib::tSObject)
 public:
  // Empty: no names, groups or entries; current line 0, current name empty.
  tDebugInfo();
  // Reads the stored form. A short stream raises the stream's read error;
  // entries whose stored item size is not 4 raise its element-size error.
  explicit tDebugInfo(objlib::tStream& stream);
  ~tDebugInfo() override;
  tDebugInfo(const tDebugInfo&) = delete;
  tDebugInfo& operator=(const tDebugInfo&) = delete;

  void Store(objlib::tStream& stream) override;

  // Records that code from `offset` on belongs to line `line` of `name`
  // (compiler side): an empty name is ignored, and so is a repeat of the
  // current line of the current name (names compared without case).
  void AddInfo(const std::string& name, uint16_t line, uint16_t offset);
  // Adds `delta` to the offset of every entry at `from` or beyond.
  void OffsetTransfer(uint16_t from, int16_t delta);
  // The file and line of the code at `offset`: the entry with the highest
  // offset below it (the first entry when none is below and it sits at
  // `offset` itself). False when there is none or no group covers it.
  bool GetInfoFromOffset(uint16_t offset, std::string& name, uint16_t& line) const;

  int EntryCount() const { return entries_->Count(); }
  int GroupCount() const { return groups_->Count(); }

 private:
  // Throws away a half-loaded state.
  void FreeAll();

  objlib::tStringCollection* names_ = nullptr;
  objlib::tRCollection* groups_ = nullptr;   // (name index, count)
  objlib::tRCollection* entries_ = nullptr;  // (offset, line)
  uint16_t curLine_ = 0;
  std::string curName_;
  int curGroup_ = -1;
  uint16_t insertPos_ = 0;
};
