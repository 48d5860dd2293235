// tDataIOManager: the file I/O manager of one engine context. It owns the
// context's temporary folder (the station folder, station_folder.h), the
// shared cache dictionary that lives in it (engine/cache/dictionary.h), the
// list of the context's open database files (db_file.h) and the parameters
// that pace their retries. It also carries the two flags that cross call
// boundaries: the user's break request and the fatal-error mark after an
// invalid handle.
//
// One manager belongs to one thread, like its context; only RequestBreak may
// be called from another thread (the host's window while the engine waits).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/status.h"
#include "platform/rtl/object.h"

class tContext;
class tCRDictionary;
class tDBFile;
class tStationFolder;

class tDataIOManager : public TObject {
  KALO_CLASS(tDataIOManager, TObject)
 public:
  // `context` must outlive the manager. Starts with SetParam(800, 5, 3, 32,
  // "TEMP", "USER").
  explicit tDataIOManager(tContext& context);
  // Files must be freed before their manager; any still listed are closed
  // and detached (their owners may only free them). Frees the dictionary;
  // when the temp folder was prepared, removes it with its contents
  // unless a live process of the same station still uses it.
  ~tDataIOManager() override;
  tDataIOManager(const tDataIOManager&) = delete;
  tDataIOManager& operator=(const tDataIOManager&) = delete;

  // handle limit := max(200, files); wait time := max(1, waitSeconds);
  // delay unit := delayUnits within [0, 360]; temp folder := the absolute
  // tempRoot, "/", station, "/"; paged pool reserve := poolKB; memory share
  // := the context's budget / 6. The station name is checked by Activate.
  void SetParam(int32_t files, int32_t waitSeconds, int32_t delayUnits, int32_t poolKB,
                const std::string& tempRoot, const std::string& station);

  // Prepares the temp folder and opens the shared cache in it. Returns 0;
  // kKsBadStationName when the station name is not one plain folder name
  // (IsValidStationName); -1 with the error record filled when the folder
  // cannot be made (operation 10) or emptied (operation 5; also when it
  // exists with foreign contents), or the dictionary cannot be opened
  // (operation 3).
  tKsStatus Activate();

  // After an operation met an invalid handle: clears the mark, sets the
  // recovery flag and closes and reopens every file of the list, leaving the
  // error record as it was. The API calls it when its outermost call ends.
  void HandleFatalError();

  // kKsTempIsTablePath when `path` names the temp folder (letter case
  // ignored), else 0.
  tKsStatus IsValidTablePath(const std::string& path) const;
  // The allocation unit of the volume of `path`, remembered per volume: 3072
  // on a network file system, else min(65536, the file system's block size).
  // -1 with operation 14 recorded when the system cannot tell.
  tKsStatus DefineClusterSize(const std::string& path, int32_t& size);
  // Is there room for `pathBytes` more on the volume of `path` and
  // `tempBytes` more on the temp folder's (each plus 1 MiB of slack)? When
  // not, an information line says how much is needed. Returns 0, or -1 with
  // operation 13 recorded when the free space cannot be asked.
  tKsStatus FreeSpaceExists(const std::string& path, int64_t pathBytes, int64_t tempBytes,
                            bool& ok);
  // The handle limit leaves room for `n` more open files.
  bool FreeHandles(int32_t n) const;

  // Asks the file operation in progress (or the next one) to stop with a
  // user break. Safe from any thread.
  void RequestBreak() { break_.store(true, std::memory_order_relaxed); }
  bool BreakPending() const { return break_.load(std::memory_order_relaxed); }
  // Consumes a pending break: true when there was one.
  bool TakeBreak() { return break_.exchange(false, std::memory_order_relaxed); }

  tContext& Context() const { return context_; }
  // Ends with "/".
  const std::string& TempFolder() const { return tempFolder_; }
  const std::string& Station() const { return station_; }
  int16_t HandleLimit() const { return handleLimit_; }
  int16_t WaitTime() const { return waitTime_; }
  int16_t DelayUnit() const { return delayUnit_; }
  int32_t PoolKB() const { return poolKB_; }
  int32_t MemShare() const { return memShare_; }
  // The shared cache of the context; nullptr before Activate.
  tCRDictionary* Dictionary() const { return dictionary_.get(); }
  bool TempPrepared() const { return tempPrepared_; }
  int32_t OpenFiles() const;

  bool Fatal() const { return fatal_; }
  void SetFatal() { fatal_ = true; }
  // Set by HandleFatalError; the table layer reads and clears it.
  bool Recovered() const { return recovered_; }
  void ClearRecovered() { recovered_ = false; }
  // While set, file failures are not written to the error record.
  bool Quiet() const { return quiet_; }

 private:
  friend class tDBFile;
  void AddFile(tDBFile* file) { files_.push_back(file); }
  void RemoveFile(tDBFile* file);
  void FreeDictionary();

  tContext& context_;
  std::atomic<bool> break_{false};
  bool tempPrepared_ = false;
  bool fatal_ = false;
  bool recovered_ = false;
  bool quiet_ = false;
  int16_t handleLimit_ = 0;
  int16_t waitTime_ = 0;
  int16_t delayUnit_ = 0;
  int32_t poolKB_ = 0;
  int32_t memShare_ = 0;
  std::string tempFolder_;
  std::string station_;
  std::vector<tDBFile*> files_;               // not owned
  std::map<uint64_t, int32_t> clusterSizes_;  // by volume
  Owned<tCRDictionary> dictionary_;
  std::unique_ptr<tStationFolder> folder_;
};
