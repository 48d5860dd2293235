#include "uiframework/shell/notice_store.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "platform/os/file.h"
#include "platform/os/local_clock.h"
#include "platform/os/lock.h"
#include "platform/os/process_info.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "uiframework/shell/shell_utils.h"

namespace {

constexpr char kStorePrefix[] = "messages-";
constexpr char kStoreExtension[] = ".db";
// SQLite's own companion of a store in rollback mode.
constexpr char kJournalSuffix[] = "-journal";
// The share mode of the owner: others can tell that the file is alive.
constexpr unsigned kOwnerShare = os::kShareAccessRead | os::kShareAccessWrite | os::kShareDenyAll;

// Serials of the stores of this process; the process id tells processes
// apart.
std::atomic<int> gNextSerial{1};

bool IsStoreName(const std::string& Name) {
  const size_t prefix = std::strlen(kStorePrefix), ext = std::strlen(kStoreExtension);
  return Name.size() > prefix + ext && Name.compare(0, prefix, kStorePrefix) == 0 &&
         Name.compare(Name.size() - ext, ext, kStoreExtension) == 0;
}

void RemoveStoreFiles(const std::string& FileName) {
  os::CurrentFileSystem()->Unlink(FileName + kJournalSuffix);
  os::CurrentFileSystem()->Unlink(FileName);
}

// Deletes the stores in Folder that no live store holds: whoever takes the
// owner's share mode of a file knows that its owner is gone, and a store
// that is just being made cannot take it meanwhile (it then tries another
// name).
void RemoveDeadStores(const std::string& Folder) {
  std::vector<os::DirEntry> entries;
  if (os::CurrentFileSystem()->ListDir(Folder, &entries) != 0) return;
  for (const os::DirEntry& entry : entries) {
    if (entry.type != os::FileType::kFile || !IsStoreName(entry.name)) continue;
    const std::string name = AddBackSlash(Folder) + entry.name;
    std::unique_ptr<os::File> file;
    if (os::CurrentFileSystem()->Open(name, os::kOpenReadWrite, 0600, &file) != 0) continue;
    if (os::AcquireShareMode(file->Fd(), kOwnerShare) == 0) RemoveStoreFiles(name);
  }
}

std::string NowText() {
  const os::LocalDateTime t = os::LocalNow();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::string CutAndTrim(const std::string& Text, int Limit) {
  return TrimmedText(std::string_view(Text).substr(0, size_t(Limit)));
}

}  // namespace

std::string NoticeSQL(const char* Template) {
  static const std::vector<std::string> pairs{"$MESSAGES$",
                                              "MESSAGES",
                                              "$MESSAGEID$",
                                              "ID",
                                              "$TABLENAME$",
                                              "MESSAGES",
                                              "$MESSAGE$",
                                              "MESSAGE",
                                              "$TITLE$",
                                              "TITLE",
                                              "$CHECKED$",
                                              "CHECKED",
                                              "$DT$",
                                              "DT",
                                              "$ID$",
                                              "ID",
                                              "$MAX_TITLE_LENGTH$",
                                              std::to_string(kMaxNoticeTitleLength),
                                              "$MAX_MESSAGE_LENGTH$",
                                              std::to_string(kMaxNoticeMessageLength)};
  return ReplaceStrPairs(Template, pairs);
}

TNoticeStore::TNoticeStore(const std::string& Folder) {
  SCreateDirE(Folder);
  RemoveDeadStores(Folder);
  while (!TryCreate(Folder, gNextSerial++)) {
  }
  connection_ = ConnectToSQlite(fileName_, false);
  // The notices end with the service: a power cut may take them, and no
  // notice waits for the disk.
  ExecSQLite(*connection_, "PRAGMA synchronous=OFF");
  ExecSQLite(*connection_, NoticeSQL(kNoticeCreateTableSQL));
  auto prepare = [&](const char* sql) {
    return std::make_unique<TSQLiteQuery>(*connection_, NoticeSQL(sql));
  };
  insert_ = prepare(kNoticeInsertSQL);
  lastId_ = prepare(kNoticeLastIdSQL);
  delete_ = prepare(kNoticeDeleteSQL);
  count_ = prepare(kNoticeCountSQL);
  countUnread_ = prepare(kNoticeCountUnreadSQL);
  markRead_ = prepare(kNoticeMarkReadSQL);
}

bool TNoticeStore::TryCreate(const std::string& Folder, int Serial) {
  const std::string name = AddBackSlash(Folder) + kStorePrefix + std::to_string(os::ProcessId()) +
                           "-" + std::to_string(Serial) + kStoreExtension;
  std::unique_ptr<os::File> file;
  const int rc = os::CurrentFileSystem()->Open(
      name, os::kOpenReadWrite | os::kOpenCreate | os::kOpenExclusive, 0600, &file);
  if (rc == EEXIST) return false;  // a dead copy's of our process id: the next start sweeps it
  if (rc != 0)
    throw EError(
        Format("Не удалось создать файл \"%s\". Ошибка: %s", name.c_str(), std::strerror(rc)));
  // A sweeper that took the file first (and may have deleted it) makes us
  // move on to another name.
  os::FileStat stat;
  if (os::AcquireShareMode(file->Fd(), kOwnerShare) != 0 ||
      os::CurrentFileSystem()->Stat(name, &stat) != 0)
    return false;
  fileName_ = name;
  owner_ = std::move(file);
  return true;
}

TNoticeStore::~TNoticeStore() {
  insert_.reset();
  lastId_.reset();
  delete_.reset();
  count_.reset();
  countUnread_.reset();
  markRead_.reset();
  connection_.reset();
  if (!fileName_.empty()) RemoveStoreFiles(fileName_);
}

int64_t TNoticeStore::Add(const std::string& Title, const std::string& Message) {
  insert_->Reset();
  insert_->BindText(1, CutAndTrim(Title, kMaxNoticeTitleLength));
  insert_->BindText(2, CutAndTrim(Message, kMaxNoticeMessageLength));
  insert_->BindText(3, NowText());
  insert_->Exec();
  lastId_->Reset();
  return lastId_->Next() ? lastId_->IntAt(0) : 0;
}

void TNoticeStore::Delete(int64_t Id) {
  delete_->Reset();
  delete_->BindInt(1, Id);
  delete_->Exec();
}

void TNoticeStore::MarkAllRead() {
  markRead_->Reset();
  markRead_->Exec();
}

int64_t TNoticeStore::CountOf(TSQLiteQuery& Query) {
  Query.Reset();
  return Query.Next() ? Query.IntAt(0) : 0;
}

int64_t TNoticeStore::Count() { return CountOf(*count_); }
int64_t TNoticeStore::UnreadCount() { return CountOf(*countUnread_); }
