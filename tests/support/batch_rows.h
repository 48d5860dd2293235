// Rows written into a table by the data layer's batch addition: past the
// datasets, and so past the triggers of the data-change chain, for the
// fixtures of tables that triggers guard. Values go by the field's kind:
// integers, floating numbers, or text (stored in code page 866).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/bus/bus.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"
#include "dblayer/tables/database_base.h"
#include "descriptions/schema/schema_def.h"
#include "platform/os/codepage.h"
#include "platform/rtl/variant.h"

using TBatchRow = std::vector<std::pair<const char*, Variant>>;

namespace batchrows {

// FieldCType's kinds.
constexpr int kIntegerLike = 2;
constexpr int kFloating = 3;

struct Filler {
  const std::vector<TBatchRow>* rows;
  size_t next = 0;
  void OnRecord(TComEvent& event) {
    auto* data = static_cast<tEvent_BatchRecord*>(event.Data);
    tIARecord* record = data->Record;
    for (const auto& [field, value] : (*rows)[next]) {
      const int16_t n = record->FieldFromNameE(field);
      if (record->FieldCType(n) == kIntegerLike)
        record->SetAsIntegerByNumber(n, value.ToInt64());
      else if (record->FieldCType(n) == kFloating)
        record->SetAsDoubleByNumber(n, value.ToDouble());
      else
        record->SetAsStringByNumber(n, os::AnsiToOem(VarToStr(value)));
    }
    ++next;
    data->Status = BatchAdd_Add;
  }
};

}  // namespace batchrows

inline void InsertRows(tASubd* Database, const std::string& Table,
                       const std::vector<TBatchRow>& Rows) {
  tBatchAddPtr batch = CreateBatchAdd(Database, Database->Schema()->FindSubSchemaAddr(Table));
  batchrows::Filler filler{&Rows};
  InstallEventHandler(batch.get(), kEvBatchRecordFilled,
                      TComEventHandler::Bind<&batchrows::Filler::OnRecord>(&filler));
  batch->AppendRecords(static_cast<int32_t>(Rows.size()), nullptr);
}
