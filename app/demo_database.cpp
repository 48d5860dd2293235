#include "app/demo_database.h"

#include <memory>

#include "app/demo_addresses.h"
#include "app/demo_guests.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "core/sys/resources.h"
#include "dblayer/startup/ks_init.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/password_hash.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/os/lock.h"
#include "platform/rtl/format.h"
#include "uiframework/shell/program_params.h"

namespace {

os::FileSystem& Fs() { return *os::CurrentFileSystem(); }

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
  throw ELog(EError(Format("Не удалось создать демонстрационную базу данных: %s \"%s\" (%s).",
                           what.c_str(), path.c_str(), os::ErrorText(err).c_str())),
             1);
}

// Holds an exclusive lock of the file for its life.
class LockFile {
 public:
  explicit LockFile(const std::string& path) {
    int err = Fs().Open(path, os::kOpenReadWrite | os::kOpenCreate, 0600, &file_);
    if (err == 0) err = os::LockRange(file_->Fd(), 0, 1, os::LockKind::kExclusive, true);
    if (err != 0) Fail("блокировка", path, err);
  }

 private:
  std::unique_ptr<os::File> file_;
};

void WriteWhole(const std::string& path, const std::string& bytes) {
  std::unique_ptr<os::File> file;
  int err = Fs().Open(path, os::kOpenWrite | os::kOpenCreate | os::kOpenTruncate, 0600, &file);
  if (err == 0) err = os::WriteAll(*file, 0, bytes.data(), bytes.size());
  if (err == 0) err = file->Sync();
  if (err == 0) err = file->Close();
  if (err != 0) Fail("файл", path, err);
}

// Every table of the schema, then the demo user.
void FillDatabase(const std::string& kst) {
  Owned<TMeridDB_Connection> connection = MakeOwned<TMeridDB_Connection>();
  connection->SetDBDName(kst);
  try {
    connection->Open();
    TSchemaDef* schema = connection->DBMS()->Schema();
    for (int i = 0; i < schema->get_SubSchemaCount(); ++i) {
      TSubSchema* table = schema->get_SubSchema(i);
      if (!ExistTable(true, table)) CreateTableE(table);
    }
    Owned<TMeridDB_Table> users(connection->OpenDataSet("USERS", true));
    users->Append();
    users->FieldByName("ЛичныйКод")->SetAsInteger(1);
    users->FieldByName("Логин")->SetAsString(GetParamString(kDemoLoginParam, kDefaultDemoLogin));
    users->FieldByName("ИмяПольз.")->SetAsString("Администратор");
    users->FieldByName("ХешПароль")
        ->SetAsString(GetPasswordHash(GetParamString(kDemoPasswordParam, kDefaultDemoPassword)));
    users->FieldByName("Уровень")->SetAsInteger(0);
    users->Post();
    users.reset();
    FillDemoAddresses(connection.get());
    FillDemoGuests(connection.get());
    connection.reset();
  } catch (...) {
    connection.reset();
    if (IsKsInstalled()) ksUnInstall();
    throw;
  }
  if (IsKsInstalled()) ksUnInstall();
}

}  // namespace

std::string EnsureDemoDatabase(const std::string& Folder) {
  const std::string kst = Folder + "/" + kDemoKstName;
  LockFile lock(Folder + ".lock");
  if (SFileExistsE(kst)) return kst;

  const std::string building = Folder + ".new";
  if (PathExists(building)) {
    RemoveDirTree(building);
    Fs().RemoveDir(building);
  }
  if (!SCreateDir(building)) Fail("каталог", building, os::LastError());
  std::string description;
  if (!FindAnyModuleResource(RT_RCDATA, kDemoKstName, &description))
    Fail("описание", kDemoKstName, ENOENT);
  WriteWhole(building + "/" + kDemoKstName, description);
  FillDatabase(building + "/" + kDemoKstName);
  if (int err = Fs().SyncDir(building); err != 0) Fail("каталог", building, err);
  if (int err = Fs().Rename(building, Folder, false); err != 0) Fail("каталог", Folder, err);
  if (int err = Fs().SyncDir(ParentOf(Folder)); err != 0) Fail("каталог", ParentOf(Folder), err);
  return kst;
}
