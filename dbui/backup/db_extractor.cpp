#include "dbui/backup/db_extractor.h"

#include <algorithm>
#include <map>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/batch_tech_fields.h"
#include "dblayer/records/schema_record.h"
#include "dblayer/startup/ks_init.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dbui/backup/backup_bindata.h"
#include "dbui/backup/backup_paths.h"
#include "dbui/backup/backup_stage.h"
#include "dbui/backup/db_backup_names.h"
#include "dbui/backup/rec_io.h"
#include "descriptions/schema/kst_file.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "engine/ks.h"
#include "lib/progress/progress.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

uint32_t ReadFixed32(TStream* s) {
  char b[4];
  s->ReadBuffer(b, 4);
  return DecodeFixed32(b);
}

// Writes the rest of `Source` into a new file `FileName`, making its folder
// (every missing level).
void WriteFileFrom(const std::string& FileName, TStream* Source) {
  SCreateDirE(ParentOf(FileName));
  TFileStream out(FileName, fmCreate);
  // Unpacking streams only go forward: read until they end.
  std::string piece(64 * 1024, '\0');
  for (int32_t n; (n = Source->Read(piece.data(), int32_t(piece.size()))) > 0;)
    out.WriteBuffer(piece.data(), n);
  out.Close();
}

bool IsServiceGroup(const std::string& Name) {
  return AnsiSameText(Name, "TABLES") || AnsiSameText(Name, "BINDATA") ||
         AnsiSameText(Name, "DESKMENU");
}

// The older description format fails the restore before any table is made.
void RefuseOldFormat(void*, TComEvent&) { throw EError(kMsgOldSchemaFormat); }

// The layout of a table's record image, made from its description.
TRecIOLayout LayoutOf(TSubSchema* Table, size_t& Size) {
  tSRecord record(Table);
  std::vector<char> image(size_t(std::max(Table->GetRecLen(), 0)) + 1);
  record.SetData(image.data());
  TRecIOLayout layout = RecIOLayout(&record);
  Size = size_t(record.RecordLen());
  record.SetData(nullptr);
  return layout;
}

struct LoadContext {
  TStream* Source;
  const TRecIOLayout* Layout;
  size_t Size;
  tBackupStage* Stage;
  int32_t Done = 0;
  int32_t Count = 0;
};

bool LoadOne(char* Row, uint16_t Length, void* UserData) {
  auto* c = static_cast<LoadContext*>(UserData);
  if (Length != c->Size) throw EError("Размер записи таблицы не совпадает с её описанием.");
  ReadRecord(c->Source, *c->Layout, Row, Length);
  c->Stage->Ratio(++c->Done, c->Count);
  return true;
}

// The requested items: "[group]", "[group].member" or a resource.
struct ItemRequest {
  std::string Group;
  std::vector<std::string> Members;  // empty: the whole group
  std::string Resource;
};

std::vector<ItemRequest> ParseItems(const std::vector<std::string>& Items) {
  std::vector<ItemRequest> out;
  std::map<std::string, size_t> groups;
  for (const std::string& raw : Items) {
    const std::string item = TrimSp(raw);
    if (item.empty()) continue;
    const size_t close = item.find(']');
    if (item.front() == '[' && close != std::string::npos) {
      const std::string group = item.substr(1, close - 1);
      const std::string member =
          close + 2 <= item.size() && item[close + 1] == '.' ? item.substr(close + 2) : "";
      const std::string key = os::UpperCase1251(group);
      auto found = groups.find(key);
      if (found == groups.end()) {
        found = groups.emplace(key, out.size()).first;
        out.push_back({group, {}, {}});
        if (!member.empty()) out.back().Members.push_back(member);
      } else if (!out[found->second].Members.empty()) {
        // A whole group asked for once stays whole.
        if (member.empty())
          out[found->second].Members.clear();
        else
          out[found->second].Members.push_back(member);
      }
    } else {
      out.push_back({{}, {}, item});
    }
  }
  return out;
}

}  // namespace

