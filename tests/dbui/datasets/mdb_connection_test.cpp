#include "dbui/datasets/mdb_connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "dblayer/startup/net_cnf.h"
#include "dblayer/startup/subd.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/schema/ks_descr.h"
#include "engine/tables/table_manager.h"
#include "platform/classes/persistent.h"
#include "tests/dbui/datasets/guests_schema.h"
#include "tests/support/engine_connection.h"
#include "tests/support/error_text.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/input/data_utils.h"

namespace {

namespace fs = std::filesystem;

class EngineConnectionTest : public ::testing::Test {
 protected:
  TMeridDB_Connection* Main() { return db_.Connection(); }
  // Adds guest `id` through a dataset of `connection`.
  static void AddGuest(TMeridDB_Connection* connection, int id, const std::string& name) {
    Owned<TMeridDB_Table> guests(connection->OpenDataSet("GUESTS", true));
    guests->Append();
    guests->FieldByName("ID")->SetAsInteger(id);
    guests->FieldByName("NAME")->SetAsString(name);
    guests->Post();
  }
  static int Count(TMeridDB_Connection* connection) {
    Owned<TMeridDB_Table> guests(connection->OpenDataSet("GUESTS", true));
    return guests->RecordCount();
  }

  EngineConnection db_{dbuitest::DescribeGuests};
};

TEST_F(EngineConnectionTest, TwoPathsToOneDescriptionShareTheDatabaseAndEitherMayClose) {
  AddGuest(Main(), 1, "Анна");
  fs::create_symlink(db_.Folder(), db_.Root() + "/link");
  for (const std::string& path :
       {db_.Root() + "/link/HOTEL.KST", db_.Folder() + "/../db/HOTEL.KST"}) {
    Owned<TMeridDB_Connection> other = db_.NewConnection(path);
    other->Open();
    EXPECT_EQ(other->DBMS(), Main()->DBMS()) << path;
    other->Close();
    EXPECT_EQ(Count(Main()), 1) << "the first connection reads on: " << path;
  }
  Owned<TMeridDB_Connection> other = db_.NewConnection(db_.Root() + "/link/HOTEL.KST");
  other->Open();
  Main()->Close();
  EXPECT_EQ(Count(other.get()), 1) << "the other connection reads on";
}

// What the unit's application handlers answer for the connection and its
// datasets.
TEST_F(EngineConnectionTest, TheApplicationFindsTheConnectionAndItsDatabase) {
  EXPECT_EQ(GetDbConnections(), TConnectionsOpenArray{Main()});
  EXPECT_EQ(FindClass("TMeridDB_Table"), TMeridDB_Table::StaticClass()) << "for forms";
  TObject* found = nullptr;
  ASSERT_TRUE(TryExtractConnection(Main()->DBMS(), found));
  EXPECT_EQ(found, Main());
  Owned<TDataSet> guests(CreateDataSet(Main(), "GUESTS", nullptr, false));
  ASSERT_NE(As<TMeridDB_Table>(guests.get()), nullptr);
  EXPECT_EQ(static_cast<TMeridDB_Table*>(guests.get())->TableName(), "GUESTS");
  TMeridDB_Connection* connection = nullptr;
  EXPECT_TRUE(TryExtracTMeridDB_Connection(guests.get(), connection));
  EXPECT_EQ(connection, Main());
  TSchemaDef* schema = nullptr;
  EXPECT_TRUE(TryExtractSchemaDef(guests.get(), schema));
  EXPECT_EQ(schema, Main()->DBMS()->Schema());
  EXPECT_EQ(ExtractSubSchema(guests.get()), schema->FindSubSchemaAddr("GUESTS"));
  // A folder of the kind under the database folder, else the folder itself.
  EXPECT_EQ(GetStorageDir("WRW", Main()), db_.Folder() + "/");
  fs::create_directories(db_.Folder() + "/WRW");
  EXPECT_EQ(GetStorageDir("WRW", nullptr), db_.Folder() + "/WRW");
}

TEST_F(EngineConnectionTest, OpenMessages) {
  const std::string elsewhere = db_.Root() + "/copy/HOTEL.KST";
  fs::create_directories(db_.Root() + "/copy");
  fs::copy_file(db_.Kst(), elsewhere);
  struct Case {
    std::string dbdName, project, message;
  };
  const std::string advice = std::string("\r\n\r\n") + _SConnectionAdvice;
  for (const Case& c : {
           Case{"", "", "Не указано имя описателя БД."},
           Case{db_.Root() + "/none.KST", "",
                "Не найден описатель БД \"" + db_.Root() + "/none.KST\"."},
           Case{elsewhere, "NOPE",
                "Не удалось открыть БД \"" + elsewhere + "\", имя проекта \"NOPE\"!" + advice},
       }) {
    Owned<TMeridDB_Connection> other = db_.NewConnection(c.dbdName);
    other->SetProjectName(c.project);
    EXPECT_EQ(ErrorText<Exception>([&] { other->Open(); }), c.message);
    EXPECT_EQ(other->DBMS(), nullptr);
  }
  // The failed open stopped no engine that another connection works on.
  EXPECT_EQ(Count(Main()), 0);
  AddGuest(Main(), 1, "Анна");
  EXPECT_EQ(Count(Main()), 1);
}

TEST_F(EngineConnectionTest, TransactionErrorsAndTheAbortedFlag) {
  struct Case {
    TFinishTransactionMode mode;
    const char* message;
  };
  for (const Case& c : {Case{ftmCommit, "Попытка завершения несуществующей транзакции"},
                        Case{ftmRollback, "Попытка отката несуществующей транзакции"}}) {
    EXPECT_EQ(ErrorText<EError>([&] { Main()->DoFinishTransaction(c.mode); }), c.message);
  }
  // An inner rollback aborts the outer level: its commit is refused and the
  // level stays for the rollback, after which all works again.
  Main()->BeginTransaction({"GUESTS"});
  Main()->BeginTransaction({"GUESTS"});
  Main()->Rollback();
  EXPECT_TRUE(Main()->Aborted());
  EXPECT_EQ(ErrorText<EError>([&] { Main()->BeginTransaction({"GUESTS"}); }), _STransactionAborted);
  try {
    Main()->Commit();
    ADD_FAILURE() << "the aborted commit went through";
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), _STransactionAborted);
    EXPECT_TRUE(e.GetExceptionFlag(0)) << "marked for the log";
  }
  EXPECT_EQ(Main()->TransactionLevel(), 1);
  Main()->Rollback();
  EXPECT_FALSE(Main()->Aborted());
  EXPECT_EQ(Main()->TransactionLevel(), 0);
  AddGuest(Main(), 1, "Анна");
  EXPECT_EQ(Count(Main()), 1);
}

