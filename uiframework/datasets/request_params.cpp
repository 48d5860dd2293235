#include "uiframework/datasets/request_params.h"

#include "core/exceptions/exceptions.h"
#include "dblayer/requests/req_props.h"
#include "uiframework/datasets/mdb_datasets.h"

namespace {

tIARecord* ParamRecOf(TObject* Request) { return GetReqProperty(Request).ParamRec; }

}  // namespace

bool TryGetReqParamRec(TObject* Request, TDataSet*& DataSet) {
  DataSet = nullptr;
  tIARecord* record = ParamRecOf(Request);
  if (record == nullptr) return false;
  auto ds = MakeOwned<TMeridDB_Record>();
  ds->SetDBRecord(record);
  ds->Open();
  DataSet = ds.release();
  return true;
}

TDataSet* GetReqParamRec(TObject* Request) {
  TDataSet* ds = nullptr;
  if (!TryGetReqParamRec(Request, ds)) throw ESException(_SNoReqParamRec);
  return ds;
}

namespace {

tIARecord* ParamRecOrRaise(TObject* Request) {
  tIARecord* record = ParamRecOf(Request);
  if (record == nullptr) throw ESException(_SNoReqParamRec);
  return record;
}

}  // namespace

void SetReqParam(TObject* Request, const std::string& ParamName, int32_t Value) {
  ParamRecOrRaise(Request)->SetAsInteger(ParamName, Value);
}

void SetReqParam(TObject* Request, const std::string& ParamName, const std::string& Value) {
  ParamRecOrRaise(Request)->SetAsString(ParamName, Value);
}
