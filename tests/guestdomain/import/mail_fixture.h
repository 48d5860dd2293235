// Builders of the answer import's incoming files: ZIP archives written with
// libarchive (folders, sub-folder paths and ".." names included, as outside
// senders may store them), 7z archives through the shell's writer, and RAR
// archives laid out by hand from the RAR 4 block format with stored members
// (there is no RAR writer to use).
//
// RAR 4, all fields little-endian; every block starts with
//   0 u16 CRC  low 16 bits of the CRC-32 of the block from offset 2 on
//   2 u8  type 0x72 marker, 0x73 archive, 0x74 file, 0x7B end
//   3 u16 flags (0x8000: a data area of ADD_SIZE bytes follows the block)
//   5 u16 block size
// The marker is the fixed "Rar!" 1A 07 00. The archive block adds 6 reserved
// bytes. A file block adds: 7 u32 packed size, 11 u32 unpacked size, 15 u8
// host system, 16 u32 data CRC-32, 20 u32 DOS time, 24 u8 version needed
// (20), 25 u8 method (0x30 stored), 26 u16 name length, 28 u32 attributes,
// 32 the name; the member's bytes follow the block.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "uiframework/shell/seven_zip.h"

namespace mailfixture {

// A member: a name ending in "/" is a folder.
using Members = std::vector<std::pair<std::string, std::string>>;

inline la_ssize_t Append(archive*, void* target, const void* buffer, size_t length) {
  static_cast<std::string*>(target)->append(static_cast<const char*>(buffer), length);
  return static_cast<la_ssize_t>(length);
}

inline std::string Zip(const Members& members) {
  std::string bytes;
  archive* writer = archive_write_new();
  archive_write_set_format_zip(writer);
  archive_write_set_bytes_in_last_block(writer, 1);
  archive_write_open(writer, &bytes, nullptr, &Append, nullptr);
  for (const auto& [name, data] : members) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    const bool folder = !name.empty() && name.back() == '/';
    archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, folder ? 0 : static_cast<la_int64_t>(data.size()));
    archive_write_header(writer, entry);
    if (!folder) archive_write_data(writer, data.data(), data.size());
    archive_entry_free(entry);
  }
  archive_write_close(writer);
  archive_write_free(writer);
  return bytes;
}

// A ZIP of the members followed by a symbolic link Link to Target.
inline std::string ZipWithLink(const Members& members, const std::string& Link,
                               const std::string& Target) {
  std::string bytes;
  archive* writer = archive_write_new();
  archive_write_set_format_zip(writer);
  archive_write_set_bytes_in_last_block(writer, 1);
  archive_write_open(writer, &bytes, nullptr, &Append, nullptr);
  const auto add = [&](const std::string& name, const std::string& data, bool link) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, link ? AE_IFLNK : AE_IFREG);
    if (link) archive_entry_set_symlink(entry, data.c_str());
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, link ? 0 : static_cast<la_int64_t>(data.size()));
    archive_write_header(writer, entry);
    if (!link) archive_write_data(writer, data.data(), data.size());
    archive_entry_free(entry);
  };
  for (const auto& [name, data] : members) add(name, data, false);
  add(Link, Target, true);
  archive_write_close(writer);
  archive_write_free(writer);
  return bytes;
}

// A ZIP bomb: Items members named "<i>.xml" of Size zero bytes each (deflated
// about a thousandfold), written block by block so that making it holds
// little memory.
inline std::string ZipOfZeros(int Items, uint64_t Size) {
  std::string bytes;
  archive* writer = archive_write_new();
  archive_write_set_format_zip(writer);
  archive_write_set_bytes_in_last_block(writer, 1);
  archive_write_open(writer, &bytes, nullptr, &Append, nullptr);
  const std::string zeros(size_t{1} << 20, '\0');
  for (int i = 0; i < Items; ++i) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, (std::to_string(i) + ".xml").c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(Size));
    archive_write_header(writer, entry);
    for (uint64_t done = 0; done < Size; done += zeros.size())
      archive_write_data(writer, zeros.data(),
                         static_cast<size_t>(std::min<uint64_t>(zeros.size(), Size - done)));
    archive_entry_free(entry);
  }
  archive_write_close(writer);
  archive_write_free(writer);
  return bytes;
}

inline std::string SevenZip(const Members& members) {
  TSevenZipOutArchive out;
  for (const auto& [name, data] : members) out.AddItem(name, data);
  return out.SaveToBytes("fixture.7z");
}

inline uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// body: the block from its type byte on; the CRC goes in front.
inline std::string RarBlock(const std::string& body) {
  std::string block;
  Put16(block, Crc32(body) & 0xFFFF);
  return block + body;
}

// Claimed, when given, is the unpacked size the header of the member
// ClaimedName states instead of its real one, as a sender who lies about it
// would store it.
inline std::string Rar(const Members& members, const std::string& ClaimedName = std::string(),
                       uint32_t Claimed = 0) {
  std::string bytes("Rar!\x1A\x07\x00", 7);
  std::string archiveBlock;
  archiveBlock += '\x73';
  Put16(archiveBlock, 0);
  Put16(archiveBlock, 13);
  Put16(archiveBlock, 0);
  Put32(archiveBlock, 0);
  bytes += RarBlock(archiveBlock);
  for (const auto& [name, data] : members) {
    std::string file;
    file += '\x74';
    Put16(file, 0x8000);
    Put16(file, static_cast<uint32_t>(32 + name.size()));
    Put32(file, static_cast<uint32_t>(data.size()));
    Put32(file, !ClaimedName.empty() && name == ClaimedName ? Claimed
                                                            : static_cast<uint32_t>(data.size()));
    file += '\x00';  // MS-DOS
    Put32(file, Crc32(data));
    Put32(file, 0x5A210000);  // 1 January 2025, 00:00:00
    file += '\x14';
    file += '\x30';
    Put16(file, static_cast<uint32_t>(name.size()));
    Put32(file, 0x20);
    file += name;
    bytes += RarBlock(file) + data;
  }
  std::string end;
  end += '\x7B';
  Put16(end, 0x4000);
  Put16(end, 7);
  bytes += RarBlock(end);
  return bytes;
}

}  // namespace mailfixture
