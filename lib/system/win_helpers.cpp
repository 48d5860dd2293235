// System helpers (win_helpers.h).
#include "lib/system/win_helpers.h"

#include <algorithm>
#include <vector>

#include "lib/streams/file_stream.h"
#include "lib/system/pe_format.h"
#include "platform/os/dynlib.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"

namespace {

// The kernel's product version of a 9x system that reports Windows ME.
constexpr uint32_t kWinMEKernel = 0x4005A;

// Reads of exact ranges of a file; any range outside it is a failure.
class FileReader {
 public:
  explicit FileReader(tStream& s) : s_(s), size_(s.Size()) {}
  bool At(int64_t offset, void* buffer, uint32_t count) {
    if (offset < 0 || offset + count > size_) return false;
    s_.SetPosition(static_cast<int32_t>(offset));
    s_.ReadBuffer(buffer, static_cast<int32_t>(count));
    return true;
  }
  bool U16(int64_t offset, uint32_t* v) {
    char b[2];
    if (!At(offset, b, 2)) return false;
    *v = DecodeFixed16(b);
    return true;
  }
  bool U32(int64_t offset, uint32_t* v) {
    char b[4];
    if (!At(offset, b, 4)) return false;
    *v = DecodeFixed32(b);
    return true;
  }

 private:
  tStream& s_;
  int64_t size_;
};

struct Section {
  uint32_t Address, VirtualSize, RawSize, RawOffset;
};

bool FileOffsetOf(const std::vector<Section>& sections, uint32_t rva, int64_t* offset) {
  for (const Section& s : sections) {
    if (rva >= s.Address && rva - s.Address < s.RawSize) {
      *offset = int64_t{s.RawOffset} + (rva - s.Address);
      return true;
    }
  }
  return false;
}

// The entry of directory `dir` with the id `id` (any entry when id < 0).
bool DirectoryEntry(FileReader& r, int64_t dir, int64_t id, uint32_t* target) {
  uint32_t named, ids;
  if (!r.U16(dir + 12, &named) || !r.U16(dir + 14, &ids)) return false;
  for (uint32_t i = 0; i < named + ids; ++i) {
    uint32_t entryId, offset;
    if (!r.U32(dir + 16 + 8 * i, &entryId) || !r.U32(dir + 20 + 8 * i, &offset)) return false;
    if (id < 0 || (i >= named && entryId == id)) {
      *target = offset;
      return true;
    }
  }
  return false;
}

bool ReadFixedInfo(FileReader& r, tVSFixedFileInfo& info) {
  char mz[2];
  uint32_t pe, sectionCount, optionalSize, magic;
  if (!r.At(0, mz, 2) || std::string_view(mz, 2) != "MZ" || !r.U32(60, &pe)) return false;
  char sig[4];
  if (!r.At(pe, sig, 4) || std::string_view(sig, 4) != std::string_view("PE\0\0", 4)) return false;
  if (!r.U16(pe + 6, &sectionCount) || !r.U16(pe + 20, &optionalSize)) return false;
  const int64_t optional = int64_t{pe} + 24;
  if (!r.U16(optional, &magic)) return false;
  uint32_t dirs;
  if (magic == pefmt::kMagicPE32) {
    dirs = pefmt::kDirectoriesPE32;
  } else if (magic == pefmt::kMagicPE32Plus) {
    dirs = pefmt::kDirectoriesPE32Plus;
  } else {
    return false;
  }
  uint32_t dirCount, resourceRva;
  if (!r.U32(optional + dirs - 4, &dirCount) || dirCount <= pefmt::kResourceDirectory ||
      !r.U32(optional + dirs + 8 * pefmt::kResourceDirectory, &resourceRva) || resourceRva == 0) {
    return false;
  }
  std::vector<Section> sections;
  for (uint32_t i = 0; i < sectionCount; ++i) {
    const int64_t at = optional + optionalSize + int64_t{pefmt::kSectionSize} * i;
    Section s;
    if (!r.U32(at + 8, &s.VirtualSize) || !r.U32(at + 12, &s.Address) ||
        !r.U32(at + 16, &s.RawSize) || !r.U32(at + 20, &s.RawOffset)) {
      return false;
    }
    sections.push_back(s);
  }
  int64_t root;
  if (!FileOffsetOf(sections, resourceRva, &root)) return false;
  // Type 16, then the first name and the first language: three levels.
  int64_t dir = root;
  uint32_t target = 0;
  for (int level = 0; level < 3; ++level) {
    if (!DirectoryEntry(r, dir, level == 0 ? int64_t{pefmt::kVersionType} : int64_t{-1}, &target))
      return false;
    const bool sub = (target & pefmt::kSubdirectoryBit) != 0;
    if (sub != (level < 2)) return false;
    dir = root + (target & ~pefmt::kSubdirectoryBit);
  }
  uint32_t dataRva, dataSize;
  int64_t block;
  if (!r.U32(dir, &dataRva) || !r.U32(dir + 4, &dataSize) ||
      !FileOffsetOf(sections, dataRva, &block)) {
    return false;
  }
  uint32_t valueLength;
  if (!r.U16(block + 2, &valueLength) || valueLength != pefmt::kFixedInfoSize) return false;
  constexpr uint32_t keyChars = std::size(pefmt::kVersionKey);  // with the terminator
  for (uint32_t i = 0; i < keyChars; ++i) {
    uint32_t c;
    if (!r.U16(block + 6 + 2 * i, &c) || c != pefmt::kVersionKey[i]) return false;
  }
  const int64_t value = (block + 6 + 2 * keyChars + 3) / 4 * 4;
  if (value + pefmt::kFixedInfoSize > block + dataSize) return false;
  uint32_t* fields[] = {&info.Signature,     &info.StrucVersion,     &info.FileVersionMS,
                        &info.FileVersionLS, &info.ProductVersionMS, &info.ProductVersionLS,
                        &info.FileFlagsMask, &info.FileFlags,        &info.FileOS,
                        &info.FileType,      &info.FileSubtype,      &info.FileDateMS,
                        &info.FileDateLS};
  for (size_t i = 0; i < std::size(fields); ++i) {
    if (!r.U32(value + 4 * static_cast<int64_t>(i), fields[i])) return false;
  }
  return true;
}

}  // namespace

