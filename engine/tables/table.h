// tTab: one open table of an engine context. It holds the table's
// description read from its head, its file objects, the journal counts taken
// in at open, the element details and its handles.
//
// Files and handles. A table's files are active (open) or not; an inactive
// table opens them again on its next use (Activate). The manager
// (table_manager.h) deactivates tables in opening order to stay under the
// I/O manager's handle limit. An exclusive table keeps its head file open
// for as long as it lives: that open holds the table's exclusive share
// mode against other processes, so deactivation closes every other file.
// A shared table holds nothing that others must respect: it reads its head
// and lets the handle go, and reads the head again (it must not have changed)
// whenever the table comes back into use.
//
// A table handle is the address of a cell that holds the table; the table
// owns its cells, and the first is made when the table is constructed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/cipher.h"
#include "engine/base/compare_method.h"
#include "engine/base/field_keys.h"
#include "engine/base/status.h"
#include "engine/io/db_file.h"
#include "engine/tables/assoc_format.h"
#include "engine/tables/data_format.h"
#include "engine/tables/head_edit.h"
#include "engine/tables/head_format.h"
#include "engine/tables/journal.h"
#include "engine/tables/journal_format.h"
#include "engine/tables/journal_images.h"
#include "engine/tables/journal_keys.h"
#include "engine/tables/open_mode.h"
#include "engine/tables/photos.h"
#include "engine/tables/table_files.h"
#include "engine/tables/table_images.h"
#include "engine/tables/table_index.h"
#include "platform/rtl/object.h"

class tDBFile;
class tRecUnPacker;
class tTab;
class tTableManager;

using tTabHandle = tTab**;

// "Неверный дескриптор таблицы"
inline constexpr tKsStatus kKsBadHandle = -7;
// "Неверный номер ключа"
inline constexpr tKsStatus kKsBadKeyNumber = -20;
// "Нет постоянной части таблицы"
inline constexpr tKsStatus kKsNoDataPart = -28;
// "Операция запрещена"
inline constexpr tKsStatus kKsForbidden = -43;
// "Таблица уже открыта"
inline constexpr tKsStatus kKsAlreadyOpen = -56;
// "Мало обработчиков для СУБД"
inline constexpr tKsStatus kKsFewHandles = -60;
// "Транзакция прервана необходимо завершение"
inline constexpr tKsStatus kKsTransInterrupted = -71;

// Element kinds of a detail used for keys.
enum : int16_t { kDetailField = 0, kDetailGroup = 1, kDetailSubstring = 2 };
// The type a detail reports for a group of mixed types and for the record
// number.
inline constexpr int16_t kGroupType = 12;
inline constexpr int16_t kRecNumType = 6;
inline constexpr int32_t kRecNumLength = 3;

// One element (or, as detail 0, the record number) as keys and searches use
// it. A group's comparers point into its own Members, so a detail is never
// copied once built.
struct tDetail {
  tTabHandle Table = nullptr;
  int16_t Number = 0;
  int32_t Offset = 0;     // in the record, counted with the 3-byte number
  int32_t KeyLength = 0;  // the stored length for fields
  int16_t Kind = kDetailField;
  int16_t Type = 0;            // kGroupType for a group of mixed types
  std::vector<tGKey> Members;  // a group's fields and the closing entry
  tCmpMethod KeyCompare;       // the key alone
  tCmpMethod IndexCompare;     // the key, then the record number
  uint8_t AssocChar = 0;       // the associator page byte of the element
  std::string Name;
  bool DefaultCompressed = false;  // format-2 permanent parts

  tDetail() = default;
  tDetail(const tDetail&) = delete;
  tDetail& operator=(const tDetail&) = delete;
};

// A query element: what a search is told about an element.
struct QEL {
  int16_t Number;  // negative when the element is not indexed
  int32_t Length;
  int32_t Offset;  // counted with the 3-byte number
  int16_t Kind;
  int16_t Type;   // 12 group of mixed types, 0 group of texts, 6 number
  int16_t Flags;  // index mode, 0x40 flag B, 0x80 flag A
  int16_t AssocChar;
  char Name[11];
};

using tCaseProc = void (*)(void* buf, uint32_t count);

class tTab : public TObject {
  KALO_CLASS(tTab, TObject)
 public:
  // Joins the manager's list and makes the first handle.
  explicit tTab(tTableManager& manager);
  // Closes every file (failures are logged) and leaves the list.
  ~tTab() override;
  tTab(const tTab&) = delete;
  tTab& operator=(const tTab&) = delete;

