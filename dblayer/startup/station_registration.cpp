#include "dblayer/startup/station_registration.h"

#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "dblayer/startup/time_sync.h"
#include "engine/io/station_folder.h"
#include "platform/os/codepage.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

constexpr char kMsgOpen[] = "Невозможно открыть файл регистрации станций \"%s\".";
constexpr char kMsgAccess[] = "Невозможно получить доступ к файлу регистрации станций \"%s\".";
constexpr char kMsgRead[] = "Невозможно получить данные из файла регистрации станций \"%s\".";
constexpr char kMsgPath[] = "Полный путь к БД:\rустановлен  - %s\rв файле %s\rописан как %s";
constexpr char kMsgZone[] =
    "Текущий часовой пояс (%s) отличается от часового пояса других, работающих сейчас станций "
    "(%s).\rНеобходимо установить одинаковый часовой пояс на всех станциях.";
constexpr char kMsgBusy[] = "Станция с именем %s уже работает в сети.";
constexpr char kMsgRegister[] = "Невозможно зарегистрировать станцию.";

// Open modes (platform/os/handle.h): read-write and shared with everybody;
// read-write, exclusive, opened or created.
constexpr uint32_t kModeShared = 0x0042;
constexpr uint32_t kModeExclusive = 0x0312;

// The registration of this process. Never freed at the process's end: the
// system releases its locks then.
TLockFileData* gCurrent = nullptr;

// Unlocks the head's bytes when the scope ends.
class tHeadLock {
 public:
  explicit tHeadLock(os::FileHandle handle) : handle_(handle) {}
  ~tHeadLock() { FileUnLock(handle_, int64_t{0}, int64_t{kStationHeadSize}); }
  tHeadLock(const tHeadLock&) = delete;
  tHeadLock& operator=(const tHeadLock&) = delete;

 private:
  os::FileHandle handle_;
};

// The path as a head stores it: OEM, at most 255 characters.
std::string StoredPath(const std::string& path) {
  return os::AnsiToOem(path).substr(0, kStationHeadPathLength);
}

}  // namespace

void CheckStationName(const std::string& name) {
  // The engine's rule for its station folder, within the registration slot.
  if (name.size() <= kStationSlotNameLength && IsValidStationName(name)) return;
  throw EError(
      Format("Недопустимое имя станции \"%s\". Имя станции должно содержать от 1 до %zu "
             "символов, без символов \"/\" и \"\\\" и управляющих символов, и не может "
             "быть \".\" или \"..\".",
             name.c_str(), kStationSlotNameLength));
}

TLockFileData::TLockFileData() : ownBias_(UTCBias()) {}

TLockFileData::~TLockFileData() {
  if (slot_ != 0) {
    FileUnLock(handle_, static_cast<int64_t>(StationSlotOffset(slot_ - 1)), int64_t{1});
    slot_ = 0;
  }
  if (handle_ != os::kInvalidHandle) os::CloseFileHandle(handle_);
}

void TLockFileData::OpenStationFile(const std::string& folder, uint16_t projectId) {
  folderPath_ = DeleteBackSlash(PathWithDrive(folder));
  fileName_ = AddBackSlash(folder) + kStationFileName;
  ResetStationFile(projectId);
  handle_ = wFileOpen(fileName_, kModeShared);
  if (handle_ == os::kInvalidHandle) {
    const int err = os::LastError();
    throw ELog(EError(Format(kMsgOpen, fileName_.c_str()) + " " + os::ErrorText(err)), 1);
  }
}

void TLockFileData::ResetStationFile(uint16_t projectId) {
  // Only an exclusive open shows that no station has the file open.
  const os::FileHandle handle = wFileOpen(fileName_, kModeExclusive);
  if (handle == os::kInvalidHandle) return;
  tStationFileHead head;
  head.ProjectId = projectId;
  head.Path = StoredPath(folderPath_);
  head.UtcBias = ownBias_;
  std::string image = EncodeStationHead(head);
  image.append(kStationSlotSize, '\0');
  std::shared_ptr<os::File> file = os::FileOfHandle(handle);
  int err = os::WriteAll(*file, 0, image.data(), image.size());
  if (err == 0) err = file->Truncate(image.size());
  if (err == 0) err = file->Sync();
  os::CloseFileHandle(handle);
  if (err != 0) throw ELog(EError(std::string(kMsgRegister) + " " + os::ErrorText(err)), 1);
}

void TLockFileData::RaiseReadError() const {
  throw ELog(EError(Format(kMsgRead, fileName_.c_str())), 1);
}

void TLockFileData::RaiseRegisterError() const { throw ELog(EError(kMsgRegister), 1); }