TEST_F(EngineConnectionTest, ARaisedTimeOutServesOneStart) {
  auto timeOut = [] { return amTableManager()->Params().TransTimeOut; };
  Main()->NextTransactionTimeout = 60;
  Main()->BeginTransaction({"GUESTS"});
  EXPECT_EQ(timeOut(), 60 * TransKvant());
  Main()->Commit();
  Main()->BeginTransaction({"GUESTS"});
  EXPECT_EQ(timeOut(), 15 * TransKvant());
  Main()->Commit();
}

// A transaction over one table commits before it touches the transaction
// log: a log damaged meanwhile is logged, and the stored record is reported
// as stored.
TEST(EngineConnectionFaults, AOneTableCommitStandsWhenOnlyTheLogFails) {
  EngineConnection db(dbuitest::DescribeGuests);
  std::string log = db.Folder() + "/TRANS/KESTAR.TRT";
  TComEventHandler damage = ProcToEventHandler(&log, [](void* path, TComEvent& event) {
    PassEvent(event);
    fs::resize_file(*static_cast<std::string*>(path), 0);
  });
  InstallAppEventHandler(kEvExecDataChange, damage);
  Owned<TMeridDB_Table> guests(db.Connection()->OpenDataSet("GUESTS", true));
  guests->Append();
  guests->FieldByName("ID")->SetAsInteger(1);
  guests->FieldByName("NAME")->SetAsString("Анна");
  const std::string message = ErrorText<Exception>([&] { guests->Post(); });
  RemoveAppEventHandler(kEvExecDataChange, damage);
  EXPECT_EQ(message, "<no error>");
  guests->Requery();
  EXPECT_EQ(guests->RecordCount(), 1);
}

// The engine's own error of a failed outermost commit reaches the caller,
// the level is closed and nothing of the transaction stays.
TEST(EngineConnectionFaults, AFailedCommitGivesTheEnginesError) {
  EngineConnection db(dbuitest::DescribeGuests);
  Owned<TMeridDB_Table> guests(db.Connection()->OpenDataSet("GUESTS", true));
  // A transaction over two tables commits through the transaction log;
  // once the record is written the log is damaged: the commit is refused.
  db.Connection()->BeginTransaction({"GUESTS", "PHOTOS"});
  guests->Append();
  guests->FieldByName("ID")->SetAsInteger(1);
  guests->FieldByName("NAME")->SetAsString("Анна");
  guests->Post();
  fs::resize_file(db.Folder() + "/TRANS/KESTAR.TRT", 0);
  const std::string message = ErrorText<Exception>([&] { db.Connection()->Commit(); });
  EXPECT_NE(message, "<no error>");
  EXPECT_EQ(message.find("несуществующей транзакции"), std::string::npos) << message;
  EXPECT_EQ(db.Connection()->TransactionLevel(), 0);
  EXPECT_TRUE(db.Connection()->TransactionIds().empty());
  guests->Requery();
  EXPECT_EQ(guests->RecordCount(), 0) << "nothing of the failed commit stays";
}

}  // namespace
