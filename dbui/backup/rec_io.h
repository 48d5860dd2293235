// `RecIO`: the compact form of one record in a database backup. A presence
// bit map of ceil(n / 4) bytes (field k in bit (k - 1) mod 8 of byte
// (k - 1) div 8; the map is twice as long as the bits need, and the spare
// bytes stay zero, because stored backups have it so), then every present
// field in field order: ASCII as a 1-byte length and its characters, Memo as
// a 2-byte length and its characters, Str as a length byte and the value
// trimmed at both ends, any other type as its raw bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TStream;
class tIARecord;

// Where one field lies in a record image.
struct TRecIOField {
  uint8_t Type = 0;  // DataType (the type byte's low 7 bits)
  uint16_t Offset = 0;
  uint16_t Length = 0;
};
using TRecIOLayout = std::vector<TRecIOField>;

// The layout of `record`'s fields within its image (GetDataPtr).
TRecIOLayout RecIOLayout(const tIARecord* record);
// The bytes of the bit map: ceil(n / 4).
size_t RecIOMapSize(size_t fieldCount);

// Appends the compact form of the image `record` to `out`.
void EncodeRecord(const TRecIOLayout& layout, const char* record, std::string& out);
// Writes the compact form to `stream`; nil raises "WriteRecord: поток не задан.".
void WriteRecord(TStream* stream, const TRecIOLayout& layout, const char* record);
// Clears `size` bytes of `record`, then reads one compact record into it.
// Nil raises "ReadRecord: поток не задан."; a stored length beyond its
// field, or a layout reaching past `size`, is refused (EError) without
// writing past the field; a short stream raises the stream's read error.
void ReadRecord(TStream* stream, const TRecIOLayout& layout, char* record, size_t size);
