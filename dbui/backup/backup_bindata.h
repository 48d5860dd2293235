// The binary data of one table in a backup: for each record of the tables
// snapshot that had data, in the snapshot's order, a 64-bit size and the
// bytes, read live from the store (size 0 for data gone since the
// snapshot). A restore gives the n-th value to the n-th record with data.
#pragma once

class TAKsTable;
class TStream;
class TSubd;
class TSubSchema;
class tBackupStage;

// The table of the snapshot when it has binary data, else nil.
TSubSchema* BinDataTableOf(TAKsTable* Snapshot);
void WriteBinDataMember(TSubd* Database, TAKsTable* Snapshot, TStream* Member, tBackupStage& Stage);
// False (nothing read) when the table has no binary data.
bool ReadBinDataMember(TSubd* Database, TSubSchema* Table, TStream* Member, tBackupStage& Stage);
