#include "dbui/backup/db_archiver.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "dblayer/records/int_record.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/tables/ks_table.h"
#include "dbui/backup/backup_bindata.h"
#include "dbui/backup/backup_paths.h"
#include "dbui/backup/backup_stage.h"
#include "dbui/backup/db_backup_names.h"
#include "dbui/backup/rec_io.h"
#include "dbui/deskmenu/desk_menu.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "engine/ks.h"
#include "lib/progress/progress.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/os/ticks.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

constexpr uint64_t kTotalsIntervalMs = 1000;

void WriteFixed32(TStream* s, uint32_t v) {
  char b[4];
  EncodeFixed32(b, v);
  s->WriteBuffer(b, 4);
}

void CopyFileInto(const std::string& FileName, TStream* Dest) {
  TFileStream source(FileName, fmOpenRead | fmShareDenyNone);
  Dest->CopyFrom(&source, 0);
}

// A finished member: its packed size is known before the next one starts.
void FinishMember(TStream* Member) { FinishWrappedCompressionStreamIfFound(Member); }

bool IsNetworkOrDrivePath(const std::string& Name) {
  return Name.rfind("\\\\", 0) == 0 || Name.rfind("//", 0) == 0 || (Name.size() >= 2 && Name[1] == ':') ||
         (!Name.empty() && Name[0] == '/');
}

// Files below `Folder` + `Relative`, named relative to `Folder`.
void CollectFiles(const std::string& Folder, const std::string& Relative, std::vector<std::string>& Out) {
  std::vector<os::DirEntry> entries;
  if (os::CurrentFileSystem()->ListDir(Folder + Relative, &entries) != 0) return;
  for (const os::DirEntry& e : entries) {
    const std::string name = Relative + "/" + e.name;
    if (e.type == os::FileType::kDirectory) {
      CollectFiles(Folder, name, Out);
    } else if (e.type == os::FileType::kFile) {
      Out.push_back(name);
    }
  }
}

}  // namespace

// The method of one call, put back afterwards.
class tDBArchiver::MethodScope {
 public:
  MethodScope(tArchiver* Archiver, uint8_t Method) : archiver_(Archiver), kept_(Archiver->CompressionMethod()) {
    if (Method != 255) Archiver->SetCompressionMethod(Method);
  }
  ~MethodScope() { archiver_->SetCompressionMethod(kept_); }

 private:
  tArchiver* archiver_;
  int kept_;
};

tDBArchiver::tDBArchiver(const std::string& ArchiveName, int64_t VolumeSize, const std::string& Password,
                         bool EncryptContent, uint8_t Method)
    : archiver_(MakeOwned<tArchiver>(ArchiveName, Password)) {
  if (VolumeSize != 0) archiver_->SetVolumeSize(VolumeSize);
  archiver_->SetEncryptContent(EncryptContent);
  archiver_->SetCompressionMethod(Method);
  volumes_ = MakeOwned<tBackupVolumeFiles>(archiver_.get(), true);
}

tDBArchiver::~tDBArchiver() {
  snapshot_.clear();
  archiver_.reset();  // its volume handlers go before the object answering them
}

void tDBArchiver::AddError(const std::string& Text) {
  if (errors_ != nullptr) errors_->Add(Text);
}

std::string tDBArchiver::GetResultFileName() const { return archiver_->ResultFileName(); }

void tDBArchiver::Finish() { archiver_->Finish(); }

void tDBArchiver::hnd_ArchiverProgress(TComEvent& event) {
  const uint64_t now = os::TickCount();
  if (progress_ == nullptr || now - lastUpdate_ < kTotalsIntervalMs) return;
  lastUpdate_ = now;
  SendEvent(progress_, kEvProgressCompressionTotals, event.Data);
  progress_->UpdateE();
}

std::vector<std::string> tDBArchiver::ExcludedTables() {
  TEvent_DBArchiver_GetExcludedTables rec;
  SendEvent(AppEventList(), kEvDBArchiverGetExcludedTables, &rec);
  return rec.ExcludedTables;
}

