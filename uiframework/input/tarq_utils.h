// The dataset that an object stands for: itself, the dataset of a data
// source, or what an application handler of "CM5YK5R4N" answers (a grid's
// data source, for instance).
#pragma once

#include <string_view>

#include "platform/classes/dataset.h"

inline constexpr std::string_view kEvExtractDataSet = "CM5YK5R4N";
struct TEvent_ExtractDataSet {
  TObject* Object = nullptr;
  TDataSet* DataSet = nullptr;
};

inline constexpr char _SCantExtractDataSet[] = "Не удалось извлечь набор записей (DataSet).";

bool TryExtractDataSet(TObject* Obj, TDataSet*& DataSet);
// ECantExtract _SCantExtractDataSet naming the object when there is none.
TDataSet* ExtractDataSet(TObject* Obj);