  // folder := the canonical folder of `name` (with its closing "/"); table
  // name := its file name without extension, cut to 8 characters; mode and
  // state from `mode`; the password images. -62 for a name too long, -16.
  tKsStatus Assign(const std::string& name, uint32_t mode, const std::string& readPswd,
                   const std::string& writePswd);
  void SetMode(uint32_t mode);

  // Writes a new head with `elems` through a head edit (mode 0x80: every
  // file of the table deleted first and the head made anew; else an existing
  // head is taken over only with the same three passwords, -9), deletes the
  // associator, permanent part and journal, and writes an empty journal. An
  // exclusive table keeps the head file open.
  tKsStatus Initialize(const std::string& dataPswd, const std::string& readPswd,
                       const std::string& writePswd, const ELEMENT* elems, int32_t count);
  // Creates table Name() in the folder "$TECHTAB" inside this table's
  // folder (made when missing) with the same elements and read and write
  // passwords and `dataPswd`, opened in `mode`; it takes this table's
  // permanent-part format, defaults record and default-compression flags.
  // path := its full name. Raises EKSCException(-1) when the folder cannot
  // be made (recorded as a folder-creation failure), and with the create's
  // status when that fails.
  void CreateSameTempTable(std::string& path, const std::string& dataPswd, tTabHandle& handle,
                           uint32_t mode);
  // Opens the files and prepares the table (see table_manager.h). With
  // `trustRead` the read password is not checked: only the engine's own
  // maintenance code, which already holds the table's passwords, asks so.
  tKsStatus OpenTable(bool trustRead);
  // Opens whatever is not open; nothing when active already.
  tKsStatus OpenFiles();
  // OpenFiles for a table coming back into use; -71 for an interrupted one.
  tKsStatus Activate();
  // Closes the files that deactivation may close (see above).
  void Deactivate();
  bool IsDeactivateable() const;
  // Closes every file, the head included; the first failure.
  tKsStatus CloseFiles();
  tKsStatus CloseFile(int16_t kind);
  // Closes and deletes the file of `kind` when it exists.
  tKsStatus DropFile(int16_t kind);
  // Kinds 1 to 4, and 0 with `withHead`; all are tried, the first failure
  // is returned.
  tKsStatus DropFiles(bool withHead);
  // Open handles of the table's files.
  int32_t FileHandleCount() const;

  tTabHandle CreateHandle();
  // Removes one handle; true when it was the last.
  bool FreeHandle(tTabHandle handle);
  tTabHandle FirstHandle() const { return handles_.front().get(); }

  // Folder + table name.
  std::string FullTabName() const { return folder_ + name_; }
  // The file name of `kind` (engine's 139-character limit applies); those
  // of kinds 0 to 4 are made once, by Assign.
  tKsStatus SysFileName(int16_t kind, std::string& out) const;
  const std::string& HeadFileName() const { return fileNames_[kKindHead]; }

  // `out` := element `number` (1..E) in the caller's form; -5 outside.
  tKsStatus GetElement(ELEMENT& out, int32_t number) const;
  // E elements into `out`.
  void GetElements(std::vector<ELEMENT>& out) const;
  // The smallest packed size of a record in the permanent part: the
  // default bitmap (format 2) and, for each detail 0..F not compressed by
  // default, its length (1 for a text).
  int32_t MinRecordLen() const;
  // `out` := element `number` (0: the record number) as a search sees it;
  // -20 outside 0..E.
  tKsStatus FetchFieldParm(int32_t number, QEL& out) const;
  // A packer of this table's records: with `journal` one of journal images
  // (whole records, enciphered after the number), else one of the permanent
  // part's format (rec_packer.h).
  Owned<tRecUnPacker> CreateRecUnPacker(bool journal) const;
  // Marks the table unindexed, frees its index objects (E empty slots stay)
  // and rewrites the associator head with the indexed flag 0 (which cuts
  // off the index data); -1 when the associator is not open for writing.
  tKsStatus DropIndexes();

