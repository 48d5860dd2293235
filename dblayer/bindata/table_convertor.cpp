/*
 * Converts a source table into a destination table, either by copying files whole or record by
 * record. ConvertTable picks the route: FisicalCopy for identical tables, one result-set transfer,
 * a batch load, a batch append, or AddDomain in a loop for other destinations. The record routes
 * go through ConvertRecord, which runs the field converters and then the binary data, between
 * InitConvTabSupport and FinalizeConvTabSupport. The converter owns both tables and some routes
 * free them on the way, so later steps use what was taken beforehand.
 */
#include "dblayer/bindata/table_convertor.h"

#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_fields.h"
#include "dblayer/bindata/bindata_files.h"
#include "dblayer/bindata/bindata_refs.h"
#include "dblayer/bindata/bindata_storage.h"
#include "dblayer/bindata/conv_source_view.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/table_maint.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/tab_select.h"
#include "dblayer/tables/table.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/stream.h"

namespace {

bool EngineTable(tTable* t) { return t->WhatData() == 0 || t->WhatData() == 4; }

// A description that cannot be had becomes nullptr: AreIdentic then answers false, and
// ConvertTable skips the batch load and the moving of rejected records.
TSubSchema* Descr(tTable* t) {
  try {
    return mdbapi::DescrOf(t);
  } catch (const Exception&) {
    return nullptr;
  }
}

struct AppendRun {
  tTableConvertor* self;
  int32_t next;
  int32_t last;
  int32_t failures;
  size_t imageLength;  // of the destination record, taken once
};

}  // namespace

tTableConvertor::tTableConvertor(tTable* source, tTable* dest, const std::string& folder,
                                 TConvErrorProc errorProc, bool allowCopy, void* userData)
    : errorProc_(errorProc), source_(source), dest_(dest), userData_(userData) {
  if (source == nullptr || dest == nullptr)
    throw ELog(EError("Ошибка инициализации конвертора таблиц: некорректная таблица(ы)"), 1);
  // Converted records keep their keys: clearing the record assigns none.
  dest_->AutomaticKey = false;
  // The report looks up the destination record when it is called, because load mode later replaces
  // it. converters_ is still empty here, so a report during construction gets dest_->Record().
  binData_ = std::make_unique<tConvBinData>(source_, dest_, [this](int32_t code, int32_t recNo) {
    InformAboutError(code, recNo, GetDestRec(), 0);
  });
  converters_.push_back(CreateRecConv(source_->Record(), dest_->Record(), errorProc));
  converters_.front()->SharedRecords = true;
  mayConvert_ = converters_.front()->MayConvert();
  folder_ = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  identic_ = allowCopy && AreIdentic();
}

tTableConvertor::~tTableConvertor() {
  // Close comes first because it restores the order of a source that Open sorted, and Clear frees
  // that source.
  FinalizeConvTabSupport();
  Clear();
}

TRecordConvertor* tTableConvertor::CreateRecConv(tIARecord* source, tIARecord* dest,
                                                 TConvErrorProc errorProc) {
  return new TRecordConvertor(source, dest, errorProc, userData_);
}

tIARecord* tTableConvertor::GetDestRec() const {
  if (!converters_.empty()) return converters_.front()->DestRecord();
  if (loadRecord_) return loadRecord_.get();
  return dest_ != nullptr ? dest_->Record() : nullptr;
}

// The view and the converters go before the tables whose rows and records they use. The pointers
// end null and the list empty, so a second call, as in the destructor after FisicalCopy, does
// nothing.
void tTableConvertor::Clear() {
  view_.reset();
  for (TRecordConvertor* c : converters_) {
    c->ReleaseRecords();
    FreeObject(c);
  }
  converters_.clear();
  if (source_ != nullptr) FreeObject(source_);
  if (dest_ != nullptr) FreeObject(dest_);
  source_ = dest_ = nullptr;
}

