// tDBFile: one database file of the engine, shared with other processes and
// stations. It opens, seeks, reads, writes and locks the file, retries while
// the file is busy elsewhere (paced by tIOState, engine/base/io_state.h),
// reports every read, write, open, close and lock to the host with the event
// "A0N0WPMUB", and records every failure in the context's error record
// (codes of os_code.h). Reads may go through a page image of the shared
// cache; writes may go through a synchroniser of the journal layer.
//
// The engine position belongs to the object: reads and writes use it with
// positional calls. The handle may be closed and opened again at any time
// (after a fatal error, or to save handles); every operation reopens a
// closed file first, so the object stays valid while its handle comes and
// goes.
//
// Retry rule: an attempt that fails with a busy code (5, 32, 33, 59) is
// repeated after a pause (IODelay, cut to what is left of the wait time)
// taken in 55 ms steps; a user break ends the pause at the next step and the
// operation fails with code 37. No request waits beyond the manager's wait
// time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/status.h"
#include "platform/os/handle.h"
#include "platform/rtl/delegate.h"
#include "platform/rtl/object.h"

class tDataIOManager;
class tDBFile;
class tIOState;
class tObjectImage;

// The record of the file I/O event.
struct tInfo_DataIO {
  std::string_view FileName;  // valid during the event
  int32_t Operation = 0;      // 2 read, 3 write, 6 open, 7 close, 11 lock
  int32_t A = 0;              // position, or lock offset
  int32_t B = 0;              // count, or lock length
  int32_t Duration = 0;       // ms since the request started
  int32_t Retries = 0;        // attempts - 1
  int32_t OsError = 0;        // the file's last system code
};
inline constexpr char kEvFileIO[] = "A0N0WPMUB";

using tIOEventNotify = Delegate<void(tDBFile* file, tInfo_DataIO* info)>;
// The write itself; returns 0 or a negative status.
using tIOAction = std::function<tKsStatus()>;
// Performs `action` (for example under a lock of its own) and returns a
// status; a negative one becomes the file's last error.
using tIOSynchronize = Delegate<tKsStatus(tDBFile* file, const tIOAction& action, void* data)>;

// Mode words (platform/os/handle.h) and the engine's extra bit.
inline constexpr uint32_t kDBModeCreate = 0x112;      // read-write, exclusive, create always
inline constexpr uint32_t kDBModeCreateNew = 0x212;   // read-write, exclusive, only if absent
inline constexpr uint32_t kDBModeTemporary = 0x1212;  // a new unique file in the temp folder
inline constexpr uint32_t kDBModeInTemp = 0x1000;     // the name is relative to the temp folder
inline constexpr uint32_t kDBModeCreation = 0x0F00;
// Engine open flags: bit 0 read only (else read-write); bit 2 shared for
// reading and writing (else exclusive).
inline constexpr uint8_t kDBOpenReadOnly = 1;
inline constexpr uint8_t kDBOpenShared = 4;
uint32_t DBOpenMode(uint8_t flags);

class tDBFile : public TObject {
  KALO_CLASS(tDBFile, TObject)
 public:
  // Joins the manager's list; does not open. With kDBModeInTemp and creation
  // bits, the file is made now under a new unique name in the temp folder
  // and the creation bits are dropped; with kDBModeInTemp alone the name is
  // the temp folder + `name`. `manager` must outlive the file.
  tDBFile(tDataIOManager& manager, uint32_t mode, const std::string& name);
  // Leaves the list and closes (errors ignored).
  ~tDBFile() override;
  tDBFile(const tDBFile&) = delete;
  tDBFile& operator=(const tDBFile&) = delete;

  // Every call below returns -1 (or false) on failure, with the error in the
  // context's record and in LastError(). A negative count fails with error
  // 87 (invalid parameter) before anything is read or written.

  // Opens by name and mode, retrying while busy; a failure is recorded as
  // operation 4 (mode with creation bits) or 6. Reports event operation 6.
  // The creation bits serve the first open only: once the file exists,
  // reopening (after a fatal error or to save handles) opens it as it is,
  // so a file made with "create always" is never emptied a second time.
  tKsStatus FileReOpen();
  // Closes an open handle (operation 7 on failure); reports event 7.
  tKsStatus FileClose();
  bool IsOpened() const { return handle_ != os::kInvalidHandle; }

  // Moves the engine position only: origin 0 to offset, 1 by offset, 2 to
  // the length minus offset. Returns it (-1 when the length is unknown).
  int32_t FFileSeek(int32_t offset, int16_t origin);
  // The system's seek (origin 2: length + offset); the engine position
  // follows. Operation 1 on failure.
  int32_t FileSeek(int32_t offset, int16_t origin);
  // The cached length when known, else the system's (operation 15).
  int32_t FileLength();
  // Remembers the length so FileLength need not ask (-1 forgets it); writes
  // and SetFileLength keep a remembered length up to date.
  void SetCachedLength(int32_t length) { cachedLength_ = length; }
  // Sets the end of the file (operation 3).
  tKsStatus SetFileLength(int32_t length);
  // Makes the writes durable (operation 3).
  tKsStatus FileFlush();

  // Exclusive byte-range lock with the busy retry (operation 11); every
  // attempt sequence ends with event 11. A file opened read-only takes a
  // shared lock (the system grants exclusive locks only to writers), which
  // still excludes every writer's lock. Offsets are unsigned 32-bit.
  // With `pollMs` above 0 a busy lock is tried again every pollMs instead
  // of at the growing pace: for locks that are held briefly but often
  // (journal and transaction-log heads), where a slow pace would let a
  // waiter starve behind the stations that keep taking the lock.
  tKsStatus FileLock(uint32_t offset, uint32_t length, int32_t pollMs = 0);
  // No retry (operation 12).
  tKsStatus FileUnLock(uint32_t offset, uint32_t length);
  int32_t LockCount() const { return lockCount_; }

