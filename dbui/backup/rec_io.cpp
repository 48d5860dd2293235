#include "dbui/backup/rec_io.h"

#include <algorithm>
#include <cstring>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/int_record.h"
#include "descriptions/db_const.h"
#include "platform/classes/stream.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"

namespace {

constexpr char kMsgNoWriteStream[] = "WriteRecord: поток не задан.";
constexpr char kMsgNoReadStream[] = "ReadRecord: поток не задан.";
constexpr char kMsgBadLength[] = "ReadRecord: длина значения поля %d (%d) больше длины поля (%d).";
constexpr char kMsgBadLayout[] = "ReadRecord: поле %d выходит за пределы записи.";

bool IsBlank(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == 0xFF; }

// The characters up to the first zero byte within the field.
size_t TextEnd(const char* p, size_t length) { return strnlen(p, length); }

// ASCII and Memo: the text up to its zero byte, trailing spaces cut (only
// spaces: a trailing TAB stays); absent when only blanks are there.
bool TextValue(const char* p, size_t length, size_t& count) {
  const size_t end = TextEnd(p, length);
  if (std::all_of(p, p + end, [](char c) { return IsBlank(static_cast<unsigned char>(c)); })) return false;
  count = end;
  while (count > 0 && p[count - 1] == ' ') --count;
  return true;
}

// Str: the characters its length byte counts (never past the field), with
// blanks cut at both ends.
bool StrValue(const char* p, size_t length, size_t& from, size_t& count) {
  if (length == 0) return false;
  size_t n = std::min<size_t>(static_cast<unsigned char>(p[0]), length - 1);
  from = 1;
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (n > 0 && blank(p[from])) ++from, --n;
  while (n > 0 && blank(p[from + n - 1])) --n;
  count = n;
  return n > 0;
}

bool AnyByte(const char* p, size_t length) {
  return std::any_of(p, p + length, [](char c) { return c != 0; });
}

void Read(TStream* s, void* p, size_t n) {
  if (n > 0) s->ReadBuffer(p, static_cast<int32_t>(n));
}

}  // namespace

TRecIOLayout RecIOLayout(const tIARecord* record) {
  TRecIOLayout layout(static_cast<size_t>(std::max<int16_t>(record->FieldNum(), 0)));
  const char* base = record->GetDataPtr();
  for (int16_t k = 1; k <= record->FieldNum(); ++k) {
    TRecIOField& f = layout[static_cast<size_t>(k - 1)];
    f.Type = record->FieldType(k);
    f.Length = record->FieldLen(k);
    f.Offset = static_cast<uint16_t>(record->GetFieldAddr(k) - base);
  }
  return layout;
}

size_t RecIOMapSize(size_t fieldCount) { return (fieldCount + 3) / 4; }

void EncodeRecord(const TRecIOLayout& layout, const char* record, std::string& out) {
  const size_t mapAt = out.size();
  out.append(RecIOMapSize(layout.size()), '\0');
  for (size_t k = 0; k < layout.size(); ++k) {
    const TRecIOField& f = layout[k];
    const char* p = record + f.Offset;
    size_t from = 0, count = 0;
    bool present = false;
    switch (BaseType(f.Type)) {
      case indASCII:
        present = TextValue(p, f.Length, count);
        count = std::min<size_t>(count, 255);  // ASCII fields are at most 255 bytes long
        if (present) out.push_back(static_cast<char>(count));
        break;
      case indMemo:
        present = TextValue(p, f.Length, count);
        if (present) {
          char len[2];
          EncodeFixed16(len, static_cast<uint16_t>(count));
          out.append(len, 2);
        }
        break;
      case indStr:
        present = StrValue(p, f.Length, from, count);
        if (present) out.push_back(static_cast<char>(count));
        break;
      default:
        present = AnyByte(p, f.Length);
        count = f.Length;
        break;
    }
    if (!present) continue;
    out[mapAt + k / 8] = static_cast<char>(out[mapAt + k / 8] | (1 << (k % 8)));
    out.append(p + from, count);
  }
}

void WriteRecord(TStream* stream, const TRecIOLayout& layout, const char* record) {
  if (stream == nullptr) throw EError(kMsgNoWriteStream);
  std::string bytes;
  EncodeRecord(layout, record, bytes);
  stream->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void ReadRecord(TStream* stream, const TRecIOLayout& layout, char* record, size_t size) {
  if (stream == nullptr) throw EError(kMsgNoReadStream);
  std::memset(record, 0, size);
  std::string map(RecIOMapSize(layout.size()), '\0');
  Read(stream, map.data(), map.size());
  for (size_t k = 0; k < layout.size(); ++k) {
    if ((static_cast<unsigned char>(map[k / 8]) & (1 << (k % 8))) == 0) continue;
    const TRecIOField& f = layout[k];
    if (size_t(f.Offset) + f.Length > size) throw EError(Format(kMsgBadLayout, int(k + 1)));
    char* p = record + f.Offset;
    size_t count = f.Length, at = 0;
    switch (BaseType(f.Type)) {
      case indASCII:
      case indStr: {
        unsigned char len = 0;
        Read(stream, &len, 1);
        count = len;
        // A Str keeps its length byte first in the field, the characters after it.
        if (BaseType(f.Type) == indStr) at = 1;
        break;
      }
      case indMemo: {
        char len[2];
        Read(stream, len, 2);
        count = DecodeFixed16(len);
        break;
      }
      default:
        break;
    }
    if (count + at > f.Length) throw EError(Format(kMsgBadLength, int(k + 1), int(count), int(f.Length)));
    if (at == 1) p[0] = static_cast<char>(count);
    Read(stream, p + at, count);
  }
}
