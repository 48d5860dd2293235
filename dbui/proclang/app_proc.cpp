// Loading module and library files into the machine.
#include "dbui/proclang/app_proc.h"

#include <new>

#include "core/sys/files.h"
#include "core/sys/trusted_code.h"
#include "dbui/proclang/debug_info.h"
#include "dbui/proclang/fun_lib.h"
#include "lib/objects/dos_stream.h"
#include "lib/objects/object_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"

namespace {
// Read-only with others allowed to read and write.
constexpr uint16_t kOpenReadShared = 0x40;

bool IsLibraryName(const std::string& fileName) {
  size_t slash = fileName.find_last_of('/');
  size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  return os::UpperCase1251(fileName.substr(dot)) == ".MLL";
}
}  // namespace

TAppProc::TAppProc(uint16_t dataSize, uint16_t stackSize) : TProcLang(dataSize, stackSize) {
  SetFlags(Flags() | kPlCreatedByApp);
}

bool TAppProc::AllocCode(uint16_t size) {
  std::vector<uint8_t> code;
  try {
    code.assign(size, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  SetCode(std::move(code));
  codeCapacity_ = size;
  mainEntry_ = 0;
  errorEntry_ = 0;
  SetRom(GetFunLibPtr());
  return true;
}

void TAppProc::LoadModule(const std::string& fileName) {
  SetErrorCode(0);
  moduleName_ = os::UpperCase1251(fileName).substr(0, 255);
  if (!SFileExistsE(fileName))
    SetError(kPeNotLoaded, Format("Файл не найден \"%s\"", moduleName_.c_str()));
  // A module is code: it runs only from a place no other user can change.
  if (const std::string why = UntrustedCodeReason(fileName); !why.empty())
    SetError(kPeNotLoaded, Format(_SCodeFileRefused, fileName.c_str(), why.c_str()));
  objlib::tDosStream stream(fileName, kOpenReadShared);
  bool library = IsLibraryName(fileName);
  SetFlags(library ? (Flags() | kPlLibrary) : (Flags() & ~kPlLibrary));

  std::string signature = stream.ReadShortStr();
  const std::string& expected = library ? Ver6Stamp : Ver3Stamp;
  if (std::string(1, static_cast<char>(signature.size())) + signature != expected) {
    SetError(kPeNotLoaded, "Неверная версия файла");
  }
  if (!AllocData(stream.ReadWord())) SetError(kPeDataSegment, "");
  uint16_t codeSize = stream.ReadWord();
  // The capacity is a 16-bit size, as the format's header fields.
  if (!AllocCode(static_cast<uint16_t>(codeSize + kCodeSlack))) SetError(kPeCodeSegment, "");
  uint16_t mainEntry = stream.ReadWord();
  uint16_t errorEntry = stream.ReadWord();
  if (library) {
    entries_.clear();
    uint16_t count = stream.ReadWord();
    try {
      entries_.reserve(count);
    } catch (const std::bad_alloc&) {
      SetError(kPeExportTable, "");
    }
    for (uint16_t i = 0; i < count; ++i) {
      uint16_t key = stream.ReadWord();
      entries_.push_back(TLibEntry{key, stream.ReadWord()});
    }
  }
  if (codeSize > codeCapacity_) SetError(kPeBadData, "");
  std::vector<uint8_t> code(codeCapacity_, 0);
  if (codeSize > 0) stream.Read(code.data(), codeSize);
  SetCode(std::move(code));

  SetDebugInfo(nullptr);
  objlib::trVersionInfo version;
  objlib::ReadVersion(stream, version);
  if (version.Version == kDebugInfoVersion) SetDebugInfo(new tDebugInfo(stream));
  mainEntry_ = mainEntry;
  errorEntry_ = errorEntry;
}