void tDBArchiver::Archivate(TSubd* Database, uint8_t Method, tProgress* Progress) {
  MethodScope method(archiver_.get(), Method);
  const auto handler = TComEventHandler::Bind<&tDBArchiver::hnd_ArchiverProgress>(this);
  struct Scope {
    tDBArchiver* self;
    TComEventHandler handler;
    ~Scope() {
      RemoveEventHandler(self->archiver_.get(), kEvArchiverProgress, handler);
      self->progress_ = nullptr;
      self->snapshot_.clear();
      self->snapshotOrder_.clear();
    }
  } scope{this, handler};
  progress_ = Progress;
  if (progress_ != nullptr) {
    InstallEventHandler(archiver_.get(), kEvArchiverProgress, handler);
    progress_->SetText("Установка соединения с БД\r\n");
  }
  folder_ = AddBackSlash(Database->Schema()->GetDataBasePath());
  SendEvent(this, kEvDBArchiverStart, Database);
  ArchivateDescriptor(Database);
  ArchivateTables(Database);
  ArchivateBinData(Database);
  ArchivateServiceFiles(Database);
  SendEvent(this, kEvDBArchiverDone, archiver_.get());
}

void tDBArchiver::ArchivateDescriptor(TSubd* Database) {
  if (progress_ != nullptr) progress_->SetText("Обработка описателя БД...");
  const std::string name = Database->Schema()->GetDataBaseName();
  Owned<TSCompressionStream> item(archiver_->CreateResource(os::UpperCase1251(name)));
  CopyFileInto(DescriptorFileName(folder_, name), item.get());
  FinishMember(item.get());
}

void tDBArchiver::ArchivateTables(TSubd* Database) {
  tBackupStage stage(progress_, "Этап 1 из 3. Обработка таблиц\r\n");
  Owned<tGroupArchiver> group(archiver_->CreateGroup("TABLES"));
  stage.Text("Подготовка к обработке...");
  const std::vector<std::string> excluded = ExcludedTables();
  TSchemaDef* schema = Database->Schema();
  std::vector<TAKsTable*> tables;
  for (int i = 0; i < schema->get_SubSchemaCount(); ++i) {
    TSubSchema* sub = schema->get_SubSchema(i);
    const std::string& name = sub->GetSubSchemaName();
    stage.Ratio(i + 1, schema->get_SubSchemaCount());
    // Code tables live in engine files like any other: a backup without
    // them would restore a database that cannot open its codifiers.
    if (!IsEngineKind(sub) ||
        std::any_of(excluded.begin(), excluded.end(),
                    [&](const std::string& x) { return AnsiSameText(x, name); }))
      continue;
    Owned<tTable> table(Database->GetSubNotVirtTable(name));
    auto* ks = dynamic_cast<TAKsTable*>(table.get());
    if (ks == nullptr) continue;
    table.release();
    snapshot_[name].reset(ks);
    snapshotOrder_.push_back(name);
    tables.push_back(ks);
  }

  stage.Text("Получение снимка состояния БД...");
  std::vector<tKsTable> handles;
  for (TAKsTable* t : tables) handles.push_back(t->TableHandle());
  std::vector<tKsResult> photos(tables.size(), nullptr);
  if (!tables.empty()) {
    const int16_t st = ksMakeGroupPhoto(photos.data(), handles.data(), int16_t(handles.size()));
    if (st < 0) RaiseKSTableError(st, handles.front());
  }
  int64_t total = 0;
  for (size_t i = 0; i < tables.size(); ++i) {
    const int32_t zero = 0;
    tKsResult found = nullptr;
    const int16_t st = ksSearch(photos[i], found, handles[i], 0, 3, &zero, nullptr, true);
    ksClearResults(photos[i]);
    if (st < 0) {
      for (tKsResult& p : photos) ksClearResults(p);
      RaiseKSTableError(st, handles[i]);
    }
    tables[i]->BCBChange(found);
    total += tables[i]->tItemNum();
  }

  stage.Text("Обработка записей таблиц");
  int64_t done = 0;
  std::string bytes;
  for (TAKsTable* t : tables) {
    Owned<TSCompressionStream> member(group->CreateResource(os::UpperCase1251(t->Record()->DataFName())));
    const int32_t count = t->tItemNum();
    WriteFixed32(member.get(), uint32_t(count));
    const TRecIOLayout layout = RecIOLayout(t->Record());
    t->tGoTop();
    for (int32_t r = 1; r <= count; ++r) {
      t->ItemScan();
      bytes.clear();
      EncodeRecord(layout, t->Record()->GetDataPtr(), bytes);
      member->WriteBuffer(bytes.data(), int32_t(bytes.size()));
      ++done;
      stage.CachedText(Format("Обработка записей таблиц: запись %d из %d", int(done), int(total)));
      stage.Ratio(done, total);
    }
    FinishMember(member.get());
  }
  group->Finish();
}