// Raw files can stand in for conversion only if the destination is empty, each converter finds its
// records fully identical, both tables are of the same engine kind, and the keys match, since
// copied bytes stay enciphered as they were.
bool tTableConvertor::AreIdentic() {
  if (dest_->tItemNum() != 0) return false;
  for (TRecordConvertor* c : converters_)
    if (!c->FullIdentic()) return false;
  if (source_->WhatData() != dest_->WhatData() || !EngineTable(source_)) return false;
  TSubSchema* s = Descr(source_);
  TSubSchema* d = Descr(dest_);
  return s != nullptr && d != nullptr && s->GetSubSchCryptoKey() == d->GetSubSchCryptoKey();
}

bool tTableConvertor::FisicalCopy() {
  if (source_->tItemNum() == 0) return false;
  // Descriptions, databases and the binary-data flag are read before Clear, which frees both
  // tables and sets their pointers null. The handlers are closed before the files beneath them are
  // replaced.
  TSubSchema* s = Descr(source_);
  TSubSchema* d = Descr(dest_);
  tASubd* sdb = mdbapi::GetOwnDataBase(source_);
  tASubd* ddb = mdbapi::GetOwnDataBase(dest_);
  if (s == nullptr || d == nullptr) return false;
  const bool binData = binData_->SourceDef() != nullptr && binData_->DestDef() != nullptr;
  Clear();
  if (sdb != nullptr) CloseSubSchemaHandler(sdb, s);
  if (ddb != nullptr) CloseSubSchemaHandler(ddb, d);
  const std::string from = SubSchFullName(true, s);
  const std::string to = SubSchFullName(true, d);
  // Each file replaces its namesake whole; the destination's head stays.
  for (const char* ext : {".KAS", ".KDT", ".KDN", ".KDR"}) {
    if (!ExistsAnyCase(from + ext)) continue;
    if (!CopyFile(from + ext, to + ext, false)) return false;
  }
  if (binData) {
    try {
      Owned<tBinDataStorage> store(new tBinDataStorage());
      store->Reset(from + ".KVL", false, SubSchemaHasBinDataVolumes(s));
      store->Copy(to + ".KVL", false);
      store->Close();
    } catch (const Exception&) {
      return false;
    }
  }
  return true;
}

void tTableConvertor::InformAboutError(int32_t code, int32_t recNo, tIARecord* record,
                                       int16_t field) {
  if (errorMethod_)
    errorMethod_(code, recNo, record, field);
  else if (errorProc_ != nullptr)
    errorProc_(code, recNo, field, record);
}

void tTableConvertor::SetErrMethod(TConvErrorMethod method) {
  errorMethod_ = method;
  for (TRecordConvertor* c : converters_) c->SetErrorMethod(method);
}

void tTableConvertor::InitConvTabSupport() { binData_->Open(source_); }

void tTableConvertor::FinalizeConvTabSupport() { binData_->Close(); }

bool tTableConvertor::ConvertBinData(int32_t recNo) {
  return binData_->Convert(recNo, source_->Record(), GetDestRec());
}

// With fetch false the caller has already cleared the destination and filled the source record, as
// TransferResults does.
bool tTableConvertor::ConvertRecord(int32_t recNo, bool fetch) {
  if (fetch) {
    if (loadRecord_) {
      std::fill(loadImage_.begin(), loadImage_.end(), '\0');
    } else if (dest_->WhatData() != 2) {
      dest_->ClearDomain();
    }
    if (view_) {
      view_->Fetch(recNo);
    } else {
      source_->tGotoNum(recNo);
      source_->ItemRead();
    }
  }
  bool ok = true;
  // The call stands before the && so that a failed converter does not keep the others from
  // running. Binary data follows, because it overwrites descriptor fields that the converters
  // copied.
  for (TRecordConvertor* c : converters_) ok = c->ConvertRecord(recNo) && ok;
  ok = ConvertBinData(recNo) && ok;
  return ok;
}