  // The bytes before the contents of the file of `kind`: the head of the
  // head file, the associator's head, the permanent part's head (its record
  // area starts there), a journal file's head.
  int32_t HeaderSize(int16_t kind) const;
  // Writes `head` as the permanent part's head (its copy and trailer after
  // the records) and takes it as the table's. Raises as UpDateDataHead of
  // data_format.h.
  void UpDateDataHead(const tDataHead& head);
  // Writes the table's associator head; with `cut`, an unindexed table's
  // associator ends after its key head list. -1 on an I/O failure or when
  // the associator is not open.
  tKsStatus UpDateAssoHead(bool cut);
  // enough := the table's drive has room for `indexBytes` more and the
  // temporary folder's for `tempBytes` more; when not, an informational
  // text says what is needed. -1 when the free space cannot be asked.
  tKsStatus TestSpace(bool& enough, int64_t tempBytes, int64_t indexBytes);

  // Index definitions: the key head list at 32 + 4N, 12 bytes per element.
  int32_t KeyHeadListPos() const { return static_cast<int32_t>(KeyHeadsOffset(assoc_.Count)); }
  int32_t KeyHeadPos(int32_t element) const {
    return KeyHeadListPos() + static_cast<int32_t>(kInxHeadSize) * (element - 1);
  }
  int32_t KeyHeadListSize() const {
    return static_cast<int32_t>(kInxHeadSize * head_.Elements.size());
  }
  // One index object per element with an index mode; an indexed table with
  // indexes reads their definitions from the key head list (-10 for a
  // damaged entry, with the associator named).
  tKsStatus CreateIndexDefs();
  // The table's indexes are whole again: the state and the associator's
  // indexed flag say so (the head rewritten). -1 on an I/O failure.
  tKsStatus MarkIndexed();
  // Writes every definition (zeros for empty slots) as one block.
  tKsStatus WriteIndexesDef();
  // Lays the index blocks out in element order right after the key heads.
  void AssignIndexesDef();
  // def := the stored definition of element `element`: -20 outside 1..E,
  // -33 for a table that is not indexed, -10 for a damaged entry.
  tKsStatus ReadIndexDef(int32_t element, tInxHead& def);
  // Writes 12 zero bytes at the element's key head.
  tKsStatus DestroyIndex(int32_t element);
  // The index of element `element` (1..E), or nullptr.
  tTableIndex* Index(int32_t element) const;

  // The constants image when the table's permanent part and associator are
  // served from the shared cache, else nullptr.
  tTabConstImage* ConstImage() const { return constImage_.get(); }
  // The table's snapshots, largest journal first.
  tPhotoList& Photos() { return photos_; }
  // The journal-records image attached to the .KDR, or nullptr.
  tKDRImage* JournalImage() const { return journalImage_.get(); }
  // The end of the committed record images in the .KDR.
  int32_t CommittedRecordsEnd() const;
  // Reports I/O of one of the table's files as "BCHSPFDUR".
  void IOEventNotify(tDBFile* file, tInfo_DataIO* info);
  // Detail of element `number` (0: the record number).
  const tDetail& Detail(int32_t number) const { return *details_[static_cast<size_t>(number)]; }

  // Journal (journal.cpp; see journal.h) -----------------------------------