tDBExtractor::tDBExtractor(const std::string& ArchiveName, const std::string& Password)
    : extractor_(MakeOwned<tExtractor>(ArchiveName, Password)) {
  volumes_ = MakeOwned<tBackupVolumeFiles>(extractor_.get(), false);
}

tDBExtractor::~tDBExtractor() { extractor_.reset(); }

void tDBExtractor::Extract(const std::string& TargetFolder, tProgress* Progress) {
  progress_ = Progress;
  struct Scope {
    tDBExtractor* self;
    ~Scope() { self->progress_ = nullptr; }
  } scope{this};
  // A damaged archive is refused before anything is written.
  extractor_->VerifyVolumes();
  if (progress_ != nullptr) progress_->SetText("Установка соединения с БД\r\n");
  const bool running = IsKsInstalled();
  const std::string descriptor = ExtractDBD(TargetFolder);
  if (!running) ksInstall(descriptor);
  struct Engine {
    bool stop;
    ~Engine() {
      if (stop) ksUnInstall();
    }
  } engine{!running};

  const auto refuse = ProcToEventHandler(nullptr, &RefuseOldFormat);
  InstallAppEventHandler(kEvOldKstFormat, refuse);
  TSubd* db = nullptr;
  try {
    db = DataBaseOpen(descriptor, false);
  } catch (...) {
    RemoveAppEventHandler(kEvOldKstFormat, refuse);
    throw;
  }
  RemoveAppEventHandler(kEvOldKstFormat, refuse);
  if (db == nullptr) throw EError(Format("Не удалось открыть базу данных %s.", descriptor.c_str()));
  Owned<TSubd> database(db);
  SendEvent(this, kEvDBExtractorStart, db);
  ExtractTables(db);
  ExtractBinData(db);
  database.reset();
  ExtractDeskMenu(TargetFolder);
  ExtractFiles(TargetFolder);
  SendEvent(this, kEvDBExtractorDone, extractor_.get());
}

std::string tDBExtractor::ExtractDBD(const std::string& TargetFolder) {
  const auto& items = extractor_->get_ArchiveContent()->Items();
  const std::string name = items.front()->Name;
  // The descriptor is one plain name: it is written into the target folder
  // and nowhere else.
  if (!IsPlainRelativeName(name) || SlashedName(name).find('/') != std::string::npos)
    throw EError(Format("Недопустимое имя файла в архиве: %s", name.c_str()));
  const std::string file = FileInsideFolder(TargetFolder, name + ".KST");
  Owned<tDecompressionStream> source(extractor_->OpenResource(name));
  WriteFileFrom(file, source.get());
  return file;
}

void tDBExtractor::ExtractTables(TSubd* Database) {
  tBackupStage stage(progress_, "Этап 1 из 3. Обработка таблиц\r\n");
  Owned<tGroupExtractor> group(extractor_->OpenGroup("TABLES"));
  TStream* s = nullptr;
  while (group->OpenResource(s)) {
    Owned<TStream> member(s);
    const std::string name = group->get_CurrentItem()->Name;
    const int32_t count = int32_t(ReadFixed32(member.get()));
    TSubSchema* sub = Database->Schema()->FindSubSchemaAddr(name);
    if (sub == nullptr)
      throw EError(Format("В описании базы данных нет таблицы %s.", name.c_str()));
    stage.Text(Format("Обрабатывается таблица \"%s\"", sub->GetSubSchemaTitle().c_str()));
    Database->SubSchemaClose(sub->GetSubSchemaName());
    if (ExistTable(true, sub)) DeleteTableE(sub);
    CreateTableE(sub);
    if (count < 0) throw EError(Format("Неверное число записей таблицы %s.", name.c_str()));
    size_t size = 0;
    const TRecIOLayout layout = LayoutOf(sub, size);
    LoadContext context{member.get(), &layout, size, &stage, 0, count};
    if (count > 0) LoadRecordsEx(Database, sub, count, &LoadOne, &context, false, kTechRCV);
  }
}

