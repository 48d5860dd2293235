// The stream over the clusters of one resource identifier
// (clust_bindata.h).
#include <algorithm>
#include <cstring>

#include "core/text/strings.h"
#include "dblayer/bindata/clust_bindata.h"
#include "dblayer/records/int_record.h"
#include "dblayer/tables/database_base.h"
#include "platform/rtl/format.h"

namespace {

[[noreturn]] void RaiseBuildError(const std::string& message) { throw ELog(EError(message), 1); }

}  // namespace

tClustBinDataStream::tClustBinDataStream(tClusterSelection* selection, const std::string& id)
    : selection_(selection), id_(id) {
  Build();
}

tClustBinDataStream::tClustBinDataStream(tTable* selection, const std::string& id)
    : ownSelection_(ClusterSelectionOf(selection)), selection_(ownSelection_.get()), id_(id) {
  Build();
}

tClustBinDataStream::tClustBinDataStream(tASubd* database, const std::string& id,
                                         const std::string& owner)
    : selection_(nullptr), database_(database), id_(id) {
  if (database == nullptr) RaiseBuildError("Ошибка инициализации класт. бин. данных: не найдена СУБД");
  tClustBinDataNames names;
  if (GetClustBinDataSubInfo(database, database->Schema(), owner, names) != 1 ||
      names.BinaryField.empty()) {
    RaiseException(objlib::kStInitError, 0);
  }
  ownSelection_ = KeyClusterSelection(database, names.ClusterTable, names.IdField, id);
  selection_ = ownSelection_.get();
  tableName_ = names.ClusterTable;
  idFieldName_ = names.IdField;
  if (selection_ == nullptr || !TakeFields(names)) RaiseException(objlib::kStInitError, 0);
  FindClusters();
}

void tClustBinDataStream::Build() {
  tableName_ = selection_->TableName();
  tClustBinDataNames names;
  if (GetClustBinDataSubInfo(selection_->Database(), selection_->Schema(), tableName_, names) !=
      2) {
    RaiseBuildError(Format("Ошибка построения потока бинарных данных. Таблица не является "
                           "таблицей бинарных данных. Таблица %s.",
                           tableName_.c_str()));
  }
  if (!TakeFields(names)) {
    RaiseBuildError(Format("Ошибка построения потока бинарных данных. Не удалось найти "
                           "технические поля.  Таблица %s.",
                           tableName_.c_str()));
  }
  FindClusters();
}

bool tClustBinDataStream::TakeFields(const tClustBinDataNames& names) {
  tIARecord* record = selection_->Record();
  idField_ = record->FieldFromName(names.IdField);
  binaryField_ = names.BinaryField.empty() ? -1 : record->FieldFromName(names.BinaryField);
  usedField_ = record->FieldFromName(kClusterUsedField);
  numberField_ = record->FieldFromName(kClusterNumberField);
  if (idField_ < 1 || binaryField_ < 1 || usedField_ < 1 || numberField_ < 1) return false;
  capacity_ = record->FieldLen(binaryField_) - 1;
  if (id_.size() != record->FieldLen(idField_) || capacity_ < 1) {
    RaiseException(objlib::kStInitError, 0);
  }
  return true;
}

