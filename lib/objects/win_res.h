// Reading and writing entries of the .RES layout (win_res_format.h), shared
// by the two resource editors whatever stream family they work on.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/objects/win_res_format.h"

namespace resfmt {

struct ResEntry {
  std::string Type;  // OEM text, or an ordinal (OrdinalName)
  std::string Name;
  int64_t DataPos = 0;  // of the data in the stream
  uint32_t DataSize = 0;
  uint32_t HeaderSize = 0;
  // Data version, memory flags, language, version, characteristics.
  std::array<uint8_t, kResFixedSize> Fixed{};

  uint16_t MemoryFlags() const;
  void SetMemoryFlags(uint16_t flags);
};

// The 4-character form of an ordinal name.
std::string OrdinalName(uint16_t id);
bool IsOrdinalName(std::string_view name);

// The bytes of the empty entry that opens a file.
std::string ResPrefix32();
// The header of `entry` (HeaderSize is computed), the fill included. Text
// names are written as given; the caller upper-cases them when it should.
std::string EncodeResHeader(const ResEntry& entry);
// Zero bytes that pad `size` up to a multiple of 4.
std::string ResPadding(int64_t size);

// What an editor's stream offers to the reader.
struct ResSource {
  std::function<int64_t()> Size;
  std::function<void(int64_t)> Seek;
  // Reads exactly `count` bytes or raises.
  std::function<void(void*, size_t)> Read;
};

// Reads every entry from position 0 to the end and hands each to `take`.
// A damaged entry (a bad name field, a header or data outside the stream)
// makes it return false; errors of the stream pass on.
bool ReadResEntries(const ResSource& source, const std::function<void(ResEntry&)>& take);

// The entries of an editor, by name without regard to case, and the types
// met.
class ResIndex {
 public:
  explicit ResIndex(std::vector<std::string> types) : types_(std::move(types)) {}

  int Count() const { return static_cast<int>(entries_.size()); }
  const std::vector<ResEntry>& Entries() const { return entries_; }
  const std::vector<std::string>& Types() const { return types_; }
  ResEntry* Find(const std::string& name);
  const ResEntry* Find(const std::string& name) const {
    return const_cast<ResIndex*>(this)->Find(name);
  }
  // Adds `entry` when its name is new (entering its type); false otherwise.
  bool Add(ResEntry entry);
  // The entry of `name`, or a new one of `type` with memory flags 0x1030.
  ResEntry& Make(const std::string& type, const std::string& name, bool* added);
  void Remove(const std::string& name);
  void Clear() { entries_.clear(); }

  // The editing steps both editors share; each change sets Modified.
  // Starts the data of `name` (made when absent) at `end`, the working
  // stream's size.
  ResEntry& BeginStore(const std::string& type, const std::string& name, int64_t end, bool* added);
  // The data of `name` ends at `end`.
  void FinishStore(const std::string& name, int64_t end);
  void Delete(const std::string& name);
  void DeleteAll();
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }

 private:
  std::vector<ResEntry> entries_;
  std::vector<std::string> types_;
  bool modified_ = false;
};

// Writes a whole file: the empty entry, then every entry but one named by
// the ordinal 0, in name order; `copyData` writes an entry's data. Text names
// are upper-cased with `upperNames`.
void WriteResFile(const ResIndex& index, bool upperNames,
                  const std::function<void(const std::string&)>& write,
                  const std::function<void(const ResEntry&)>& copyData);

}  // namespace resfmt
