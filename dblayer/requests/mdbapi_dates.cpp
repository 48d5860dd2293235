/*
 * Selects table records by a date and a time kept in two separate fields. SelKeysTableBetweenDates
 * composes the interval from key selections on copies of the table, while SelInDateTimeDiap passes
 * its bounds to SelectByDateTime.
 */
#include "dblayer/requests/mdbapi_dates.h"

#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/sel_dt_tm.h"
#include "dblayer/tables/tab_select.h"
#include "platform/rtl/object.h"
#include "platform/rtl/text_compare.h"

namespace mdbapi {

// Gives names only, without checking that the object has such fields; ExistsDataChngMrgFields
// looks the date up itself.
void GetDataChngFields(TObject* obj, std::string& dateName, std::string& timeName) {
  if (AnsiSameText(GetName(obj), "SEANS")) {
    dateName = "ДатаВхода";
    timeName = "ВремяВхода";
  } else {
    dateName = "ДатаИзмен.";
    timeName = "ВремяИзмен";
  }
}

bool ExistsDataChngMrgFields(TObject* obj) {
  std::string dateName, timeName;
  GetDataChngFields(obj, dateName, timeName);
  return FieldNum(obj, dateName) > 0 || FieldNum(obj, "ДатаПриема") > 0;
}

void SelKeysTableBetweenDates(TTabSelect1* table, uint16_t date1, uint16_t date2, int32_t time1,
                              int32_t time2, const std::string& dateField,
                              const std::string& timeField) {
  // Without the date field the table's selection stays as it was.
  if (table == nullptr || table->GetFieldFN(dateField) < 1) return;
  if (timeField.empty() || table->GetFieldFN(timeField) < 1) {
    // Without a time field whole days are taken, and the times matter only when they are reversed
    // on a single day.
    if (date1 == date2 && time2 < time1) {
      MakeEmpty(table);
    } else {
      table->KeyRange(opAnd, ftInside, dateField, &date1, &date2);
    }
    return;
  }
  // The days strictly between, the last day up to time2 and the first day
  // from time1; on one day both ends hold at once.
  Owned<TTabSelect1> last(table->CopyTable());
  Owned<TTabSelect1> first(table->CopyTable());
  if (last == nullptr || first == nullptr) return;
  first->KeyRange(opAnd, ftBetween, dateField, &date1, &date2);
  last->KeyRecovery();
  last->KeySelect(opAnd, ftEqual, dateField, &date2);
  last->KeySelect(opAnd, ftLessEqual, timeField, &time2);
  // Takes the middle days out of `first` before it is reset below. From day 3, 10:00 to day 5,
  // 09:00, `last` now holds day 4 and day 5 up to 09:00; `first` then adds day 3 from 10:00.
  last->LogicOper(opOr, first.get());
  first->KeyRecovery();
  first->KeySelect(opAnd, ftEqual, dateField, &date1);
  first->KeySelect(opAnd, ftGreatEqual, timeField, &time1);
  first->LogicOper(date1 < date2 ? opOr : opAnd, last.get());
  // Only here is the caller's table changed, and its earlier selection still applies.
  table->LogicOper(opAnd, first.get());
}

bool SelInDateTimeDiap(tTabSelect* table, uint16_t date1, uint16_t date2, int32_t time1,
                       int32_t time2, bool withSubordinates) {
  // SelectByDateTime wants each date next to its time, unlike this function's own parameter order.
  return SelectByDateTime(table, slInRange, tisfOf(tisfChange) | tisfOf(tisfEntry), date1, time1,
                          date2, time2, withSubordinates);
}

}  // namespace mdbapi
