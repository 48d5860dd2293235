#include "dbui/backup/db_backup_names.h"

#include <algorithm>

#include "core/sys/files.h"

std::string DescriptorFileName(const std::string& folder, const std::string& name) {
  // Descriptions are named in upper case; a file system that tells cases
  // apart may still hold one named in lower case.
  const std::string upper = folder + name + ".KST";
  const std::string lower = folder + name + ".kst";
  return !SFileExistsE(upper) && SFileExistsE(lower) ? lower : upper;
}

#include "core/exceptions/exceptions.h"
#include "platform/classes/lists.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"

std::vector<std::string> ReadListFileLines(const std::string& fileName) {
  std::string text;
  if (os::ReadWholeFile(*os::CurrentFileSystem(), fileName, &text) != 0)
    throw EError(Format("Не удалось прочитать файл %s.", fileName.c_str()));
  TStringList list;
  list.SetText(text);
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Get(i));
  return lines;
}

#include <cctype>

#include "core/sys/paths.h"
#include "platform/os/folder_sync.h"

namespace {

bool IsVolumeFileOf(const std::string& name, const std::string& stem,
                    const std::string& extension) {
  if (name.size() <= stem.size() + 1 + extension.size() ||
      name.compare(0, stem.size(), stem) != 0 || name[stem.size()] != '_' ||
      name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
    return false;
  const std::string digits =
      name.substr(stem.size() + 1, name.size() - stem.size() - 1 - extension.size());
  return digits.size() >= 3 && digits.size() <= 6 &&
         std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

bool DeleteVolumeFiles(const std::string& base, const std::string& extension) {
  const std::string folder = ExtractFilePath(base), stem = ExtractFileName(base);
  std::vector<os::DirEntry> entries;
  os::FileSystem* fs = os::CurrentFileSystem();
  bool all = true;
  if (SFileExistsE(base + extension)) all = fs->Unlink(base + extension) == 0;
  // The content volume goes first: a deletion cut short leaves volumes that
  // nothing points to, never a content volume whose volumes are gone.
  const std::string content = base + "_000" + extension;
  if (SFileExistsE(content)) {
    all = fs->Unlink(content) == 0 && os::SyncFolderOf(content) == 0 && all;
  }
  if (fs->ListDir(folder.empty() ? "." : folder, &entries) != 0) return all;
  for (const os::DirEntry& e : entries)
    if (e.type == os::FileType::kFile && IsVolumeFileOf(e.name, stem, extension))
      all = fs->Unlink(folder + e.name) == 0 && all;
  return all;
}
