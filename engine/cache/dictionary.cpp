// tCRDictionary: entries of DBCDict and the context's pool list.
#include "engine/cache/dictionary.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/sys/paths.h"
#include "engine/cache/cache_names.h"
#include "engine/cache/crash_point.h"
#include "engine/cache/dictionary_format.h"
#include "engine/cache/pool.h"
#include "platform/os/codepage.h"
#include "platform/os/ticks.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/logging.h"

namespace {

// Keeps a table of cached resources in a mapped file shared between processes, and a private list
// of this process's pools. The file holds a header, then the group entries (folders), then the
// resource entries, packed without gaps and walked by their stored lengths. A resource is found or
// added under the mutex, which also repairs or remaps the view on entry, and its use count decides
// when the entry goes. Offsets and pointers into the view hold only while the lock is held and
// nothing is added or removed.
int32_t Get32(const char* p) { return static_cast<int32_t>(DecodeFixed32(p)); }
void Put32(char* p, int32_t v) { EncodeFixed32(p, static_cast<uint32_t>(v)); }

// Views are whole pages, at least one.
uint32_t PageRound(int64_t n) {
  // For example 4,097 gives 8,192, and 0 gives 4,096.
  return static_cast<uint32_t>(std::max<int64_t>(4096, (n + 4095) / 4096 * 4096));
}

// Releases the dictionary on every way out of a scope, exceptions included. A copy would release
// it twice, so copying is disabled.
class tDictLock {
 public:
  explicit tDictLock(tCRDictionary& d) : d_(d) { d_.Lock(); }
  ~tDictLock() { d_.UnLock(); }
  tDictLock(const tDictLock&) = delete;
  tDictLock& operator=(const tDictLock&) = delete;

 private:
  tCRDictionary& d_;
};

}  // namespace

// The mutex is named from the upper-cased folder, the file from its spelling on disk. Leftover
// content is discarded before the stream maps the file, since this process's own mapping would
// count as a use.
tCRDictionary::tCRDictionary(const std::string& folder, tContext* context)
    : folder_(CacheFolderKey(folder)), diskFolder_(CacheDiskFolder(folder)), context_(context) {
  mutex_ = MakeOwned<TMutex>(CacheMutexName(folder_));
  TMutexHold hold(*mutex_);
  const std::string path = diskFolder_ + "/" + kDictFileName;
  DiscardLeftoverCacheFile(path);
  stream_ = MakeOwned<tMappedFileStream>(path, 4096, false);
  Settle(hold);
}

tCRDictionary::~tCRDictionary() {
  // Pools first: a pool file outliving the dictionary could be met by a
  // process that starts a fresh dictionary with its stale descriptors.
  while (!pools_.empty()) FreeObject(pools_.begin()->second);
  LogFailureOf("Словарь общего кэша не закрыт", [&] {
    TMutexHold hold(*mutex_);
    LogFailureOf("Словарь общего кэша не проверен", [&] { Settle(hold); });
    // Unmapped while the mutex is still held.
    stream_.reset();
  });
}

// If Settle throws, hold gives the mutex back; after Keep it stays locked until UnLock.
void tCRDictionary::Lock() {
  TMutexHold hold(*mutex_);
  Settle(hold);
  hold.Keep();
}

// Makes the view usable: mapped, with a valid header, and large enough for all entries. Must run
// with the mutex held, before any entry is read.
void tCRDictionary::Settle(const TMutexHold& hold) {
  if (stream_->Memory() == nullptr) stream_->SetViewSize(std::max(stream_->ViewSize(), 4096u));
  if (hold.Abandoned() || Used() == 0) {
    // A new (or emptied) file is all zero. One that a process died changing
    // may hold torn entries: it starts empty again.
    char* v = View();
    // Zeroing the header also sets both entry counts to 0, so old bytes behind it are no longer
    // reached.
    std::memset(v, 0, kDictHeaderSize);
    Put32(v + kDictMagicOffset, kDictMagic);
    Put32(v + kDictUsedOffset, kDictHeaderSize);
    mutex_->MarkConsistent();
  }
  // Another process may have grown the dictionary past this view.
  if (static_cast<uint32_t>(Used()) > stream_->ViewSize()) SetSize(Used());
}

void tCRDictionary::UnLock() { mutex_->Release(); }

char* tCRDictionary::View() const { return static_cast<char*>(stream_->Memory()); }