  // out := the table's state after taking in the disk head (shared tables;
  // under the journal lock unless it is held). A table in a transaction
  // gives its own counts without reading (marked interrupted once its
  // deadline has passed); one without journal its permanent part's counts.
  tKsStatus ReadLogHead(tDiffState& out);
  // Writes the current state as the journal head (the transaction id only
  // inside a transaction), after syncing what the counts cover. Without
  // `durable` nothing is synced: for a head whose counts did not move (a
  // stamp that a crash may lose, as the transaction it marks). `covered`:
  // the counts from before that a durable commit record keeps for this
  // table; readers take those until the commit point, so the entries and
  // the head share one .KDN sync, after the .KDR's (the images and a copy
  // of `covered`, which a torn head comes back as).
  tKsStatus WriteLogHead(bool durable = true, const DNUMHEAD* covered = nullptr);
  // WriteLogHead, except inside a transaction (0).
  tKsStatus CommitLog();
  // The current state := `state` (its table stays this one). 0.
  tKsStatus RollBackLog(const tDiffState& state);
  // Lock and unlock the journal head (bytes 0-31 of the .KDN); 0 and nothing
  // for a table that is not shared or has no journal.
  tKsStatus LockLogHead();
  tKsStatus UnLockLogHead();
  // Takes a journal head read from the .KDN (of `dnLength` bytes) into the
  // state; -80 naming the .KDN when it contradicts the permanent part or the
  // file length. Inside a transaction only the id is compared (another id
  // marks the table interrupted) and the counts stay.
  tKsStatus LogHeaderToFields(const DNUMHEAD& head, int64_t dnLength);
  // The committed counts of a head read from the disk: a head stamped by a
  // transaction whose commit record still lists this table is in the first
  // pass of that commit, and its counts are not committed yet; the record's
  // counts from before take their place (the stamp stays). -1 when the
  // record cannot be read.
  tKsStatus CommittedCounts(DNUMHEAD& head);
  // Reads the journal head from the .KDN (`lock` as ReadJournalHead); a
  // sealed head torn by a crash gets its counts back from their copy in the
  // .KDR (RecoverJournalHead), and a station that may write the journal
  // writes the mended head.
  tKsStatus ReadDiskHead(bool lock, DNUMHEAD& head);
  // Creates the empty journal of this table (-104 when one exists).
  tKsStatus InitializeLog();
  // Empties the journal of a table opened for exclusive use.
  tKsStatus TruncateLog();
  // The synchroniser of a shared table's journal files: a write made
  // without the journal lock takes it, is synced and lets it go.
  tKsStatus IOSynchronize(tDBFile* file, const tIOAction& action, void* data);
  // -13 when an indexed field (at most 384 bytes) of `record` is outside
  // its key domain.
  tKsStatus DomainKeyValues(const char* record) const;
  // DomainKeyValues and the surrogate rule (-109).
  tKsStatus ValidRecord(const char* record) const;
  // NULL values into their canonical form; a text after its first zero byte
  // (that byte included) into blanks.
  void CanonizeFields(char* record) const;
  // The table works without journal.
  bool NoJournal() const;
  bool HasSurrogate() const { return surrogatePos_ > 0; }
  tDiffState& DiffState() { return journal_; }
  // The state saved when the table joined its transaction; nullptr outside.
  tDiffState* SavedState() const { return saved_.get(); }
  void SetSavedState(std::unique_ptr<tDiffState> saved) { saved_ = std::move(saved); }
  void SetStateBits(uint32_t bits) { state_ |= bits; }
  void ClearStateBits(uint32_t bits) { state_ &= ~bits; }
  bool InTrans() const { return (state_ & kTabInTrans) != 0; }
  // Marks the table interrupted when it is in a transaction whose deadline
  // has passed.
  void CheckDeadline();
  // The packer of journal images, made on first use.
  tRecUnPacker& JournalPacker();
  // Something was written to the journal files since the last head.
  void NoteJournalWrite() { journalDirty_ = true; }
  // Held journal writes (tDBFile::HoldWrites): with `on` the images and
  // entries written from the current state on stay in memory (with `limit`
  // above 0, each file writes them out once it holds more); without, the
  // held bytes are forgotten.
  void HoldJournal(bool on, int32_t limit = 0);
  // Bytes of images and entries held in memory.
  int32_t HeldJournalSize() const;
  // Writes the held images, then the held entries (not synced); the counts
  // that cover them come after (WriteLogHead). The caller holds the journal
  // lock.
  tKsStatus WriteHeldJournal();
  // 0 when the disk head still carries the table's transaction id; else -71
  // and the table is marked interrupted (its stamp was cleared, and others
  // may have written behind the committed end). The caller holds the
  // journal lock.
  tKsStatus CheckStamp();
  // The journal's unique-key values in memory (journal_keys.h).
  tJournalKeys& JournalKeys() { return journalKeys_; }
  // Forgets what the indexes keep between searches (tTableIndex::DropKept).
  void DropKeptIndexData();
  // A shared table holds no file between uses, so a station that had it
  // alone meanwhile may have rebuilt its indexes: each index checks what it
  // kept against the associator opened again (tTableIndex::Reopened).
  tKsStatus RecheckIndexes();
  // The journal images read or written last (journal_images.h).
  tJournalImages& JournalImages() { return journalImages_; }

  // A batch of record writes runs on the table; another batch is refused.
  bool InBatch() const { return batch_; }
  void SetBatch(bool value) { batch_ = value; }
  // The heads of the permanent part and the associator as a load wrote
  // them (or, after a failed load, as they were before it).
  void TakeLoadedParts(const tDataHead& data, const tAssocHead& assoc) {
    data_ = data;
    assoc_ = assoc;
  }