  // Reads at the engine position with the busy retry (operation 2) and
  // advances by what was read. With `exact` a short read is error 38.
  // Returns the count read or -1.
  int32_t FileReadD(void* buf, int32_t count, bool exact);
  // Through the cache image when there is one (an exception or a negative
  // answer is error 30), else FileReadD. Reports event 2 with the start
  // position and count.
  int32_t FileRead(void* buf, int32_t count, bool exact);
  // Writes at the engine position, through the synchroniser when there is
  // one, else with the busy retry (operation 3); advances. Reports event 3.
  // Returns count or -1.
  int32_t FileWrite(const void* buf, int32_t count);

  // The retry rule (see the file comment). `code` holds the previous
  // attempt's system code, 0 before the first. Answers whether to try again;
  // a user break sets code 37 and answers false.
  bool NeedIORetry(int16_t operation, int16_t& code);
  // Records `code` as the file's last error and in the error record; code 6
  // marks the manager for recovery.
  void SaveIOError(int16_t operation, int16_t code);
  // SaveIOError with the system's last error.
  void SetIOError(int16_t operation);
  // When a break is pending: consumes it, records error 37 and answers true.
  bool Abort(int16_t operation);
  // Raises Exception with the text of the failure in the error record.
  [[noreturn]] void RaiseIO();
  // Fills a tInfo_DataIO and passes it to the file's own event method, else
  // to the context's hook as "A0N0WPMUB".
  void IOEventNotify(int16_t operation, int32_t a, int32_t b);
  // Someone is told of this file's operations (every read passes here).
  bool Watched() const;

  tDataIOManager& Manager() const { return *manager_; }
  const std::string& FileName() const { return name_; }
  uint32_t Mode() const { return mode_; }
  int32_t Position() const { return position_; }
  int16_t LastError() const { return lastError_; }
  os::FileHandle Handle() const { return handle_; }

  // Reads go through `image` (not owned; nullptr: none) with `handle`.
  void SetCacheImage(tObjectImage* image, int32_t handle) {
    image_ = image;
    imageHandle_ = handle;
  }
  void SetIOEvent(tIOEventNotify onEvent) { onEvent_ = onEvent; }
  void SetSynchronizer(tIOSynchronize sync, void* data) {
    sync_ = sync;
    syncData_ = data;
  }

  // Held writes: a transaction's journal bytes stay in memory until its
  // commit writes them in one piece. From HoldWrites(from) on, a write that
  // starts at `from` or beyond, inside the held bytes or right after them,
  // only changes memory; reads, FileLength and SetFileLength see the held
  // bytes as if they were in the file. A write that straddles `from` or
  // leaves a gap behind the held bytes first writes them out (WriteHeld)
  // and then goes to the file, and holding goes on behind it. With `limit`
  // above 0 the write that makes more than `limit` bytes held writes them
  // out. A negative `from` stops holding and forgets what is held.
  void HoldWrites(int32_t from, int32_t limit = 0);
  bool HoldsWrites() const { return heldFrom_ >= 0; }
  int32_t HeldSize() const { return static_cast<int32_t>(held_.size()); }
  // Writes the held bytes in one write (not synced; through the
  // synchroniser when there is one) and goes on holding behind them. -1 on
  // failure, with the bytes still held.
  tKsStatus WriteHeld();

 private:
  friend class tDataIOManager;
  // The manager goes first: close and forget it.
  void Detach();
  // Opens a closed file; true when it is open afterwards.
  bool EnsureOpen();
  // Runs `attempt` (an errno result) under the retry rule; 0 or the final
  // system code, recorded under `operation`. `endsRequest`: a success ends
  // the request in the retry state.
  template <class Attempt>
  int16_t Retried(int16_t operation, bool endsRequest, Attempt attempt);
  // False, with error 87 (invalid parameter) recorded, for a negative count.
  bool CountIsValid(int16_t operation, int32_t count);
  // Sleeps `ms` in 55 ms steps; false when a break came.
  bool Pause(int32_t ms);
  tKsStatus WriteDirect(const void* buf, int32_t count);
  // FileWrite without held writes.
  tKsStatus WriteThrough(const void* buf, int32_t count);
  // FileRead without held writes and event.
  int32_t ReadThrough(void* buf, int32_t count, bool exact);
  // A read whose range reaches the held bytes: the part before them through
  // `read`, the rest from memory.
  template <class Read>
  int32_t ReadOverHeld(void* buf, int32_t count, bool exact, Read read);

  tDataIOManager* manager_;
  std::string name_;
  uint32_t mode_;
  int tempError_ = 0;  // the unique temp name could not be made
  os::FileHandle handle_ = os::kInvalidHandle;
  std::shared_ptr<os::File> file_;
  int32_t position_ = 0;
  Owned<tIOState> ioState_;
  uint64_t startTick_ = 0;
  bool timed_ = false;  // startTick_ holds the request's start
  int32_t attempts_ = 0;
  int16_t lastError_ = 0;
  int32_t lockCount_ = 0;
  int32_t pollMs_ = 0;  // the pause of the lock in progress; 0: the pace
  int32_t cachedLength_ = -1;
  tObjectImage* image_ = nullptr;
  int32_t imageHandle_ = 0;
  tIOEventNotify onEvent_;
  tIOSynchronize sync_;
  void* syncData_ = nullptr;
  int32_t heldFrom_ = -1;  // where the held bytes start; -1: not holding
  int32_t heldLimit_ = 0;
  std::string held_;
};