int32_t tCRDictionary::Used() const { return Get32(View() + kDictUsedOffset); }

// The view grows but does not shrink here. Growing may map it at another address, so callers fetch
// View() again afterwards.
void tCRDictionary::SetSize(int32_t size) {
  const uint32_t n = PageRound(size);
  if (n > stream_->ViewSize() || stream_->Memory() == nullptr) stream_->SetViewSize(n);
}

// Adds up the lengths of all groups; the offset after the last one is where resources begin, or
// where the next group goes.
int32_t tCRDictionary::ResStart() const {
  const char* v = View();
  int32_t off = kDictHeaderSize;
  for (int32_t i = Get32(v + kDictGroupCountOffset); i > 0; --i) off += Get32(v + off);
  return off;
}

int32_t tCRDictionary::FindGroup(const std::string& name) {
  const char* v = View();
  int32_t off = kDictHeaderSize;
  for (int32_t i = Get32(v + kDictGroupCountOffset); i > 0; --i) {
    if (std::strcmp(v + off + kGroupNameOffset, name.c_str()) == 0) return off;
    off += Get32(v + off + kGroupLengthOffset);
  }
  return -1;
}

// The stored length covers name and key together, so "AB" with a 3-byte key and "ABC" with a
// 2-byte key have equal lengths. Comparing the name with its terminating zero tells them apart,
// and the length test keeps the key compare inside the entry.
int32_t tCRDictionary::FindRes(int32_t group, const std::string& name, uint32_t keyLen,
                               const void* key) {
  const char* v = View();
  int32_t off = ResStart();
  for (int32_t i = Get32(v + kDictResourceCountOffset); i > 0; --i) {
    const char* e = v + off;
    const int32_t len = Get32(e + kResLengthOffset);
    if (Get32(e + kResGroupOffset) == group &&
        len == kResEntryFixed + static_cast<int32_t>(name.size() + keyLen) &&
        std::memcmp(e + kResNameOffset, name.c_str(), name.size() + 1) == 0 &&
        (keyLen == 0 || std::memcmp(e + kResNameOffset + name.size() + 1, key, keyLen) == 0)) {
      return off;
    }
    off += len;
  }
  return -1;
}

int32_t tCRDictionary::FindNumber(int32_t number) {
  const char* v = View();
  int32_t off = ResStart();
  for (int32_t i = Get32(v + kDictResourceCountOffset); i > 0; --i) {
    if (Get32(v + off + kResNumberOffset) == number) return off;
    off += Get32(v + off + kResLengthOffset);
  }
  return -1;
}

// Inserts the entry between the groups and the resources. Existing groups stay put, so the group
// offsets stored in resource entries remain valid, but every resource offset found earlier is now
// wrong.
int32_t tCRDictionary::AddGroup(const std::string& name) {
  const int32_t len = kGroupEntryFixed + static_cast<int32_t>(name.size());
  const int32_t used = Used();
  SetSize(used + len);
  char* v = View();
  const int32_t at = ResStart();
  // The ranges may overlap, hence memmove. With used = 300, at = 120 and len = 40, 180 bytes move
  // from 120 to 160.
  std::memmove(v + at + len, v + at, used - at);
  Put32(v + at + kGroupLengthOffset, len);
  Put32(v + at + 4, 0);
  std::memcpy(v + at + kGroupNameOffset, name.c_str(), name.size() + 1);
  Put32(v + kDictUsedOffset, used + len);
  Put32(v + kDictGroupCountOffset, Get32(v + kDictGroupCountOffset) + 1);
  return at;
}

// Appends at the end, so no other entry moves. The entry is filled in before the used size and the
// count take it in.
int32_t tCRDictionary::AddRes(int32_t group, const std::string& name, uint32_t keyLen,
                              const void* key) {
  const int32_t len = kResEntryFixed + static_cast<int32_t>(name.size() + keyLen);
  const int32_t used = Used();
  SetSize(used + len);
  // A number unique among the entries, starting from the millisecond clock;
  // kept positive so that it never meets the "none" markers of the pools.
  int32_t number = static_cast<int32_t>(os::TickCount() & INT32_MAX);
  // 0 is skipped here and at the wrap from INT32_MAX to 1, so numbers stay positive.
  if (number == 0) number = 1;
  while (FindNumber(number) >= 0) number = number == INT32_MAX ? 1 : number + 1;
  char* e = View() + used;
  Put32(e + kResLengthOffset, len);
  Put32(e + kResNumberOffset, number);
  Put32(e + kResGroupOffset, group);
  Put32(e + kResUseCountOffset, 0);
  std::memcpy(e + kResNameOffset, name.c_str(), name.size() + 1);
  if (keyLen > 0) std::memcpy(e + kResNameOffset + name.size() + 1, key, keyLen);
  char* v = View();
  Put32(v + kDictUsedOffset, used + len);
  Put32(v + kDictResourceCountOffset, Get32(v + kDictResourceCountOffset) + 1);
  return used;
}

