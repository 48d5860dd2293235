#include "dbui/auth/table_scan.h"

#include "dblayer/records/int_record.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/table.h"
#include "platform/os/codepage.h"
#include "platform/rtl/number_text.h"

namespace {
// FieldCType's kinds.
constexpr int kIntegerLike = 2;
constexpr int kFloating = 3;
}  // namespace

TTableScan::TTableScan(tASubd* Database, const std::string& Table)
    : table_(Database->GetSubNotVirtTable(Table)) {
  if (table_ != nullptr) record_ = table_->Record();
}

TTableScan::~TTableScan() = default;

int16_t TTableScan::Field(const std::string& Name) const {
  return record_ != nullptr ? record_->FieldFromNameE(Name) : 0;
}

bool TTableScan::Next() {
  if (table_ == nullptr || position_ >= table_->tItemNum()) return false;
  table_->ItemGet(++position_);
  return true;
}

bool TTableScan::HasValue(int16_t Field) const { return record_->DataExist(Field); }

int32_t TTableScan::Int(int16_t Field) const { return static_cast<int32_t>(Number(Field)); }

double TTableScan::Number(int16_t Field) const {
  if (!HasValue(Field)) return 0;
  switch (record_->FieldCType(Field)) {
    case kIntegerLike:
      return static_cast<double>(record_->GetAsIntegerByNumber(Field));
    case kFloating:
      return record_->GetAsDoubleByNumber(Field);
    default:
      return 0;
  }
}

std::string TTableScan::Text(int16_t Field) const {
  if (!HasValue(Field)) return std::string();
  return TrimmedText(os::OemToAnsi(record_->GetAsStringByNumber(Field)));
}

std::string TTableScan::Bytes(int16_t Field) const {
  if (!HasValue(Field)) return std::string();
  return std::string(record_->GetFieldAddr(Field), record_->FieldLen(Field));
}