void tDBExtractor::ExtractBinData(TSubd* Database) {
  tBackupStage stage(progress_, "Этап 2 из 3. Обработка бинарных данных\r\n");
  Owned<tGroupExtractor> group(extractor_->OpenGroup("BINDATA"));
  TStream* s = nullptr;
  while (group->OpenResource(s)) {
    Owned<TStream> member(s);
    const std::string name = group->get_CurrentItem()->Name;
    TSubSchema* sub = Database->Schema()->FindSubSchemaAddr(name);
    if (sub == nullptr) continue;
    stage.Text(Format("Обрабатывается таблица \"%s\"", sub->GetSubSchemaTitle().c_str()));
    ReadBinDataMember(Database, sub, member.get(), stage);
  }
}

void tDBExtractor::ExtractDeskMenu(const std::string& TargetFolder) {
  tBackupStage stage(progress_, "Этап 3 из 3. Обработка служебной информации\r\n");
  Owned<tGroupExtractor> group(extractor_->OpenGroup("DESKMENU"));
  TStream* s = nullptr;
  while (group->OpenResource(s)) {
    Owned<TStream> member(s);
    const uint64_t size = group->get_CurrentItem()->OriginalSize;
    const uint32_t length = ReadFixed32(member.get());
    if (uint64_t(length) + 4 > size) throw EError("Повреждена запись служебного файла в архиве.");
    std::string path(length, '\0');
    member->ReadBuffer(path.data(), int32_t(length));
    // Stored paths are relative to the database folder; anything else is refused.
    WriteFileFrom(FileInsideFolder(TargetFolder, path), member.get());
  }
}

void tDBExtractor::ExtractFiles(const std::string& TargetFolder) {
  tBackupStage stage(progress_, "Обработка дополнительных файлов.\r\n");
  const auto& items = extractor_->get_ArchiveContent()->Items();
  for (size_t i = 1; i < items.size(); ++i) {
    const std::string& name = items[i]->Name;
    if (IsServiceGroup(name)) continue;
    if (As<tArchiveGroupDescription>(items[i].get()) != nullptr) {
      ExtractGroup(TargetFolder, name, {});
    } else {
      ExtractResource(TargetFolder, name);
    }
    stage.Ratio(int64_t(i), int64_t(items.size() - 1));
  }
}

void tDBExtractor::ExtractResource(const std::string& TargetFolder, const std::string& Name) {
  const std::string file = FileInsideFolder(TargetFolder, Name);
  Owned<tDecompressionStream> source(extractor_->OpenResource(Name));
  WriteFileFrom(file, source.get());
}

void tDBExtractor::ExtractGroup(const std::string& TargetFolder, const std::string& Name,
                                const std::vector<std::string>& Members) {
  Owned<tGroupExtractor> group(extractor_->OpenGroup(Name));
  TStream* s = nullptr;
  while (group->OpenResource(s)) {
    Owned<TStream> member(s);
    const std::string& memberName = group->get_CurrentItem()->Name;
    if (!Members.empty() && std::none_of(Members.begin(), Members.end(), [&](const std::string& m) {
          return AnsiSameText(m, memberName);
        }))
      continue;
    WriteFileFrom(FileInsideFolder(TargetFolder, memberName), member.get());
  }
}

void tDBExtractor::ExtractItems(const std::string& TargetFolder,
                                const std::vector<std::string>& Items, tProgress* Progress) {
  tBackupStage stage(Progress, "Обработка дополнительных файлов.");
  const std::vector<ItemRequest> requests = ParseItems(Items);
  extractor_->VerifyVolumes();
  for (size_t i = 0; i < requests.size(); ++i) {
    const ItemRequest& r = requests[i];
    if (!r.Group.empty()) {
      ExtractGroup(TargetFolder, r.Group, r.Members);
    } else {
      ExtractResource(TargetFolder, r.Resource);
    }
    stage.Ratio(int64_t(i + 1), int64_t(requests.size()));
  }
}

void tDBExtractor::ExtractItems(const std::string& TargetFolder,
                                const std::string& ItemListFileName, tProgress* Progress) {
  const std::vector<std::string> lines = ReadListFileLines(ItemListFileName);
  ExtractItems(TargetFolder, lines, Progress);
}