void tDBArchiver::ArchivateBinData(TSubd* Database) {
  tBackupStage stage(progress_, "Этап 2 из 3. Обработка бинарных данных\r\n");
  Owned<tGroupArchiver> group(archiver_->CreateGroup("BINDATA"));
  const std::vector<std::string> excluded = ExcludedTables();
  for (const std::string& name : snapshotOrder_) {
    if (std::any_of(excluded.begin(), excluded.end(), [&](const std::string& x) { return AnsiSameText(x, name); }))
      continue;
    TAKsTable* snapshot = snapshot_[name].get();
    TSubSchema* table = BinDataTableOf(snapshot);
    if (table == nullptr) continue;
    stage.Text(Format("Обрабатывается таблица \"%s\"", table->GetSubSchemaTitle().c_str()));
    Owned<TSCompressionStream> member(group->CreateResource(os::UpperCase1251(name)));
    WriteBinDataMember(Database, snapshot, member.get(), stage);
    FinishMember(member.get());
  }
  group->Finish();
}

std::vector<std::string> tDBArchiver::ServiceFileNames(TSubd* Database) {
  std::vector<std::string> names;
  TSubSchema* menu = Database->Schema()->FindSubSchemaAddr("DESKMENU");
  if (menu != nullptr && menu->FindField("Обстановка") >= 0) {
    Owned<tTable> table(Database->GetSubNotVirtTable("DESKMENU"));
    if (table) {
      const int16_t field = table->Record()->FieldFromName("Обстановка");
      for (int32_t r = 1; field > 0 && r <= table->tItemNum(); ++r) {
        table->ItemGet(r);
        std::string path = TrimSp(table->Record()->GetAsStringByNumber(field)), param;
        if (path.empty()) continue;
        SplitDeskMenuPathNameParam(path, param);
        path = TrimSp(path);
        param = TrimSp(param);
        if (!path.empty()) names.push_back(path);
        if (!param.empty()) {
          const std::string slashed = SlashedName(path);
          const size_t cut = slashed.rfind('/');
          names.push_back((cut == std::string::npos ? std::string() : path.substr(0, cut + 1)) + param);
        }
      }
    }
  }
  for (const char* folder : {"WDS", "WRQ", "WRW"}) CollectFiles(folder_, folder, names);
  // Sorted without duplicates; member names ignore case, so do the names.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string& a, const std::string& b) { return AnsiSameText(a, b); }),
              names.end());
  return names;
}

void tDBArchiver::ArchivateServiceFiles(TSubd* Database) {
  tBackupStage stage(progress_, "Этап 3 из 3. Обработка служебных данных\r\n");
  Owned<tGroupArchiver> group(archiver_->CreateGroup("DESKMENU"));
  stage.Text("Сбор сведений о служебных файлах...");
  const std::vector<std::string> names = ServiceFileNames(Database);
  stage.Text("Обработка служебных файлов...");
  for (size_t i = 0; i < names.size(); ++i) {
    ArchivateServiceFile(group.get(), names[i]);
    stage.Ratio(int64_t(i + 1), int64_t(names.size()));
  }
  group->Finish();
}

