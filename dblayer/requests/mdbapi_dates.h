// The procedural database API over the technical moments of records: the
// fields of a table's last change and the narrowing of a table's selection
// to a range of dates and times.
#pragma once

#include <cstdint>
#include <string>

class TObject;
class TTabSelect1;
class tTabSelect;

namespace mdbapi {

// The date and time fields of a record's last change: "ДатаВхода" and
// "ВремяВхода" for the table "SEANS", "ДатаИзмен." and "ВремяИзмен" for
// every other.
void GetDataChngFields(TObject* obj, std::string& dateName, std::string& timeName);
// obj has its last-change date field or "ДатаПриема".
bool ExistsDataChngMrgFields(TObject* obj);

// Narrows the selection of `table` to the records from (date1, time1) to
// (date2, time2), both included. Without `dateField` nothing changes;
// without `timeField` (empty or missing) the dates alone count, and equal
// dates with time2 < time1 leave the selection empty.
void SelKeysTableBetweenDates(TTabSelect1* table, uint16_t date1, uint16_t date2, int32_t time1,
                              int32_t time2, const std::string& dateField,
                              const std::string& timeField);

// SelectByDateTime (sel_dt_tm.h) with slInRange from (date1, time1) to
// (date2, time2) over the moments of change and entry.
bool SelInDateTimeDiap(tTabSelect* table, uint16_t date1, uint16_t date2, int32_t time1,
                       int32_t time2, bool withSubordinates);

}  // namespace mdbapi
