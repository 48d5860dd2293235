#include "dbui/forms/shell/database_packing.h"

#include "dblayer/startup/bd_operation.h"
#include "dblayer/startup/subd.h"
#include "dbui/datasets/mdb_connection.h"
#include "uiframework/input/idle_vcl.h"

namespace {

// Work with the application's idle processing off meanwhile.
template <class Work>
void WithoutIdle(Work&& work) {
  EnableApplicationIdle(false);
  struct IdleBack {
    ~IdleBack() { EnableApplicationIdle(true); }
  } idleBack;
  work();
}

void EveryTable(TMeridDB_Connection* Connection, const char* ProgressTitle, TReglamProc Step) {
  WithoutIdle([&] {
    BD_Operation(Connection->DBMS(), "Подождите", ProgressTitle, "Обрабатывается", Step, nullptr,
                 "", "", 0);
  });
}

}  // namespace

void ExecuteDataBasePacking(TMeridDB_Connection* Connection) {
  EveryTable(Connection, "Упаковка подсхем базы данных:", &ReglamUpdateTable);
}

void ExecuteDataBaseCompression(TMeridDB_Connection* Connection) {
  EveryTable(Connection, "Сжатие подсхем базы данных:", &ReglamCompressTable);
}

void ExecuteDataBaseRestore(TMeridDB_Connection* Connection) {
  WithoutIdle([&] { RestoreBD(Connection->DBMS()); });
}
