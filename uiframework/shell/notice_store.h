// The store of the message service: the notices of one running service in
// a small SQLite file of its own.
//
// The statements are templates whose markers between dollar signs are
// replaced (ReplaceStrPairs) by the table's and columns' names and the two
// length limits, so the texts below are the whole vocabulary of the store:
//
//   MESSAGES  ID       INTEGER PRIMARY KEY AUTOINCREMENT   the notice's identifier
//             TITLE    VARCHAR(80)                         title, cut to 80 and trimmed
//             MESSAGE  VARCHAR(1024)                       text, cut to 1024 and trimmed
//             CHECKED  BYTE DEFAULT 0                      1 once the list was opened
//             DT       DATETIME                            arrival, "YYYY-MM-DD HH:MM:SS"
//   index IDX_MESSAGES on DT
//
// Notices live as long as their service. Each store is its own file,
// "messages-<process id>-<n>.db" in the folder given, so that two services
// (in one program or in two running copies of the program of one user)
// never see or delete each other's notices. The owner holds an exclusive
// share mode (os/lock.h) on its file while it lives; a new store deletes
// the files of that pattern that nobody holds (left by a killed program),
// and never one that a live store holds. The file is removed when the store
// is freed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "descriptions/schema/sqlite_connection.h"
#include "platform/rtl/object.h"

namespace os {
class File;
}
class TSQLiteQuery;

inline constexpr int kMaxNoticeTitleLength = 80;
inline constexpr int kMaxNoticeMessageLength = 1024;

// The templates, as stored; NoticeSQL replaces their markers.
inline constexpr char kNoticeCreateTableSQL[] =
    "CREATE TABLE IF NOT EXISTS \"$MESSAGES$\" ("
    "\"$ID$\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, "
    "\"$TITLE$\" VARCHAR($MAX_TITLE_LENGTH$), "
    "\"$MESSAGE$\" VARCHAR($MAX_MESSAGE_LENGTH$), "
    "\"$CHECKED$\" BYTE DEFAULT 0, "
    "\"$DT$\" DATETIME DEFAULT '0000-01-01 00:00:00'); "
    "CREATE INDEX IF NOT EXISTS \"IDX_$MESSAGES$\" ON \"$MESSAGES$\" (\"$DT$\")";
inline constexpr char kNoticeInsertSQL[] =
    "INSERT INTO $MESSAGES$($TITLE$, $MESSAGE$, $DT$) VALUES(:title, :message, :dt)";
inline constexpr char kNoticeLastIdSQL[] =
    "SELECT seq FROM sqlite_sequence WHERE name='$TABLENAME$'";
inline constexpr char kNoticeDeleteSQL[] = "DELETE FROM $MESSAGES$ WHERE $MESSAGEID$=:value";
inline constexpr char kNoticeCountSQL[] = "SELECT COUNT($ID$) FROM $MESSAGES$";
inline constexpr char kNoticeCountUnreadSQL[] =
    "SELECT COUNT($ID$) FROM $MESSAGES$ WHERE $CHECKED$=0";
inline constexpr char kNoticeMarkReadSQL[] = "UPDATE $MESSAGES$ SET $CHECKED$=1 WHERE $CHECKED$=0";
inline constexpr char kNoticeListSQL[] =
    "SELECT $ID$, * FROM $MESSAGES$ ORDER BY $CHECKED$ ASC, $DT$ DESC";

// A template with its markers replaced.
std::string NoticeSQL(const char* Template);

class TNoticeStore : public TObject {
  KALO_CLASS(TNoticeStore, TObject)
 public:
  // Creates a new empty store in Folder (created when missing), after
  // deleting the stores there that no live store holds. Raises EError when
  // the folder or the file cannot be made, SQLite's EError when the table
  // cannot.
  explicit TNoticeStore(const std::string& Folder);
  // Closes and removes the file.
  ~TNoticeStore() override;

  // Stores a notice (title and text cut to their limits and trimmed; never
  // refused for its length) stamped with the local time; returns its
  // identifier. SQLite's errors raise EError.
  int64_t Add(const std::string& Title, const std::string& Message);
  // Deletes the notice; an unknown identifier deletes nothing.
  void Delete(int64_t Id);
  // Marks every notice read.
  void MarkAllRead();
  int64_t Count();
  int64_t UnreadCount();

  // The connection, for the list's dataset (kNoticeListSQL).
  TSQLiteConnection* Connection() const { return connection_.get(); }
  const std::string& FileName() const { return fileName_; }

 private:
  // Creates and locks a file of a new name; false when the name was taken.
  bool TryCreate(const std::string& Folder, int Serial);
  int64_t CountOf(TSQLiteQuery& Query);

  std::string fileName_;
  std::unique_ptr<os::File> owner_;  // holds the share mode
  Owned<TSQLiteConnection> connection_;
  std::unique_ptr<TSQLiteQuery> insert_, lastId_, delete_, count_, countUnread_, markRead_;
};
