// Photo tables of a database: the table "PHOTOTAB" declares which tables
// keep photographs of the records of other tables (object table, photo
// table, key field in each). The declaration is read once when a
// connection prepares its database link and kept with the link; reports
// ask whether a table is a photo table, whose "Фото" and "BinData" fields
// then print as pictures.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"

class TCustomConnection;

// On the connection: is the table an object table (1) or a photo table (2)?
inline constexpr std::string_view kEvGetPhotoInfo = "7XCNEZ5DS";
class TPhotoInfoItem;
struct TEvent_GetPhotoInfo {
  std::string TableName;
  int Result = 0;
  TPhotoInfoItem* Item = nullptr;
};
// On a database link: its photo information answers with itself.
inline constexpr std::string_view kEvGetDBMSPhotoInfo = "HDDT6HOG";
// On the connection: set (true) to build no photo information.
inline constexpr char kNoPhotoInfoAttr[] = "3MFSGLT9Q";

// One row of "PHOTOTAB".
class TPhotoInfoItem : public TSBaseClass {
  KALO_CLASS(TPhotoInfoItem, TSBaseClass)
 public:
  std::string ObjectTable, PhotoTable, ObjectKey, PhotoKey;
};

// The rows by object table name (case-insensitive), owned; lives as long
// as its link and answers the two questions above meanwhile.
class TDBMSPhotoInfo : public TSBaseClass {
  KALO_CLASS(TDBMSPhotoInfo, TSBaseClass)
 public:
  TDBMSPhotoInfo(TSBaseClass* Link, TCustomConnection* Connection);
  ~TDBMSPhotoInfo() override;
  // The item goes into the map (owned); a second row of one object table
  // replaces the first.
  void Add(TPhotoInfoItem* Item);
  bool Empty() const { return items_.empty(); }
  // 1 with the object table's item, 2 with the item naming Table as its
  // photo table, else 0.
  int Find(const std::string& Table, TPhotoInfoItem** Item) const;

 private:
  void hnd_GetPhotoInfo(TComEvent& event);
  void hnd_GetDBMSPhotoInfo(TComEvent& event);
  TSBaseClass* link_;
  TCustomConnection* connection_;
  std::map<std::string, TPhotoInfoItem*> items_;
};

// 0, 1 or 2 as TDBMSPhotoInfo::Find, asked of the connection (0 without
// one); Item (when given) gets the row.
int GetPhotoInfoForTable(TCustomConnection* Connection, const std::string& TableName,
                         TPhotoInfoItem** Item = nullptr);

// Reads "PHOTOTAB" of the connection's schema into the link's photo
// information: a row counts when the object table has its key field and
// the photo table its own. Nothing without the table, its four fields or
// rows, or with kNoPhotoInfoAttr set on the connection.
void BuildPhotoInfo(TCustomConnection* Connection, TSBaseClass* Link);

// The answer to the database link's preparation ("KYP01N1Y6"), installed
// at the library's start and removed at its end.
void InstallPhotoInfoBuilder(bool Install);
