#include "engine/api/tech_move.h"

#include <cerrno>
#include <cstring>

#include "core/sys/paths.h"
#include "engine/api/number_table.h"
#include "engine/base/names.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file.h"
#include "engine/tables/table_files.h"
#include "platform/os/file.h"

namespace {

constexpr const char* kTechFolder = "$TECHTAB";
constexpr const char* kMarkerExt = ".KUP";

// The rebuilt table's files in the order they are moved: the head last,
// so that the journal and the permanent part it describes are in place
// before it.
constexpr int16_t kMoveOrder[] = {kKindAssoc, kKindData, kKindNumbers, kKindRecords, kKindHead};

tKsStatus KindFile(const std::string& base, int16_t kind, std::string& file) {
  return SysFileName(base, kind, file);
}

// Removes the folder of `tech` when nothing is left in it.
void RemoveTechFolder(const std::string& tech) {
  const std::string folder = ParentOf(tech);
  std::vector<os::DirEntry> entries;
  os::FileSystem& fs = *os::CurrentFileSystem();
  if (fs.ListDir(folder, &entries) == 0 && entries.empty()) fs.RemoveDir(folder);
}

}  // namespace

tKsStatus TableBase(const std::string& name, std::string& base) {
  tKsStatus st = SysFileName(name, kKindHead, base);
  if (st == kKsOk) base.resize(base.size() - std::strlen(KindExtension(kKindHead)));
  return st;
}

tKsStatus TechBase(const std::string& name, std::string& tech) {
  std::string own;
  const tKsStatus st = TableBase(name, own);
  if (st != kKsOk) return st;
  const size_t slash = own.find_last_of('/');
  std::string canonical;
  const tKsStatus cst = amCanonizeName(
      canonical, own.substr(0, slash + 1) + kTechFolder + "/" + own.substr(slash + 1));
  tech = canonical;
  return cst;
}

std::string TechMoveMarker(const std::string& tech) { return tech + kMarkerExt; }

tKsStatus TechMoveStarted(const std::string& name) {
  std::string tech;
  const tKsStatus st = TechBase(name, tech);
  return st != kKsOk ? st : amFileExists(TechMoveMarker(tech));
}

tKsStatus SyncFile(const std::string& file) {
  tDBFile* f = nullptr;
  tKsStatus st = amOpen(file, 0, f);
  if (st == kKsOk) st = amFlush(f);
  amClose(f);
  return st;
}

tKsStatus MoveKindIntoPlace(const std::string& from, const std::string& to, int16_t kind) {
  std::string src, dest;
  tKsStatus st = KindFile(from, kind, src);
  if (st == kKsOk) st = KindFile(to, kind, dest);
  if (st == kKsOk) st = SyncFile(src);
  return st == kKsOk ? amReplaceFile(src, dest) : st;
}

tKsStatus MoveTechTable(const std::string& table, const std::string& tech) {
  tDBFile* marker = nullptr;
  tKsStatus st = amCreate(TechMoveMarker(tech), marker);
  if (st == kKsOk) st = amFlush(marker);
  if (marker != nullptr) st = FirstFailure(st, amClose(marker));
  // The marker's name must be on the disk before the first rename: a
  // file system may keep a rename and lose a new name that came before it.
  if (st == kKsOk) st = amSyncFolder(ParentOf(tech));
  return st == kKsOk ? FinishTechMove(table, tech) : st;
}

tKsStatus FinishTechMove(const std::string& table, const std::string& tech) {
  tKsStatus st = kKsOk;
  for (int16_t kind : kMoveOrder) {
    std::string file;
    if ((st = KindFile(tech, kind, file)) != kKsOk) return st;
    const tKsStatus exists = amFileExists(file);
    if (exists < 0) return exists;
    if (exists == 1 && (st = MoveKindIntoPlace(tech, table, kind)) != kKsOk) return st;
  }
  const std::string numbers = NumberTableName(tech);
  const tKsStatus exists = amFileExists(numbers);
  if (exists < 0) return exists;
  if (exists == 1) {
    if ((st = SyncFile(numbers)) != kKsOk) return st;
    if ((st = amReplaceFile(numbers, NumberTableName(table))) != kKsOk) return st;
  }
  // The files have left the folder for good before the marker goes, and
  // the marker is gone for good before anything else is done.
  const std::string folder = ParentOf(tech);
  st = amSyncFolder(folder);
  if (st == kKsOk) st = amUnlinkIfExists(TechMoveMarker(tech));
  if (st == kKsOk) st = amSyncFolder(folder);
  if (st == kKsOk) RemoveTechFolder(tech);
  return st;
}

tKsStatus DropTechTable(const std::string& tech) {
  tKsStatus st = kKsOk;
  for (int16_t kind = kKindHead; kind < kTableFileKinds; ++kind) {
    std::string file;
    tKsStatus s = KindFile(tech, kind, file);
    if (s == kKsOk) s = amUnlinkIfExists(file);
    st = FirstFailure(st, s);
  }
  st = FirstFailure(st, amUnlinkIfExists(NumberTableName(tech)));
  RemoveTechFolder(tech);
  return st;
}
