// The file I/O manager of an engine context.
#include "engine/io/io_manager.h"

#include <algorithm>

#include "core/sys/paths.h"
#include "engine/base/context.h"
#include "engine/cache/dictionary.h"
#include "engine/io/db_file.h"
#include "engine/io/os_code.h"
#include "engine/io/station_folder.h"
#include "platform/os/volume.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

namespace {

// Keeps the limits, temp folder, shared dictionary and file list of one context, and answers
// questions about volumes and free handles. SetParam only stores values; Activate then builds the
// folder and the dictionary from them, and tears down the earlier ones first. Failures come back
// as a status, with details left in the context's error record.
constexpr int64_t kSpaceSlack = 1024 * 1024;
constexpr int32_t kNetworkClusterSize = 3072;
constexpr int32_t kMaxClusterSize = 65536;

}  // namespace

tDataIOManager::tDataIOManager(tContext& context) : context_(context) {
  SetParam(800, 5, 3, 32, "TEMP", "USER");
}

tDataIOManager::~tDataIOManager() {
  for (tDBFile* f : files_) f->Detach();
  files_.clear();
  // The dictionary lives in the temp folder, so it goes before the folder is removed.
  FreeDictionary();
  if (folder_) {
    // The wait time is held in seconds and passed on in milliseconds.
    if (tempPrepared_) folder_->Remove(waitTime_ * 1000);
    folder_.reset();
  }
}

// A folder or dictionary that is already active stays as it is until the next Activate. The upper
// bounds of 32767 keep the values within int16_t; a request for 100 files gives a limit of 200.
void tDataIOManager::SetParam(int32_t files, int32_t waitSeconds, int32_t delayUnits,
                              int32_t poolKB, const std::string& tempRoot,
                              const std::string& station) {
  handleLimit_ = static_cast<int16_t>(std::clamp(files, 200, 32767));
  waitTime_ = static_cast<int16_t>(std::clamp(waitSeconds, 1, 32767));
  delayUnit_ = static_cast<int16_t>(std::clamp(delayUnits, 0, 360));
  station_ = station;
  tempFolder_ = AddBackSlash(AddBackSlash(PathWithDrive(tempRoot)) + station);
  poolKB_ = poolKB;
  memShare_ = context_.MemBudget() / 6;
}

tKsStatus tDataIOManager::Activate() {
  FreeDictionary();
  tempPrepared_ = false;
  if (folder_) folder_.reset();  // gives up the old liveness lock
  // Checked before any folder is touched, because the name is the last part of the temp path.
  if (!IsValidStationName(station_)) {
    context_.ErrorInfo().SetErrorName(station_);
    return kKsBadStationName;
  }
  folder_ = std::make_unique<tStationFolder>(tempFolder_);
  int16_t operation = 0;
  const int err = folder_->Prepare(waitTime_ * 1000, &operation);
  if (err != 0) {
    folder_.reset();
    context_.ErrorInfo().IoError(tempFolder_, operation, OsCodeOfErrno(err));
    return kKsIOError;
  }
  // The constructor reports failure by exception, which is turned into a status here.
  // tempPrepared_ is then still false, so the destructor lets go of the folder without removing
  // it.
  try {
    dictionary_.reset(new tCRDictionary(tempFolder_, &context_));
  } catch (const Exception& e) {
    context_.ErrorInfo().IoError(tempFolder_, 3, OsCodeOfErrno(e.SystemErrorCode()));
    return kKsIOError;
  }
  dictionary_->SetPoolKB(poolKB_);
  tempPrepared_ = true;
  return kKsOk;
}

void tDataIOManager::FreeDictionary() { dictionary_.reset(); }

// A file that is not in the list is ignored.
void tDataIOManager::RemoveFile(tDBFile* file) {
  auto it = std::find(files_.begin(), files_.end(), file);
  if (it != files_.end()) files_.erase(it);
}

// Listed files may be closed, so this can be less than the length of the list.
int32_t tDataIOManager::OpenFiles() const {
  return static_cast<int32_t>(
      std::count_if(files_.begin(), files_.end(), [](tDBFile* f) { return f->IsOpened(); }));
}

