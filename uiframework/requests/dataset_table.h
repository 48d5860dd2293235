// The table description of a dataset, for requests that run on it.
#pragma once

class TCustomConnection;
class TObject;
class TSubSchema;

// The table the dataset answers itself (kEvExtractSubSchema), else the one
// of its table name in its connection's schema (IDataSetWithConnection);
// nil when neither gives one.
TSubSchema* DataSetTableDescr(TObject* DataSet);

// The connection the dataset names (IDataSetWithConnection), else
// Otherwise.
TCustomConnection* DataSetConnection(TObject* DataSet, TCustomConnection* Otherwise);
