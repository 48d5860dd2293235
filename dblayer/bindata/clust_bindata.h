// Clustered binary data: the value of a record of an owner table lies, cut
// into clusters, in the records of a cluster table.
//
// The owner table has a main-key field (flag 0x8000) whose schema field is
// the resource identifier. The cluster table has a field on that same
// schema field, "N кластера" (int32, 1, 2, ...), "РазмДанных" (word, bytes
// used) and a binary field on another schema field whose first (length - 1)
// bytes hold the cluster's data (the capacity). All clusters but the last
// are full; the last holds 1 .. capacity bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/exceptions/exceptions.h"
#include "lib/objects/stream.h"

class TObject;
class TSchemaDef;
class tASubd;
class tIARecord;
class tTable;

inline constexpr char kClusterNumberField[] = "N кластера";
inline constexpr char kClusterUsedField[] = "РазмДанных";

// Damaged clustered data.
class EClustBinCorrupted : public ESException {
  KALO_EXCEPTION(EClustBinCorrupted, ESException)
 public:
  using ESException::ESException;
};

// Builds the (owner, cluster table) pairs of `database` from its schema once:
// for every table with a main-key field, the first other table in schema
// order that qualifies as its cluster table. The list goes when the
// database object is freed.
void MakeClustBinDataSubsInfo(TObject* database, TSchemaDef* schema);

// The names of a pair that a table belongs to.
struct tClustBinDataNames {
  std::string Owner;
  std::string BinaryField;  // "" when the cluster table is gone
  std::string IdField;      // the owner's key schema field
  std::string ClusterTable;
};
// 1 when `table` is an owner, 2 when it is a cluster table, 0 otherwise
// (names then untouched). Builds the database's list first. A nil database
// is the main one (with its schema).
int GetClustBinDataSubInfo(TObject* database, TSchemaDef* schema, const std::string& table,
                           tClustBinDataNames& names);

// The records of a cluster table as a selection walks them, numbered from
// 1; the table layer answers it for its selections.
class tClusterSelection {
 public:
  virtual ~tClusterSelection() = default;
  // The database object, its schema and the name of the selection's table.
  virtual TObject* Database() = 0;
  virtual TSchemaDef* Schema() = 0;
  virtual std::string TableName() = 0;
  virtual int32_t RecordCount() = 0;
  virtual int32_t CurrentRecord() = 0;
  // Makes record n current.
  virtual void GoRecord(int32_t n) = 0;
  // The current record's fields.
  virtual tIARecord* Record() = 0;
};

// The records of a table object of a cluster table, in its order.
std::unique_ptr<tClusterSelection> ClusterSelectionOf(tTable* table);
// The records of the cluster table `name` of `database` whose field
// `idField` holds `id`, ordered by "N кластера"; nullptr when the table
// yields no table object or lacks the fields.
std::unique_ptr<tClusterSelection> KeyClusterSelection(tASubd* database, const std::string& name,
                                                       const std::string& idField,
                                                       const std::string& id);

// 1 or 2 as for GetClustBinDataSubInfo, by the table object's own name and
// database.
int GetClustBinDataTabInfo(tTable* table, tClustBinDataNames& names);

// A read-only stream over the clusters of one resource identifier.
class tClustBinDataStream;
// The stream over the clusters of `id` of the owner table object `owner`;
// nullptr when its table belongs to no pair.
tClustBinDataStream* GetClustBinDataStream(tTable* owner, const std::string& id);

class tClustBinDataStream : public objlib::tStream {
  KALO_CLASS(tClustBinDataStream, objlib::tStream)
 public:
  // Over the run of records of `selection` that carry `id` (the identifier
  // field's bytes): from the current record on, the first with cluster
  // number 1; failing that, the first with the identifier from record 1.
  // The selection's current record is put back; it stays the caller's and
  // must outlive the stream. Raises EError (logged) for a table that is no
  // cluster table or lacks the fields; EClustBinCorrupted when the last
  // cluster is damaged, so a value is never handed out cut short.
  tClustBinDataStream(tClusterSelection* selection, const std::string& id);
  // The same over a table object of the cluster table.
  tClustBinDataStream(tTable* selection, const std::string& id);
  // Over the clusters of `id` of the owner table `owner` of `database`,
  // selected and ordered here. EError (logged) without a database; the
  // stream error -2 when the owner has no cluster table or it lacks the
  // fields.
  tClustBinDataStream(tASubd* database, const std::string& id, const std::string& owner);

  // Cluster k (1-based) made current after its checks (EClustBinCorrupted).
  void GetCluster(int32_t k);
  // Stream errors: -7 before construction ended, -3 past the end, -1
  // without the binary field's data.
  void Read(void* buffer, uint16_t count) override;
  void Write(const void* buffer, uint16_t count) override;
  void Truncate() override;
  // Back to the start; a stream that selected its clusters itself selects
  // them again and takes the size anew.
  void Reset() override;

  int32_t Capacity() const { return capacity_; }
  int32_t Clusters() const { return clusters_; }
  // The selection's record number of cluster 1 (0 without clusters).
  int32_t FirstRecord() const { return first_; }

 private:
  void Build();
  // The field numbers and capacity from the selection's record; false when
  // a field is missing.
  bool TakeFields(const tClustBinDataNames& names);
  // Finds the run of clusters and the size.
  void FindClusters();
  std::string Where() const;

  int status_ = 0;
  std::unique_ptr<tClusterSelection> ownSelection_;
  tClusterSelection* selection_;
  tASubd* database_ = nullptr;  // set when the stream selects its clusters
  std::string tableName_;
  std::string idFieldName_;
  std::string idText_;
  int16_t idField_ = 0;
  int16_t binaryField_ = 0;
  int16_t usedField_ = 0;
  int16_t numberField_ = 0;
  std::string id_;
  int32_t capacity_ = 0;
  int32_t current_ = 0;  // the cluster last checked
  int32_t clusters_ = 0;
  int32_t first_ = 0;  // record number of cluster 1
};
