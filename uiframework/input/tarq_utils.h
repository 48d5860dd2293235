// The dataset and the data source that an object stands for, and the
// components of an owner picked by a list of names.
//
// Extraction runs through the application events "CM5YK5R4N" (dataset) and
// "JJEBYC3WP" (data source): other libraries put their own rules first by
// installing application handlers (the visual framework answers for
// data-aware controls, the shell for grids); the defaults here know
// datasets, data sources, fields, data links and field definitions. Each
// thread keeps the entries of both chains for direct sends, refreshed when
// its application list reports that their handlers changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/dataset.h"

inline constexpr std::string_view kEvExtractDataSet = "CM5YK5R4N";
struct TEvent_ExtractDataSet {
  TObject* Object = nullptr;
  TDataSet* DataSet = nullptr;  // the answer
};
inline constexpr std::string_view kEvExtractDataSource = "JJEBYC3WP";
struct TEvent_ExtractDataSource {
  TObject* Object = nullptr;
  TDataSource* DataSource = nullptr;  // the answer
};

inline constexpr char _SCantExtractDataSet[] = "Не удалось извлечь набор записей (DataSet).";
inline constexpr char _SCantExtractDataSource[] =
    "Не удалось извлечь источник данных (DataSource).";

// Whether a dataset came back for Obj; nil gives false without asking.
// The defaults: a dataset gives itself; a data source, a field or a data
// link its dataset; a field definition that belongs to a dataset's
// definitions that dataset.
bool TryExtractDataSet(TObject* Obj, TDataSet*& DataSet);
// ECantExtract _SCantExtractDataSet naming the object when there is none.
TDataSet* ExtractDataSet(TObject* Obj);
// The same for the data source. The defaults: a data source gives itself,
// a data link its data source.
bool TryExtractDataSource(TObject* Obj, TDataSource*& DataSource);
// ECantExtract _SCantExtractDataSource naming the object when there is none.
TDataSource* ExtractDataSource(TObject* Obj);

using TComponentArray = std::vector<TComponent*>;

// The components owned by Owner (in owner order) whose key is listed in
// Names, written as the keys each enclosed in carriage returns
// ("\rSave\rCancel\r"). With an empty Prefix the key is the name; otherwise
// only names that begin with Prefix (any case) take part, and the key is
// the rest of the name (compared exactly).
TComponentArray SelectComponents(TComponent* Owner, const std::string& Names,
                                 const std::string& Prefix);