std::string TLockFileData::ReadAt(uint64_t offset, size_t size) const {
  std::string bytes(size, '\0');
  size_t done = 0;
  if (os::HandlePRead(handle_, offset, bytes.data(), size, &done) != 0 || done != size) {
    RaiseReadError();
  }
  return bytes;
}

void TLockFileData::WriteAt(uint64_t offset, const std::string& bytes) const {
  std::shared_ptr<os::File> file = os::FileOfHandle(handle_);
  if (!file || os::WriteAll(*file, offset, bytes.data(), bytes.size()) != 0) RaiseRegisterError();
}

void TLockFileData::Flush() const {
  if (FileFlush(handle_) != 0) RaiseRegisterError();
}

bool TLockFileData::SamePath(const tStationFileHead& head) const {
  if (head.CodePageFlag == 0) {
    return os::UpperCase866(StoredPath(folderPath_)) == os::UpperCase866(head.Path);
  }
  return AnsiSameText(folderPath_.substr(0, kStationHeadPathLength), head.Path);
}

void TLockFileData::TakeStationSlot(const std::string& name, bool& nameBusy) {
  nameBusy = false;
  if (wFileLock(handle_, int64_t{0}, int64_t{kStationHeadSize}) != 0) {
    throw ELog(EError(Format(kMsgAccess, fileName_.c_str())), 1);
  }
  tHeadLock headLock(handle_);
  tStationFileHead head;
  DecodeStationHead(ReadAt(0, kStationHeadSize), &head);
  if (!SamePath(head)) {
    const std::string headPath = head.CodePageFlag == 0 ? os::OemToAnsi(head.Path) : head.Path;
    throw ELog(EError(Format(kMsgPath, folderPath_.c_str(), fileName_.c_str(), headPath.c_str())),
               1);
  }
  if (head.UtcBias != ownBias_) {
    throw ELog(EError(Format(kMsgZone, BiasToTZ(ownBias_).c_str(), BiasToTZ(head.UtcBias).c_str())),
               1);
  }
  uint64_t size = 0;
  if (os::HandleSize(handle_, &size) != 0 || size > kStationFileMaxSize) RaiseReadError();
  const auto count = static_cast<uint32_t>((size - kStationHeadSize) / kStationSlotSize);
  // Every slot is visited, so a working station of the same name is found
  // even after a free slot was taken.
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t offset = StationSlotOffset(i);
    const int err = FileLock(handle_, static_cast<int64_t>(offset), int64_t{1});
    if (err != 0) {
      if (!os::IsBusyError(err)) RaiseRegisterError();
      std::string working;
      DecodeStationSlotName(ReadAt(offset + 1, kStationSlotNameSize), &working);
      if (AnsiSameText(working, name)) {
        nameBusy = true;
        throw ELog(EError(Format(kMsgBusy, name.c_str())), 3);
      }
    } else if (slot_ != 0) {
      FileUnLock(handle_, static_cast<int64_t>(offset), int64_t{1});
    } else {
      slot_ = static_cast<int16_t>(i + 1);
      WriteAt(offset + 1, EncodeStationSlotName(name));
      Flush();
    }
  }
  if (slot_ != 0) return;
  const uint64_t offset = StationSlotOffset(count);
  if (offset + kStationSlotSize > kStationFileMaxSize) RaiseRegisterError();
  WriteAt(offset, std::string(1, '\0'));
  WriteAt(offset + 1, EncodeStationSlotName(name));
  if (FileLock(handle_, static_cast<int64_t>(offset), int64_t{1}) != 0) RaiseRegisterError();
  slot_ = static_cast<int16_t>(count + 1);
  Flush();
}

bool TLockFileData::HeadBiasMatches() const { return UTCBias() == ownBias_; }

void LogInKs(const std::string& folder, const std::string& stationName, uint16_t projectId,
             bool& nameBusy) {
  nameBusy = false;
  CheckStationName(stationName);
  Owned<TLockFileData> data = MakeOwned<TLockFileData>();
  data->OpenStationFile(folder, projectId);
  data->TakeStationSlot(stationName, nameBusy);
  LogOutKS();
  gCurrent = data.release();
}

void LogOutKS() {
  TLockFileData* current = gCurrent;
  gCurrent = nullptr;
  if (current != nullptr) FreeObject(current);
}

bool IsLoggedInKs() { return gCurrent != nullptr; }

bool IsLockHeaderBiasActual() { return gCurrent == nullptr || gCurrent->HeadBiasMatches(); }

TLockFileData* CurrentStationRegistration() { return gCurrent; }
