// Reading and writing the stored forms of rs_list_format.h as plain values,
// without resolving names: the field-list unit (rs_list.h) turns them into
// list numbers and back. Readers raise the stream's read error (-3) for a
// form that was cut short or damaged: a count that the rest of the stream
// cannot hold, a name whose length byte exceeds its width, an item index
// below -1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace objlib {
class tStream;
}

namespace rslist {

// One entry of a stored field list: item index (-1 none) and field name.
struct tStoredFieldRef {
  int16_t Item = -1;
  std::string Field;
  friend bool operator==(const tStoredFieldRef&, const tStoredFieldRef&) = default;
};

struct tStoredFieldList {
  std::string DbName;
  std::string TableName;
  std::vector<tStoredFieldRef> Entries;
  friend bool operator==(const tStoredFieldList&, const tStoredFieldList&) = default;
};

struct tStoredFuncField {
  int16_t Item = -1;  // -1: none, nothing else is stored
  std::string Field;
  uint16_t Function = 0;
  friend bool operator==(const tStoredFuncField&, const tStoredFuncField&) = default;
};

// A name in width + 1 bytes; a longer name is cut to `width` characters.
void WriteFixedName(objlib::tStream& stream, const std::string& name, int width);
std::string ReadFixedName(objlib::tStream& stream, int width);

// An item index of 16 bits: -1 or above.
int16_t ReadItemIndex(objlib::tStream& stream);
// A 16-bit count whose `count` entries of at least `entrySize` bytes each
// fit in what is left of the stream.
uint16_t ReadCount(objlib::tStream& stream, size_t entrySize);

void WriteLinks(objlib::tStream& stream, const std::vector<int16_t>& parents);
std::vector<int16_t> ReadLinks(objlib::tStream& stream);

// At most 65535 entries (a contract).
void WriteFieldList(objlib::tStream& stream, const tStoredFieldList& list);
tStoredFieldList ReadFieldList(objlib::tStream& stream);

void WriteFuncField(objlib::tStream& stream, const tStoredFuncField& field);
tStoredFuncField ReadFuncField(objlib::tStream& stream);

}  // namespace rslist