void tDataIOManager::HandleFatalError() {
  if (!fatal_) return;
  // Cleared before the work starts, so a mark set again while files reopen survives for the next
  // call.
  fatal_ = false;
  recovered_ = true;
  // The error record keeps the failure of the call; the quiet mark ends on
  // every way out, also when the host's event hook raises.
  struct tQuiet {
    bool& flag;
    explicit tQuiet(bool& f) : flag(f) { flag = true; }
    ~tQuiet() { flag = false; }
  } quiet(quiet_);
  // Every file is closed before the first is reopened, hence two passes.
  for (tDBFile* f : files_) f->FileClose();
  for (tDBFile* f : files_) f->FileReOpen();
}

tKsStatus tDataIOManager::IsValidTablePath(const std::string& path) const {
  const std::string p = AddBackSlash(PathWithDrive(path));
  // Compares text only, after both sides are made absolute and end in a slash, so a missing final
  // slash in `path` makes no difference.
  return AnsiSameText(p, tempFolder_) ? kKsTempIsTablePath : kKsOk;
}

tKsStatus tDataIOManager::DefineClusterSize(const std::string& path, int32_t& size) {
  os::VolumeInfo v;
  const int err = os::QueryVolume(PathWithDrive(path), &v);
  if (err != 0) {
    context_.ErrorInfo().IoError(path, 14, OsCodeOfErrno(err));
    return kKsIOError;
  }
  // The volume is queried on each call, since its device number is the key; only the computed size
  // is remembered.
  auto it = clusterSizes_.find(v.device);
  if (it == clusterSizes_.end()) {
    const int32_t s = v.network
                          ? kNetworkClusterSize
                          : static_cast<int32_t>(std::min<uint32_t>(kMaxClusterSize, v.blockSize));
    it = clusterSizes_.emplace(v.device, s).first;
  }
  size = it->second;
  return kKsOk;
}

tKsStatus tDataIOManager::FreeSpaceExists(const std::string& path, int64_t pathBytes,
                                          int64_t tempBytes, bool& ok) {
  ok = false;
  os::VolumeInfo pathVol;
  os::VolumeInfo tempVol;
  const std::string pathDrive = PathWithDrive(path);
  const std::string tempDrive = DeleteBackSlash(tempFolder_);
  // A volume is queried only when bytes are wanted on it; a zero count skips the query and its
  // possible error.
  if (pathBytes > 0) {
    if (int err = os::QueryVolume(pathDrive, &pathVol); err != 0) {
      context_.ErrorInfo().IoError(path, 13, OsCodeOfErrno(err));
      return kKsIOError;
    }
  }
  if (tempBytes > 0) {
    if (int err = os::QueryVolume(tempDrive, &tempVol); err != 0) {
      context_.ErrorInfo().IoError(tempFolder_, 13, OsCodeOfErrno(err));
      return kKsIOError;
    }
  }
  const auto freeOf = [](const os::VolumeInfo& v) { return static_cast<int64_t>(v.freeBytes); };
  tDBErrorInfo& info = context_.ErrorInfo();
  // Both counts must be positive, otherwise one of the device numbers was never filled in.
  const bool sameVolume = pathBytes > 0 && tempBytes > 0 && pathVol.device == tempVol.device;
  if (!sameVolume) {
    ok = (pathBytes == 0 || freeOf(pathVol) >= pathBytes + kSpaceSlack) &&
         (tempBytes == 0 || freeOf(tempVol) >= tempBytes + kSpaceSlack);
    if (ok) return kKsOk;
    if (tempBytes == 0) {
      info.InfoMessage(0, {(pathBytes + kSpaceSlack) / 1024, pathDrive});
    } else if (pathBytes > 0) {
      info.InfoMessage(1, {pathBytes / 1024, pathDrive, tempBytes / 1024, tempDrive});
    } else {
      info.InfoMessage(0, {(tempBytes + kSpaceSlack) / 1024, tempDrive});
    }
    // Lack of space is not an error status: the caller gets kKsOk and must look at `ok`.
    return kKsOk;
  }
  // On a shared volume both demands compete for the same space, so they are added, with the slack
  // counted once. 10 MiB and 5 MiB need 16 MiB, reported as 16384.
  const int64_t need = pathBytes + tempBytes + kSpaceSlack;
  ok = std::max(freeOf(pathVol), freeOf(tempVol)) >= need;
  if (!ok) info.InfoMessage(0, {need / 1024, pathDrive});
  return kKsOk;
}

// With a limit of 800 and 790 files open, n = 10 passes and n = 11 does not.
bool tDataIOManager::FreeHandles(int32_t n) const { return handleLimit_ - OpenFiles() >= n; }