// Each call adds one use, to be given back by one FreeResource with the returned number. The path
// is upper-cased first, so spellings that differ in case share an entry.
int32_t tCRDictionary::AddResource(const std::string& fileName, const void* key, uint32_t keyLen) {
  const std::string full = os::UpperCase1251(PathWithDrive(fileName));
  const size_t slash = full.rfind('/');
  // "/DATA/T.DAT" splits into "/DATA" and "T.DAT"; for "/T.DAT" the folder would come out empty,
  // so "/" is used.
  const std::string folder = slash == 0 ? std::string("/") : full.substr(0, slash);
  const std::string name = full.substr(slash + 1);
  tDictLock lock(*this);
  int32_t group = FindGroup(folder);
  if (group < 0) group = AddGroup(folder);
  // Looked up after AddGroup, which shifts the resource entries.
  int32_t res = FindRes(group, name, keyLen, key);
  if (res < 0) res = AddRes(group, name, keyLen, key);
  char* e = View() + res;
  Put32(e + kResUseCountOffset, Get32(e + kResUseCountOffset) + 1);
  return Get32(e + kResNumberOffset);
}

// True means that no use is left, which includes a number not in the dictionary. With 3 uses the
// count drops to 2 and the answer is false; with 1 the entry is removed. Its group entry stays.
bool tCRDictionary::FreeResource(int32_t number) {
  tDictLock lock(*this);
  const int32_t res = FindNumber(number);
  if (res < 0) return true;
  char* v = View();
  const int32_t uses = Get32(v + res + kResUseCountOffset) - 1;
  if (uses > 0) {
    Put32(v + res + kResUseCountOffset, uses);
    return false;
  }
  const int32_t len = Get32(v + res + kResLengthOffset);
  const int32_t used = Used();
  // Closes the gap: with used = 500, res = 200 and len = 60, 240 bytes move from 260 to 200 and
  // used becomes 440. Until the count is lowered too, the table is inconsistent; if the process
  // dies in between, the next Settle sees the abandoned mutex and starts afresh.
  std::memmove(v + res, v + res + len, used - res - len);
  CacheStep();
  Put32(v + kDictUsedOffset, used - len);
  CacheStep();
  Put32(v + kDictResourceCountOffset, Get32(v + kDictResourceCountOffset) - 1);
  return true;
}

tCacheResource* tCRDictionary::FindPool(const std::string& name) const {
  const auto it = pools_.find(name);
  return it == pools_.end() ? nullptr : it->second;
}

// A pool already listed under this name is replaced in the list, not freed.
void tCRDictionary::AddPool(const std::string& name, tCacheResource* pool) { pools_[name] = pool; }

// Searches by pointer, as the caller gives no name; a pool not in the list is ignored.
void tCRDictionary::RemovePool(tCacheResource* pool) {
  for (auto it = pools_.begin(); it != pools_.end(); ++it) {
    if (it->second == pool) {
      pools_.erase(it);
      return;
    }
  }
}

// Each pool is locked just while its own sizes are read, so the total is not a snapshot of one
// moment. The sum is 64-bit because several pools together may exceed 32 bits.
int64_t tCRDictionary::PoolsSize(bool growOnly) {
  int64_t total = 0;
  for (const auto& [name, pool] : pools_) {
    if (pool->GrowOnly() != growOnly) continue;
    tPoolLock lock(*pool);
    total += int64_t{pool->AllocSize()} + pool->ResourceSize();
  }
  return total;
}

int64_t tCRDictionary::TotalPoolsSize() { return PoolsSize(false) + PoolsSize(true); }

int64_t tCRDictionary::PoolDSize(const std::string& name) {
  tCacheResource* pool = FindPool(name);
  // An unknown name gives 0, the same as a pool with nothing in it.
  if (pool == nullptr) return 0;
  tPoolLock lock(*pool);
  return pool->ResourceSize();
}
