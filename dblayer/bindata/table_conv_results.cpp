// The direct path of a table conversion (table_convertor.h): the whole
// result of an engine source is appended to an engine destination by one
// result-set transfer, each row converted on its way. The source's rows
// are read in large blocks and never fetched one by one.
#include <algorithm>

#include "dblayer/bindata/table_convertor.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"
#include "dblayer/tables/ks_table.h"
#include "dblayer/tables/tab_select.h"

TKsTable* tTableConvertor::DirectSource() const {
  if (source_ == nullptr || (source_->WhatData() != 0 && source_->WhatData() != 4)) return nullptr;
  return dynamic_cast<TKsTable*>(source_);
}

int32_t tTableConvertor::TransferResults(tTabSelect* target, int32_t& failures) {
  TKsTable* source = DirectSource();
  struct Run {
    tTableConvertor* self;
    int32_t failures;
  } run{this, 0};
  // Each item is the source's raw record: it becomes the source record, the
  // destination record is converted from it and handed back as the row.
  const TResultsFunc each = [](RPARM& parm, void* data) -> int16_t {
    auto* r = static_cast<Run*>(data);
    tTableConvertor* self = r->self;
    tIARecord* src = self->source_->Record();
    std::copy_n(parm.Item, std::min<int32_t>(parm.ItemLength, src->RecordLen()), src->GetDataPtr());
    self->dest_->ClearDomain();
    self->Made(parm.ItemNo);
    if (!self->ConvertRecord(parm.ItemNo, false)) ++r->failures;
    tIARecord* dst = self->GetDestRec();
    std::copy_n(dst->GetDataPtr(), std::min<int32_t>(dst->RecordLen(), parm.RecordLength),
                parm.Record);
    return 1;
  };
  // The own result is what the table shows, in its order (a sort
  // included), laid out as the table's record.
  source->AccessClose();
  const int32_t result = ResultsToTablePrimEx(source->GetPBCB(), target, each, &run, nullptr, -1,
                                              true, kBatchDefaultFields);
  failures = run.failures;
  return result;
}
