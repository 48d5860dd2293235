#include "dblayer/requests/access_category_select.h"

#include "dblayer/records/access_category.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/smab.h"
#include "descriptions/db_const.h"
#include "platform/rtl/coding.h"

trMAB* SelectByAccessCategory(tMAB* set) {
  TObject* obj = set;
  if (set != nullptr) ExistFieldsE(mdbapi::DescrOf(obj), {kAccessCategoryField});
  // Little-endian, so the first bytes hold the value for a field of any
  // integer width.
  char value[8];
  EncodeFixed64(value, static_cast<uint64_t>(static_cast<int64_t>(AccessCategory)));
  return mdbapi::Select(set, opAnd, slLessEqual,
                        static_cast<int16_t>(mdbapi::FieldNum(obj, kAccessCategoryField)), value, nullptr);
}