  void Pin() { ++pin_; }
  void Unpin() { --pin_; }

  tTableManager& Manager() const { return manager_; }
  uint32_t Mode() const { return mode_; }
  uint32_t State() const { return state_; }
  bool Shared() const { return (mode_ & kOpenShared) != 0; }
  const std::string& Folder() const { return folder_; }
  const std::string& Name() const { return name_; }
  const tTableHead& Head() const { return head_; }
  const tPSWD& DataKey() const { return head_.DataPswd; }
  const tPSWD& ReadPswd() const { return readPswd_; }
  const tPSWD& WritePswd() const { return writePswd_; }
  int32_t RecordLength() const { return recLength_; }
  int32_t SurrogatePos() const { return surrogatePos_; }
  int32_t FlagACount() const { return flagACount_; }
  int32_t UniqueCount() const { return uniqueCount_; }
  uint8_t NullChar(int16_t fieldType) const;
  tCaseProc CaseUp() const { return caseUp_; }
  tCaseProc CaseLow() const { return caseLow_; }
  const tDataHead& DataHead() const { return data_; }
  // The permanent part this table will write is of `format`; for the
  // defaults format with `defaults` (record length bytes) and one flag per
  // detail 0..F (not 0: the detail takes part in default compression).
  void SetPackDefaults(int32_t format, const std::string& defaults,
                       const std::vector<uint8_t>& compressed);
  const tAssocHead& AssocHead() const { return assoc_; }
  const tDiffState& JournalState() const { return journal_; }
  int32_t ClusterSize() const { return clusterSize_; }
  tDBFile* File(int16_t kind) const { return files_[static_cast<size_t>(kind)]; }

 private:
  // The head: opened (kept open for an exclusive table), checked against the
  // passwords and, after the first time, against what was read then.
  tKsStatus OpenHead();
  tKsStatus TakeHead(const std::string& bytes);
  tKsStatus OpenOthers();
  tKsStatus OpenKind(int16_t kind, bool write, bool shared);
  void BuildDetails();
  void SetUpCodePage();
  // A read-only table without journal whose parts the cache takes: they are
  // served from there, their handles closed, and the table pinned for good.
  tKsStatus LoadConstants();
  // Attaches the journal-records image when the mode and the cache allow;
  // failures leave the table without it.
  void AttachJournalImage();
  // The files of this table that OpenFiles would open now.
  int32_t FilesToOpen() const;
  bool WantsKind(int16_t kind) const;

  tTableManager& manager_;
  uint32_t mode_ = 0;
  uint32_t state_ = 0;
  tPSWD readPswd_{};
  tPSWD writePswd_{};
  std::string name_;
  std::string folder_;
  std::string fileNames_[5];
  std::string headBytes_;  // as first read; empty before
  tTableHead head_;
  int32_t recLength_ = kRecNumLength;
  int32_t surrogatePos_ = 0;
  int32_t surrogateField_ = -1;
  int32_t flagACount_ = 0;
  int32_t uniqueCount_ = 0;
  uint8_t nullChars_[3] = {255, 255, 255};
  tCaseProc caseUp_ = nullptr;
  tCaseProc caseLow_ = nullptr;
  tDataHead data_;
  tAssocHead assoc_;
  tDiffState journal_;
  std::unique_ptr<tDiffState> saved_;
  Owned<tRecUnPacker> journalPacker_;
  bool journalDirty_ = false;
  int32_t clusterSize_ = 0;
  int32_t pin_ = 0;
  bool batch_ = false;
  bool trustRead_ = false;
  tDBFile* files_[5] = {};
  std::vector<std::unique_ptr<tTab*>> handles_;
  std::vector<std::unique_ptr<tDetail>> details_;
  std::vector<Owned<tTableIndex>> indexes_;  // slot k - 1 for element k
  tPhotoList photos_;
  tJournalKeys journalKeys_;
  tJournalImages journalImages_;
  Owned<tTabConstImage> constImage_;
  Owned<tKDRImage> journalImage_;
};

// Keeps a table from being deactivated while it is in use.
class tPinGuard {
 public:
  explicit tPinGuard(tTab* t) : t_(t) { t_->Pin(); }
  ~tPinGuard() { t_->Unpin(); }
  tPinGuard(const tPinGuard&) = delete;
  tPinGuard& operator=(const tPinGuard&) = delete;

 private:
  tTab* t_;
};
