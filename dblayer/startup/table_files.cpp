// Table files and structure (table_files.h).
#include "dblayer/startup/table_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_fields.h"
#include "dblayer/bindata/bindata_files.h"
#include "dblayer/bindata/bindata_storage.h"
#include "dblayer/startup/schema_config.h"
#include "descriptions/schema/kst_file.h"
#include "descriptions/schema/sub_schema.h"
#include "descriptions/schema/table_names.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

namespace {

constexpr uint8_t kKindEngine = kSubKindEngine;
constexpr uint8_t kKindCodifier = kSubKindCodifier;
constexpr uint32_t kKeylessFieldFlags = 0x3E020;

std::string TableKey(const TSubSchema* table) { return table->GetSubSchCryptoKey(); }
std::string DatabaseKey(const TSubSchema* table) {
  return table->Schema() != nullptr ? table->Schema()->GetDBCryptoKey() : std::string();
}

std::string LockFileOf(bool ownFolder, const TSubSchema* table) {
  return SubSchFullName(ownFolder, table) + ".KVL";
}

}  // namespace

bool IsEngineKind(const TSubSchema* table) {
  const uint8_t kind = table->GetSubSchemaKind();
  return kind == kKindEngine || kind == kKindCodifier;
}

bool ExistsAnyCase(const std::string& name) {
  if (SFileExistsE(name)) return true;
  std::vector<os::DirEntry> entries;
  const std::string folder = ExtractFilePath(name);
  if (os::CurrentFileSystem()->ListDir(folder.empty() ? "." : folder, &entries) != 0) return false;
  const std::string file = ExtractFileName(name);
  return std::any_of(entries.begin(), entries.end(), [&](const os::DirEntry& e) {
    return e.type == os::FileType::kFile && AnsiCompareText(e.name, file) == 0;
  });
}

// The station's temp folder is this station's own: temporary tables live
// there, outside the database folder, by design.
static bool IsStationTempFolder(const std::string& folder) {
  std::string temp;
  ksTempPath(temp);
  return !temp.empty() && AddBackSlash(folder) == AddBackSlash(temp);
}

std::string SubSchFullName(bool ownFolder, const TSubSchema* table) {
  const std::string dbFolder =
      table->Schema() != nullptr ? table->Schema()->GetDataBasePath() : std::string();
  std::string folder = dbFolder;
  const std::string& own = table->GetSubSchemaPath();
  if (ownFolder && !own.empty()) {
    if (!IsStationTempFolder(own)) CheckTableFolder(dbFolder, own, table->GetSubSchemaName());
    folder = own.front() == '/' ? own : AddBackSlash(dbFolder) + own;
  }
  std::string name = AddBackSlash(folder) + table->GetSubSchemaName();
  if (name.size() > kMaxTableFullName) {
    throw ELog(EError(Format("Полное имя таблицы длиннее %d символов: \"%s\".",
                             static_cast<int>(kMaxTableFullName), name.c_str())),
               1);
  }
  return name;
}

bool ExistTable(bool ownFolder, const TSubSchema* table) {
  const uint8_t kind = table->GetSubSchemaKind();
  if (kind == kSubKindTvs) return ExistsAnyCase(SubSchFullName(ownFolder, table) + ".TVS");
  if (!IsEngineKind(table)) return false;
  return ExistsAnyCase(SubSchFullName(ownFolder, table) + ".KSB");
}

uint8_t FieldTypeConv(DataType type) {
  switch (type) {
    case indNone:
    case indASCII:
    case indMemo:
    case indStr:
      return 0;
    case indBoolean:
    case indChar:
    case indShortInt:
    case indByte:
      return 2;
    case indInteger:
      return 3;
    case indDate:
    case indWordFlag:
    case indWord:
    case indPeriod:
      return 4;
    case indTime:
    case indLongInt:
      return 7;
    case indSingle:
      return 9;
    case indDouble:
      return 11;
    default:
      return 1;
  }
}

void FormKestarFieldName(char* name, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const auto c = static_cast<uint8_t>(name[i]);
    if (c == 0) break;  // the name ends at its zero
    const bool allowed = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                         (c >= 'a' && c <= 'z') || c == '_' || (c >= 128 && c <= 175) ||
                         (c >= 224 && c <= 239);
    if (!allowed) name[i] = '_';
  }
}

bool PSubToElements(const TSubSchema* table, tElementArray& elements) {
  elements.clear();
  for (int i = 0; i < table->get_SubSchemaFieldCount(); ++i) {
    const tpSubSchemaField* field = table->get_SubSchemaField(i);
    const tpSchemaField* domain = field->get_SchemaField();
    ELEMENT e{};
    e.Size = static_cast<uint16_t>(domain->GetFieldLength());
    e.Pos = 0;
    e.Kind = 0;
    e.Type = FieldTypeConv(domain->GetFieldType());
    const FieldKeyType key = field->GetFieldKeyType();
    e.Flags = key == ktKey ? 1 : (key == ktUnical || key == ktMain) ? 2 : 0;
    const std::string oem = os::AnsiToOem(domain->GetFieldName()).substr(0, 10);
    std::memcpy(e.Name, oem.data(), oem.size());
    elements.push_back(e);
  }
  return true;
}