void tClustBinDataStream::FindClusters() {
  tClusterSelection* selection = selection_;
  first_ = 0;
  clusters_ = 0;
  size_ = 0;
  status_ = 0;
  const int32_t count = selection->RecordCount();
  const int32_t home = std::max(selection->CurrentRecord(), 1);
  const auto carriesId = [&](int32_t n) {
    selection->GoRecord(n);
    return std::memcmp(selection->Record()->GetFieldAddr(idField_), id_.data(), id_.size()) == 0;
  };
  try {
    for (int32_t n = home; n <= count && first_ == 0; ++n) {
      if (carriesId(n) && selection->Record()->GetAsIntegerByNumber(numberField_) == 1) first_ = n;
    }
    for (int32_t n = 1; n <= std::min(home, count) && first_ == 0; ++n) {
      if (carriesId(n)) first_ = n;
    }
    if (first_ > 0) {
      while (first_ + clusters_ <= count && carriesId(first_ + clusters_)) ++clusters_;
      selection->GoRecord(first_);
      idText_ = TrimSp(selection->Record()->FieldToStr(idField_));
      // Checking the last cluster now sets the size from sound data only.
      current_ = 0;
      GetCluster(clusters_);
      const int64_t size = int64_t{clusters_ - 1} * capacity_ +
                           selection->Record()->GetAsIntegerByNumber(usedField_);
      if (size > INT32_MAX) RaiseException(objlib::kStSizeError, 0);
      size_ = static_cast<int32_t>(size);
    }
  } catch (...) {
    if (home <= count) selection->GoRecord(home);
    throw;
  }
  if (home <= count) selection->GoRecord(home);
  current_ = 0;
  status_ = 1;
}

void tClustBinDataStream::Reset() {
  objlib::tStream::Reset();
  if (database_ == nullptr) return;
  ownSelection_ = KeyClusterSelection(database_, tableName_, idFieldName_, id_);
  selection_ = ownSelection_.get();
  if (selection_ == nullptr) RaiseException(objlib::kStInitError, 0);
  FindClusters();
}

std::string tClustBinDataStream::Where() const {
  return Format("Таблица: %s, ID ресурса: %s", tableName_.c_str(), idText_.c_str());
}

void tClustBinDataStream::GetCluster(int32_t k) {
  if (k < 1 || k > clusters_) {
    throw EClustBinCorrupted(
        Format("Нарушение структуры бинарных данных: Неверный номер кластера. Номер %d, "
               "ожидаемые номера: от %d до %d. %s",
               k, 1, clusters_, Where().c_str()));
  }
  if (k == current_) return;
  selection_->GoRecord(first_ + k - 1);
  tIARecord* record = selection_->Record();
  const int64_t number = record->GetAsIntegerByNumber(numberField_);
  if (number != k) {
    throw EClustBinCorrupted(
        Format("Нарушение структуры бинарных данных: Номер кластера не соответствует записи. "
               "Возможно, некоторые кластеры утеряны. Номер кластера в записи %lld, ожидается "
               "%d. %s",
               static_cast<long long>(number), k, Where().c_str()));
  }
  const int64_t used = record->GetAsIntegerByNumber(usedField_);
  if (k == clusters_ && (used < 1 || used > capacity_)) {
    throw EClustBinCorrupted(
        Format("Нарушение структуры бинарных данных: Последний кластер не может быть пустым или "
               "переполненым. Кластер %d. %s",
               k, Where().c_str()));
  }
  if (k < clusters_ && used != capacity_) {
    throw EClustBinCorrupted(
        Format("Нарушение структуры бинарных данных: Непоследний кластер должен быть полным. "
               "Кластер %d. %s",
               k, Where().c_str()));
  }
  current_ = k;
}

void tClustBinDataStream::Read(void* buffer, uint16_t count) {
  if (status_ != 1) RaiseException(objlib::kStElemError, 0);
  if (int64_t{position_} + count > size_) RaiseException(objlib::kStReadError, 0);
  auto* out = static_cast<char*>(buffer);
  while (count > 0) {
    GetCluster(position_ / capacity_ + 1);
    const char* data = selection_->Record()->GetFieldAddr(binaryField_);
    if (data == nullptr) RaiseException(objlib::kStError, 0);
    const int32_t offset = position_ % capacity_;
    const auto piece = static_cast<uint16_t>(std::min<int32_t>(count, capacity_ - offset));
    std::memcpy(out, data + offset, piece);
    out += piece;
    position_ += piece;
    count = static_cast<uint16_t>(count - piece);
  }
}

void tClustBinDataStream::Write(const void*, uint16_t) { RaiseException(objlib::kStError, 0); }

void tClustBinDataStream::Truncate() { RaiseException(objlib::kStError, 0); }
