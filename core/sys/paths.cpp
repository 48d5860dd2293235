// Path shapes, folder trees, local folders and temporary file names.
#include "core/sys/paths.h"

#include <cerrno>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/text/hex.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/os/lock.h"
#include "platform/os/process_info.h"
#include "platform/os/random.h"
#include "platform/rtl/format.h"

namespace {

// Looked up at each use, so a change of the current file system takes effect with the next call.
os::FileSystem& Fs() { return *os::CurrentFileSystem(); }

// Lists `dir` into `entries`; on failure sets the last error and returns false.
bool ListFolder(const std::string& dir, std::vector<os::DirEntry>* entries) {
  int err = Fs().ListDir(dir, entries);
  if (err != 0) {
    os::SetLastError(err);
    return false;
  }
  return true;
}

// Runs as the default handler that GetLocalDirName passes along with its event. With an empty
// StartDirectory the result is the bare name.
void DefaultLocalDirName(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
  data->Result = AddBackSlash(StartDirectory) + data->DirName;
}

// A file is in use when another open holds a lock on any of its bytes or
// keeps a share mode on it.
bool InUse(const std::string& name) {
  std::unique_ptr<os::File> file;
  // A file that cannot be opened counts as free, so ClearPath still tries to delete it and reports
  // that error.
  if (Fs().Open(name, os::kOpenRead, 0, &file) != 0) return false;
  bool locked = false;
  bool shared = false;
  os::TestRange(file->Fd(), 0, os::kShareLockBase, os::LockKind::kExclusive, &locked);
  os::TestShareMode(file->Fd(), &shared);
  return locked || shared;
}

}  // namespace

