/*
 * Stores byte blocks in one SQLite table and serves them by identifier and stamp. The constructor
 * creates the table, UpdateData inserts or replaces a row and reads it back, and TryGetData
 * answers only when the stamps agree. Both reads go through GetCacheRecord and DataOf, and the SQL
 * type of the identifier decides the ID column as well as the way values are bound to it.
 */
#include "uiframework/datasets/bin_data_cache.h"

#include <sqlite3.h>

#include <cmath>

namespace {

// A TDateTime counts days, so 0.5 becomes 43200000. Comparing whole milliseconds keeps tiny
// differences in the floating-point stamps from causing a miss.
int64_t Milliseconds(TDateTime t) { return std::llround(t * 86400000.0); }

// The DATA column of the row as a new stream at position 0.
Owned<TMemoryStream> DataOf(const TSQLiteQuery& row) {
  // Column 1 is DATA in the select of GetCacheRecord; columns count from 0, while bound parameters
  // count from 1.
  const std::string bytes = row.BlobAt(1);
  auto stream = MakeOwned<TMemoryStream>();
  stream->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream->SetPosition(0);
  return stream;
}

}  // namespace

// The names also steer SQLite's column affinity: VARCHAR2 and TEXT hold text, FLOAT holds reals,
// and an INTEGER primary key becomes the table's rowid.
std::string SQLTypeOfIdentifier(uint8_t idType) {
  switch (BaseType(idType)) {
    case indASCII:
    case indStr:
      return "VARCHAR2";
    case indBoolean:
    case indShortInt:
    case indByte:
    case indInteger:
    case indWord:
    case indLongInt:
    case indLargeInt:
    case indBcd:
    case indFMTBcd:
      return "INTEGER";
    case indChar:
    case indDate:
    case indMemo:
    case indTime:
    case indCode:
    case indRecordId:
      return "TEXT";
    case indSingle:
    case indReal:
    case indDouble:
    case indExtended:
      return "FLOAT";
    default:
      Contract(false, "Тип идентификатора кэша не поддерживается: " + std::to_string(idType));
      return {};
  }
}

TBinDataCache::TBinDataCache(TSQLiteConnection* connection, const std::string& tableName,
                             DataType idType)
    : connection_(connection),
      tableName_(tableName),
      quotedTable_(QuoteSQLiteIdentifier(tableName)),
      idType_(idType) {
  CreateCacheTable();
}

void TBinDataCache::CreateCacheTable() {
  ExecSQLite(*connection_, "create table if not exists " + quotedTable_ + " (ID " +
                               SQLTypeOfIdentifier(idType_) +
                               " primary key, DATA BLOB, DT DATETIME)");
}

// Must follow SQLTypeOfIdentifier, so that an identifier is stored and looked up in the same form;
// VARCHAR2 and TEXT both bind as text.
void TBinDataCache::BindId(TSQLiteQuery& query, int index, const Variant& id) const {
  const std::string type = SQLTypeOfIdentifier(idType_);
  if (type == "INTEGER") {
    query.BindInt(index, id.ToInt64());
  } else if (type == "FLOAT") {
    query.BindDouble(index, id.ToDouble());
  } else {
    query.BindText(index, id.ToString());
  }
}

std::unique_ptr<TSQLiteQuery> TBinDataCache::GetCacheRecord(const Variant& id) {
  auto query = std::make_unique<TSQLiteQuery>(
      *connection_, "select ID, DATA, DT from " + quotedTable_ + " where ID = :ID");
  BindId(*query, 1, id);
  return query;
}

bool TBinDataCache::TryGetData(const Variant& id, TDateTime expected, Owned<TMemoryStream>& data) {
  std::unique_ptr<TSQLiteQuery> row = GetCacheRecord(id);
  // Next has to succeed before a column is read. A row without a stamp counts as a miss.
  if (!row->Next() || row->ColumnType(2) == SQLITE_NULL ||
      Milliseconds(row->DoubleAt(2)) != Milliseconds(expected)) {
    return false;
  }
  data = DataOf(*row);
  return true;
}

Owned<TMemoryStream> TBinDataCache::UpdateData(const Variant& id, TStream* data, TDateTime stamp) {
  auto copy = MakeOwned<TMemoryStream>();
  // A count of 0 copies the whole source from its start, wherever its position was.
  copy->CopyFrom(data, 0);
  {
    // The conflict clause needs the uniqueness that the primary key gives ID. The enclosing block
    // destroys this statement before the row is read back.
    TSQLiteQuery upsert(*connection_, "insert into " + quotedTable_ +
                                          " (ID, DATA, DT) values (?, ?, ?) on conflict(ID) do "
                                          "update set DATA = excluded.DATA, DT = excluded.DT");
    BindId(upsert, 1, id);
    upsert.BindBlob(2, std::string_view(copy->Memory(), static_cast<size_t>(copy->Size())));
    upsert.BindDouble(3, stamp);
    upsert.Exec();
  }
  std::unique_ptr<TSQLiteQuery> row = GetCacheRecord(id);
  // The row was just written, so its absence is raised as an error and not answered as a miss.
  if (!row->Next()) connection_->RaiseError("UpdateData");
  return DataOf(*row);
}
