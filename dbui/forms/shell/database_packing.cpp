#include "dbui/forms/shell/database_packing.h"

#include "dblayer/startup/bd_operation.h"
#include "dblayer/startup/subd.h"
#include "dbui/datasets/mdb_connection.h"
#include "uiframework/input/idle_vcl.h"

void ExecuteDataBasePacking(TMeridDB_Connection* Connection) {
  EnableApplicationIdle(false);
  struct IdleBack {
    ~IdleBack() { EnableApplicationIdle(true); }
  } idleBack;
  BD_Operation(Connection->DBMS(), "Подождите", "Упаковка подсхем базы данных:", "Обрабатывается",
               &ReglamUpdateTable, nullptr, "", "", 0);
}