std::string ExtractFilePath(const std::string& name) {
  size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& name) {
  size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string AddBackSlash(const std::string& s) {
  // Empty text stays empty; a "/" here would turn a name without a folder into a path at the root.
  return s.empty() || s.back() == '/' ? s : s + '/';
}

std::string ParentOf(const std::string& dir) {
  std::string d = DeleteBackSlash(dir);
  size_t slash = d.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // "/usr" gives "/", "a/b/" gives "a", and "/" gives itself, which SCreateDir uses to end its
  // recursion.
  return slash == 0 ? std::string("/") : d.substr(0, slash);
}

std::string DeleteBackSlash(const std::string& s) {
  // One separator is dropped at most: "a//" becomes "a/".
  if (s.empty() || s.back() != '/' || s == "/" || s == "//") return s;
  return s.substr(0, s.size() - 1);
}

int PathStyle(const std::string& path) {
  if (path.empty() || path[0] != '/') return 3;
  bool network = false;
  // When the query fails, the path counts as local.
  if (Fs().IsOnNetwork(path, &network) == 0 && network) return 0;
  return 1;
}

std::string PathWithDrive(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    std::string cwd;
    // Without a current folder the path goes back unchanged, still relative.
    if (os::CurrentDirectory(&cwd) != 0) return path;
    full = AddBackSlash(cwd) + path;
  }
  // Resolve "." and ".." in the text.
  std::vector<std::string> parts;
  size_t i = 0;
  // The "<=" lets the last part end at the end of the text. In "/a/b", the path "../c/./d" becomes
  // "/a/b/../c/./d": ".." removes "b", "." is skipped, and the result is "/a/c/d".
  while (i <= full.size()) {
    size_t slash = full.find('/', i);
    if (slash == std::string::npos) slash = full.size();
    std::string part = full.substr(i, slash - i);
    if (part == "..") {
      // At the root ".." has nothing to remove, so "/../x" gives "/x".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = slash + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  // A trailing separator of the input is kept, and a path that resolves to nothing becomes "/".
  if (out.empty() || (full.size() > 1 && full.back() == '/')) out += "/";
  return out;
}

std::string RelativeDir(const std::string& path, const std::string& base) {
  // The separator keeps the match to whole folder names: "/data/x" lies below "/data", "/data2/x"
  // does not. The base itself, given without a trailing "/", comes back unchanged.
  std::string b = AddBackSlash(base);
  if (!b.empty() && path.size() >= b.size() && path.compare(0, b.size(), b) == 0) {
    return path.substr(b.size());
  }
  return path;
}

bool SCreateDir(const std::string& dir) {
  if (dir.empty() || PathExists(dir)) return true;
  std::string parent = ParentOf(dir);
  // Parents come first: for "/a/b/c" with just "/a" present, "/a/b" is made and then "/a/b/c". A
  // failure further up stops the chain and leaves its code as the last error.
  if (!parent.empty() && parent != dir && !SCreateDir(parent)) return false;
  int err = Fs().MakeDir(DeleteBackSlash(dir), 0777);
  if (err == EEXIST && PathExists(dir)) return true;  // made by another process meanwhile
  if (err != 0) os::SetLastError(err);
  return err == 0;
}

void SCreateDirE(const std::string& dir) {
  if (!SCreateDir(dir)) {
    // Taken before the message is built, so that no later call can change the code being reported.
    int err = os::LastError();
    throw ELog(EError(Format("Не удалось создать каталог \"%s\". Ошибка: %s", dir.c_str(),
                             os::ErrorText(err).c_str())),
               1);
  }
}

bool RemoveDirTree(const std::string& dir) {
  if (!PathExists(dir)) return false;
  std::vector<os::DirEntry> entries;
  if (!ListFolder(dir, &entries)) return false;
  const std::string folder = AddBackSlash(dir);
  for (const os::DirEntry& e : entries) {
    const std::string name = folder + e.name;
    // Listings report a symbolic link as kOther, so a link to a folder is
    // removed as a link and the walk never leaves `dir`.
    int err;
    if (e.type == os::FileType::kDirectory) {
      // The nested call empties the subfolder but leaves it standing, so it still has to be
      // removed by the next step.
      if (!RemoveDirTree(name)) return false;
      err = Fs().RemoveDir(name);
    } else {
      err = SDeleteFile(name);
    }
    // What was deleted before the failure stays deleted; the tree may be left half empty.
    if (err != 0) {
      os::SetLastError(err);
      return false;
    }
  }
  return true;
}

bool ClearPath(const std::string& dir) {
  if (!PathExists(dir)) return false;
  std::vector<os::DirEntry> entries;
  if (!ListFolder(dir, &entries)) return false;
  bool ok = true;
  for (const os::DirEntry& e : entries) {
    // Folders, symbolic links and other special entries are passed over.
    if (e.type != os::FileType::kFile) continue;
    const std::string name = AddBackSlash(dir) + e.name;
    // A file in use is left without turning the result false.
    if (InUse(name)) continue;
    const int err = SDeleteFile(name);
    // ENOENT means the file vanished after the listing, which is what was wanted. Other errors do
    // not end the loop, so the last error belongs to the last file that failed.
    if (err != 0 && err != ENOENT) {
      os::SetLastError(err);
      ok = false;
    }
  }
  return ok;
}

bool DeleteFiles(const std::string& mask) {
  size_t slash = mask.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string() : mask.substr(0, slash + 1);
  std::string pattern = slash == std::string::npos ? mask : mask.substr(slash + 1);
  std::vector<os::DirEntry> entries;
  if (!ListFolder(folder.empty() ? "." : folder, &entries)) return false;
  bool ok = true;
  for (const os::DirEntry& e : entries) {
    // Unlike ClearPath, this skips folders only, so a matching symbolic link is deleted too, and
    // no test for use is made.
    if (e.type == os::FileType::kDirectory || !MatchesFileMask(e.name, pattern)) continue;
    const int err = SDeleteFile(folder + e.name);
    if (err != 0 && err != ENOENT) {
      os::SetLastError(err);
      ok = false;
    }
  }
  return ok;
}

std::string GetLocalDirName(const std::string& name) {
  TEvent_GetLocalDirName data;
  data.DirName = name;
  // The record lives on this stack frame, so a handler must fill Result during the call and must
  // not keep the pointer.
  SendEventEx(GetAppEventList(), kEvGetLocalDirName, &data,
              ProcToEventHandler(&DefaultLocalDirName));
  return data.Result;
}

std::string GetLocalDir(const std::string& name) {
  std::string dir = GetLocalDirName(name);
  if (!SCreateDir(dir)) {
    int err = os::LastError();
    throw ELog(EError(Format("Не удалось создать каталог \"%s\". Ошибка: %s", dir.c_str(),
                             os::ErrorText(err).c_str())),
               1);
  }
  return dir;
}

std::string GetTempFileName(const std::string& dir, const std::string& prefix) {
  // Failing to make the TEMP folder raises an error from GetLocalDir, while failing to create the
  // file itself returns "".
  std::string folder = dir.empty() ? GetLocalDir("TEMP") : dir;
  std::string path;
  std::unique_ptr<os::File> file;
  int err = Fs().CreateTemp(AddBackSlash(folder), prefix, &path, &file);
  if (err != 0) {
    os::SetLastError(err);
    return std::string();
  }
  // The empty file stays on disk and keeps the name taken; removing it is up to the caller.
  file->Close();
  return path;
}

void GetNewFileName(std::string& name, const std::string& dir, const std::string& ext) {
  const std::string folder = AddBackSlash(dir.empty() ? GetLocalDir("TEMP") : dir);
  // "log" and ".log" both give ".log"; an empty extension adds no dot.
  const std::string suffix = ext.empty() || ext[0] == '.' ? ext : "." + ext;
  os::FileStat st;
  do {
    uint8_t bytes[4];
    if (int err = os::FillRandom(bytes, sizeof bytes)) throw EOSError("GetNewFileName", err);
    // Four bytes make eight digits; a name that is already taken sends the loop round for new
    // bytes.
    name = folder + BinaryToStr(bytes, sizeof bytes) + suffix;
  } while (Fs().Stat(name, &st) == 0);
}

bool MatchesFileMask(const std::string& name, const std::string& mask) {
  // Iterative glob match with one backtrack point for the last "*".
  size_t n = 0, m = 0, starM = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string::npos) {
      // On a mismatch the last "*" takes one more character and matching resumes behind it. For
      // "abcbd" and "*bd", the "b" at index 1 matches but "c" does not fit "d", so the run grows
      // until it covers "abc" and "bd" fits the rest.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // The name is used up here, so what is left of the mask may be stars only: "ab" fits "ab*" but
  // not "ab?".
  return m == mask.size();
}