int16_t CreateTable(bool ownFolder, const TSubSchema* table) {
  if (!IsEngineKind(table)) return 0;
  tElementArray elements;
  PSubToElements(table, elements);
  const std::string name = SubSchFullName(ownFolder, table);
  SCreateDirE(ExtractFilePath(PathWithDrive(name)));
  for (ELEMENT& e : elements) FormKestarFieldName(e.Name, sizeof e.Name);
  tKsTable handle = nullptr;
  const int16_t status = ksTableCreate(name, elements, TableKey(table), TableKey(table),
                                       DatabaseKey(table), 0, handle);
  if (status == 0) ksTableClose(handle);
  if (SubSchemaHasBinData(table)) {
    const std::string lock = LockFileOf(ownFolder, table);
    if (!BinDataFileExists(lock)) CreateBinDataLockFile(lock);
  }
  return status;
}

void CreateTableE(const TSubSchema* table) {
  const int16_t status = CreateTable(true, table);
  if (status != 0) throw EKSException(status < 0 ? -status : status, table->GetSubSchemaName());
}

int16_t DeleteTable(bool ownFolder, const TSubSchema* table) {
  if (!IsEngineKind(table)) return 0;
  const int16_t status =
      ksDropTable(SubSchFullName(ownFolder, table), TableKey(table), DatabaseKey(table));
  const std::string lock = LockFileOf(ownFolder, table);
  if (SubSchemaHasBinData(table) && BinDataFileExists(lock)) {
    // The table's definition keeps its store open: that one goes, so that
    // no open store is left on deleted files.
    tBinDataDef* def = GetBinDataDef(const_cast<TSubSchema*>(table));
    tBinDataStorage own;
    tBinDataStorage* store = &own;
    try {
      if (def != nullptr && def->FileName(ownFolder) == lock) {
        store = def->GetStorage();
      } else {
        own.Reset(lock, false, SubSchemaHasBinDataVolumes(table));
      }
    } catch (const EBinDataError& e) {
      // A store that cannot be opened is left for maintenance to look at.
      LogMessage(e.Message());
      return status;
    }
    store->Remove();
    if (store != &own) def->FreeStorage();
  }
  return status;
}

void DeleteTableE(const TSubSchema* table) {
  const int16_t status = DeleteTable(true, table);
  if (status != 0) throw EKSException(status < 0 ? -status : status, table->GetSubSchemaName());
}

bool ReadTableDef(bool ownFolder, const TSubSchema* table, tElementArray& elements) {
  const std::string name = SubSchFullName(ownFolder, table);
  tKsTable handle = nullptr;
  if (ksTableHandleByName(name, handle) == 0) {
    const int16_t status = ksTableElementList(handle, elements);
    if (status != 0) throw EKSException(status, name);
    return true;
  }
  THEAD head{};
  int16_t status = ksTableHeadOpen(name, TableKey(table), DatabaseKey(table), "", 0, head);
  if (status == 0) {
    status = ksTableHeadRead(head, elements);
    const int16_t closed = ksTableHeadClose(head);
    if (status == 0) status = closed;
  }
  if (status != 0) throw EKSException(status, name);
  return true;
}

bool EqualFields(const ELEMENT& a, const ELEMENT& b) {
  char nameA[sizeof a.Name], nameB[sizeof b.Name];
  std::memcpy(nameA, a.Name, sizeof nameA);
  std::memcpy(nameB, b.Name, sizeof nameB);
  FormKestarFieldName(nameA, sizeof nameA);
  FormKestarFieldName(nameB, sizeof nameB);
  return strncmp(nameA, nameB, sizeof nameA) == 0 && a.Type == b.Type && a.Flags == b.Flags &&
         a.Size == b.Size;
}

bool EqualDefs(const tElementArray& a, const tElementArray& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), EqualFields);
}

void SetRWModeOpen(TSchemaDef* def) {
  if (def == nullptr) return;
  for (int i = 0; i < def->get_SubSchemaCount(); ++i) def->get_SubSchema(i)->PutModeOpen(3);
}

void SetNotShareModeOpen(TSchemaDef* def) {
  if (def == nullptr) return;
  for (int i = 0; i < def->get_SubSchemaCount(); ++i) {
    TSubSchema* table = def->get_SubSchema(i);
    if ((table->GetModeOpen() & 3) != 0) table->PutModeOpen(3);
  }
}

bool StoreSchemaWithOutKeys(TSchemaDef* def, const std::string& fileName) {
  Owned<TSchemaDef> plain;
  TSchemaDef* source = def;
  if (auto* config = As<TcSchemaDef>(def)) {
    plain.reset(new TSchemaDef());
    if (!PutProject(config, plain.get())) return false;
    source = plain.get();
  }
  Owned<TcSchemaDef> config(new TcSchemaDef());
  GetConfiguration(config.get(), source);
  for (int i = 0; i < config->get_SubSchemaCount(); ++i) {
    TSubSchema* table = config->get_SubSchema(i);
    if (table->GetSubSchemaKind() == kKindCodifier) table->PutSubSchemaKind(kKindEngine);
    if (table->GetSubSchemaKind() != kKindEngine) continue;
    table->PutSubSchemaPath(std::string());
    table->PutSubFlag(table->GetSubFlag() & ~kSubCascadeTarget);
    table->PutModeOpen(table->StoredModeOpen() | 3);
    table->SetHasOwnKey(0);
    for (tpSubSchemaField* field : table->Fields()) {
      field->PutFieldFlag(field->GetFieldFlag() & ~kKeylessFieldFlags);
    }
  }
  Owned<TSchemaDef> out(new TSchemaDef());
  if (!PutProject(config.get(), out.get())) return false;
  SchemaDefWrite(fileName, out.get());
  return true;
}