void tTableConvertor::MoveRejected(TSubSchema* d) {
  if (d == nullptr || d->Schema() == nullptr || !StoreFileExists(FindProblem())) return;
  MoveProblemTable(folder_ + "ConvProb", d);
}

int32_t tTableConvertor::ConvertTable(int32_t& written, int32_t first, int32_t last, bool fast) {
  written = 0;
  const int32_t count = source_->tItemNum();
  if (!mayConvert_ || count == 0 || count < first) return 0;
  if (MayCopy()) {
    Made(0);
    return FisicalCopy() ? count : 0;
  }
  first = std::max(first, 1);
  if (last == 0 || last > count) last = count;
  int32_t result = 0;
  int32_t rejected = 0;
  int32_t failures = 0;
  TSubSchema* destDescr = Descr(dest_);
  try {
    InitConvTabSupport();
    auto* target = dynamic_cast<tTabSelect*>(dest_);
    if (EngineTable(dest_) && target != nullptr) {
      AppendRun run{this, first, last, 0, 0};
      const TBatchAddData next = [](char* row, uint16_t length, void* data) {
        auto* r = static_cast<AppendRun*>(data);
        if (r->next > r->last) return false;
        r->self->Made(r->next);
        // A record that converts with errors is only counted; its row still goes to the batch.
        if (!r->self->ConvertRecord(r->next, true)) ++r->failures;
        ++r->next;
        std::copy_n(r->self->GetDestRec()->GetDataPtr(), std::min<size_t>(r->imageLength, length),
                    row);
        return true;
      };
      tASubd* db = mdbapi::GetOwnDataBase(dest_);
      // The transfer carries the source's whole result, so a partial range has to take one of the
      // batch routes below.
      if (fast && !LoadMode && first == 1 && last == count && DirectSource() != nullptr) {
        result = TransferResults(target, run.failures);
      } else if (LoadMode && dest_->tItemNum() == 0 && db != nullptr && destDescr != nullptr) {
        // The order matters: the converter is turned to a copy of the record with its own image
        // before dest_ is freed, and dest_ is freed before its handler is closed for the load.
        // GetDestRec keeps working through the converter.
        view_ = std::make_unique<tConvSourceView>(source_);
        loadRecord_ = GetDestRec()->CopyIRec();
        loadImage_.assign(loadRecord_->RecordLen(), '\0');
        loadRecord_->SetData(loadImage_.data());
        converters_.front()->SetDestRecord(loadRecord_.get());
        FreeObject(dest_);
        dest_ = nullptr;
        CloseSubSchemaHandler(db, destDescr);
        run.imageLength = loadImage_.size();
        result = LoadRecordsPrimEx(db, destDescr, last - first + 1, next, &run, true,
                                   kBatchDefaultFields);
      } else {
        view_ = std::make_unique<tConvSourceView>(source_);
        run.imageLength = GetDestRec()->RecordLen();
        result =
            AppendRecordsPrimEx(target, last - first + 1, next, &run, true, kBatchDefaultFields);
      }
      failures = run.failures;
      // A positive result is the number of refused records, a negative one an error; both are
      // reported.
      if (result != 0) InformAboutError(kTcRejected, 0, GetDestRec(), 0);
      if (result > 0) rejected = result;
    } else {
      for (int32_t i = first; i <= last; ++i) {
        Made(i);
        if (!ConvertRecord(i, true)) ++failures;
        if (dest_->AddDomain() < 0) {
          InformAboutError(kTcNotAdded, i, GetDestRec(), 0);
          ++rejected;
          if (dest_->WhatData() == 1) break;
        }
      }
    }
    if (rejected > 0) MoveRejected(destDescr);
  } catch (...) {
    view_.reset();
    FinalizeConvTabSupport();
    throw;
  }
  view_.reset();
  FinalizeConvTabSupport();
  // Of 10 records with 1 refused and 2 with conversion failures, written is 9 and the return value
  // 8; refusals do not lower the latter.
  written = last - first + 1 - rejected;
  return result < 0 ? result : last - first + 1 - failures;
}