void tDBArchiver::ArchivateServiceFile(tGroupArchiver* Group, const std::string& Name) {
  if (IsNetworkOrDrivePath(Name)) {
    AddError(Format("%s - файлы с абсолютными путями не обрабатываются", Name.c_str()));
    return;
  }
  // A name starting with "\" or climbing out of the folder is refused: only
  // files that lie below the database folder are taken.
  if (!IsPlainRelativeName(Name)) {
    AddError(Format("%s - некорректное имя файла", Name.c_str()));
    return;
  }
  const std::string file = folder_ + SlashedName(Name);
  if (!SFileExistsE(file)) {
    AddError(Format("%s - не найден", Name.c_str()));
    return;
  }
  if (!ResolvesInsideFolder(folder_, file)) {
    AddError(Format("%s - некорректное имя файла", Name.c_str()));
    return;
  }
  Owned<TSCompressionStream> member(Group->CreateResource(os::UpperCase1251(Name)));
  WriteFixed32(member.get(), uint32_t(Name.size()));
  member->WriteBuffer(Name.data(), int32_t(Name.size()));
  CopyFileInto(file, member.get());
  FinishMember(member.get());
}

void tDBArchiver::AddFile(tGroupArchiver* Group, const std::string& Name, const std::string& FileName) {
  Owned<TSCompressionStream> item(Group != nullptr ? Group->CreateResource(Name)
                                                   : archiver_->CreateResource(Name));
  CopyFileInto(FileName, item.get());
  FinishMember(item.get());
}

void tDBArchiver::ArchivateFileList(const std::string& ListFileName, uint8_t Method, tProgress* Progress) {
  MethodScope method(archiver_.get(), Method);
  tBackupStage stage(Progress, "Обработка дополнительных файлов.\r\n");
  std::vector<std::string> lines = ReadListFileLines(ListFileName);
  lines.erase(std::remove_if(lines.begin(), lines.end(), [](const std::string& l) { return TrimSp(l).empty(); }),
              lines.end());
  Owned<tGroupArchiver> group;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const size_t open = line.find('['), close = line.find(']');
    if (open != std::string::npos && close != std::string::npos && open < close) {
      if (group) group->Finish();
      group.reset();
      const std::string name = TrimSp(line.substr(open + 1, close - open - 1));
      if (!name.empty()) group.reset(archiver_->CreateGroup(os::UpperCase1251(name)));
    } else {
      AddFile(group.get(), os::UpperCase1251(line), line);
    }
    if (!group) stage.Ratio(int64_t(i + 1), int64_t(lines.size()));
  }
  if (group) group->Finish();
}

void tDBArchiver::ArchivateFiles(const std::vector<std::string>& Masks, uint8_t Method, tProgress* Progress) {
  MethodScope method(archiver_.get(), Method);
  tBackupStage stage(Progress, "Обработка дополнительных файлов.\r\n");
  for (size_t i = 0; i < Masks.size(); ++i) {
    stage.Text("Обработка файла " + Masks[i]);
    stage.Ratio(int64_t(i), int64_t(Masks.size()));
    const std::string folder = ExtractFilePath(Masks[i]);
    const std::string mask = ExtractFileName(Masks[i]);
    std::vector<os::DirEntry> entries;
    if (os::CurrentFileSystem()->ListDir(folder.empty() ? "." : folder, &entries) != 0) continue;
    std::sort(entries.begin(), entries.end(), [](const os::DirEntry& a, const os::DirEntry& b) { return a.name < b.name; });
    for (const os::DirEntry& e : entries) {
      if (e.type == os::FileType::kDirectory || !MatchesFileMask(e.name, mask)) continue;
      AddFile(nullptr, os::UpperCase1251(e.name), folder + e.name);
    }
  }
}
