/*
 * Writes and reads the stored forms in matching pairs, where a reader takes the values in the
 * order its writer put them. Names have a fixed width, but an entry with index -1 ends after the
 * index, so field-list entries take 2 or 13 bytes. Counts and names are checked against the bytes
 * left in the stream before memory is sized or the name is read, and bad input raises the stream's
 * read error at the position reached.
 */
#include "dblayer/requests/rs_list_stored.h"

#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "dblayer/requests/rs_list_format.h"
#include "lib/objects/stream.h"

namespace rslist {

namespace {

// A negative difference is raised to 0 before the cast; as an unsigned value it would be huge and
// pass all the size checks.
size_t Left(objlib::tStream& stream) {
  return static_cast<size_t>(std::max(stream.GetSize() - stream.GetPos(), 0));
}

}  // namespace

void WriteFixedName(objlib::tStream& stream, const std::string& name, int width) {
  // The buffer starts as zeros, so the fill after a short name is defined. "ABC" in width 8
  // becomes the byte 3, the three characters and five zeros.
  std::string bytes(static_cast<size_t>(width) + 1, '\0');
  size_t n = std::min(name.size(), static_cast<size_t>(width));
  bytes[0] = static_cast<char>(n);
  name.copy(bytes.data() + 1, n);
  stream.Write(bytes.data(), static_cast<uint16_t>(bytes.size()));
}

std::string ReadFixedName(objlib::tStream& stream, int width) {
  if (Left(stream) < static_cast<size_t>(width) + 1)
    stream.RaiseException(objlib::kStReadError, stream.GetPos());
  std::string bytes(static_cast<size_t>(width) + 1, '\0');
  stream.Read(bytes.data(), static_cast<uint16_t>(bytes.size()));
  auto n = static_cast<uint8_t>(bytes[0]);
  // The length byte can hold up to 255, but width 8 allows only 0 to 8. The fill bytes are not
  // checked.
  if (n > width) stream.RaiseException(objlib::kStReadError, stream.GetPos());
  return bytes.substr(1, n);
}

int16_t ReadItemIndex(objlib::tStream& stream) {
  auto index = static_cast<int16_t>(stream.ReadWord());
  // The word 0xFFFF is -1 and means none; 0xFFFE would be -2 and is refused.
  if (index < -1) stream.RaiseException(objlib::kStReadError, stream.GetPos());
  return index;
}

uint16_t ReadCount(objlib::tStream& stream, size_t entrySize) {
  uint16_t count = stream.ReadWord();
  // The product is computed in size_t, so a large count cannot wrap around. With 22-byte entries,
  // a count of 1000 needs 22000 bytes left.
  if (size_t{count} * entrySize > Left(stream))
    stream.RaiseException(objlib::kStReadError, stream.GetPos());
  return count;
}

void WriteLinks(objlib::tStream& stream, const std::vector<int16_t>& parents) {
  // The contract keeps the cast to 16 bits from dropping part of the count.
  Contract(parents.size() <= 65535, "Слишком много элементов списка");
  stream.WriteWord(static_cast<uint16_t>(parents.size()));
  for (int16_t p : parents) stream.WriteWord(static_cast<uint16_t>(p));
}

std::vector<int16_t> ReadLinks(objlib::tStream& stream) {
  std::vector<int16_t> parents(ReadCount(stream, kLinkSize));
  for (int16_t& p : parents) p = ReadItemIndex(stream);
  return parents;
}

void WriteFieldList(objlib::tStream& stream, const tStoredFieldList& list) {
  Contract(list.Entries.size() <= 65535, "Слишком много полей в списке");
  stream.WriteWord(static_cast<uint16_t>(list.Entries.size()));
  WriteFixedName(stream, list.DbName, kDbNameWidth);
  WriteFixedName(stream, list.TableName, kTableNameWidth);
  for (const tStoredFieldRef& e : list.Entries) {
    if (e.Item < 0) {
      // Nothing follows the index of an entry of none, so ReadFieldList must not read a name for
      // it.
      stream.WriteWord(static_cast<uint16_t>(-1));
      continue;
    }
    stream.WriteWord(static_cast<uint16_t>(e.Item));
    WriteFixedName(stream, e.Field, kFieldNameWidth);
  }
}

tStoredFieldList ReadFieldList(objlib::tStream& stream) {
  tStoredFieldList list;
  uint16_t count = stream.ReadWord();
  list.DbName = ReadFixedName(stream, kDbNameWidth);
  list.TableName = ReadFixedName(stream, kTableNameWidth);
  // ReadCount does not fit here, because two names stand between the count and the entries. The
  // check uses the smallest entry, 2 bytes; if longer entries then run out of data, ReadFixedName
  // raises the error.
  if (size_t{count} * kMinEntrySize > Left(stream))
    stream.RaiseException(objlib::kStReadError, stream.GetPos());
  list.Entries.resize(count);
  for (tStoredFieldRef& e : list.Entries) {
    e.Item = ReadItemIndex(stream);
    if (e.Item >= 0) e.Field = ReadFixedName(stream, kFieldNameWidth);
  }
  return list;
}

void WriteFuncField(objlib::tStream& stream, const tStoredFuncField& field) {
  if (field.Item < 0) {
    stream.WriteWord(static_cast<uint16_t>(-1));
    return;
  }
  stream.WriteWord(static_cast<uint16_t>(field.Item));
  WriteFixedName(stream, field.Field, kFieldNameWidth);
  stream.WriteWord(field.Function);
}

tStoredFuncField ReadFuncField(objlib::tStream& stream) {
  tStoredFuncField field;
  field.Item = ReadItemIndex(stream);
  // The name and function keep their defaults, empty and 0, since the form ends after -1.
  if (field.Item < 0) return field;
  field.Field = ReadFixedName(stream, kFieldNameWidth);
  field.Function = stream.ReadWord();
  return field;
}

}  // namespace rslist
