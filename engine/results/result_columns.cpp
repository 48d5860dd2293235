/*
 * Looks up the names of a result's columns and tables, in the source elements for value columns
 * and tables and in the table's own definition for its fields. Whatever has no name or does not
 * exist gives an empty string, not an error.
 */
#include "engine/results/result_columns.h"

#include "engine/results/reader.h"
#include "engine/results/req_result.h"

std::string ColumnName(tReqResult& result, tColNum col) {
  const int16_t table = ColTable(col);
  const int16_t field = ColField(col);
  if (field <= 0) return std::string();
  if (table == -1) {
    const auto& elements = result.SrcElements();
    return field <= static_cast<int16_t>(elements.size())
               ? elements[static_cast<size_t>(field - 1)].Name
               : std::string();
  }
  if (table < 0 || table >= result.TableCount()) return std::string();
  const tTab& t = **result.Tables()[static_cast<size_t>(table)];
  return field <= static_cast<int16_t>(t.Head().Elements.size()) ? t.Detail(field).Name
                                                                 : std::string();
}

std::string TableElementName(const tReqResult& result, int32_t table) {
  int32_t seen = 0;
  for (const tSrcElement& e : result.SrcElements()) {
    if (e.Table == nullptr) continue;
    // Value elements are skipped in the count: with one value column before two tables, table 1 is
    // the third element.
    if (seen++ == table) return e.Name;
  }
  return std::string();
}