tWindowsVersion WindowsVersionOf(tPlatformFamily family, uint32_t major, uint32_t minor,
                                 const std::string& servicePack, uint32_t kernelVersion) {
  if (family == pfWin9x) {
    if (minor < 10) return servicePack == "B" || servicePack == "C" ? wvWin95OSR2 : wvWin95;
    if (minor < 90) {
      if (kernelVersion == kWinMEKernel) return wvWinME;
      return servicePack == "A" ? wvWin98SE : wvWin98;
    }
    return minor == 90 ? wvWinME : wvUnknown;
  }
  if (family == pfWinNT) {
    if (major == 3 && minor == 1) return wvWinNT31;
    if (major == 3 && minor == 5) return wvWinNT35;
    if (major == 3 && minor == 51) return wvWinNT351;
    if (major == 4) return wvWinNT4;
    if (major == 5 && minor == 0) return wvWin2000;
    if (major == 5 && minor == 1) return wvWinXP;
    if (major == 5 && minor == 2) return wvWin2003;
  }
  return wvUnknown;
}

tWindowsVersion GetWindowsVersion() { return WindowsVersionOf(pfOther, 0, 0, std::string(), 0); }

void GetProcedureAddress(void*& proc, const std::string& dll, const std::string& name) {
  if (proc != nullptr) return;
  void* library = os::LoadLibraryByName(dll, nullptr);
  if (library == nullptr)
    throw ELoadLibraryError(Format("Ошибка загрузки DLL \"%s\".", dll.c_str()));
  void* address = os::LibraryProcedure(library, name);
  if (address == nullptr) {
    throw EGetProcAddressError(
        Format("Функция с именем \"%s\" отсутствует в DLL \"%s\".", name.c_str(), dll.c_str()));
  }
  proc = address;
}

bool VersionFixedFileInfo(const std::string& fileName, tVSFixedFileInfo& info) {
  try {
    tFileStream file(fileName, kStreamRead | kStreamShareDenyWrite);
    FileReader reader(file);
    tVSFixedFileInfo read;
    if (!ReadFixedInfo(reader, read)) return false;
    info = read;
    return true;
  } catch (const Exception&) {
    return false;
  }
}
