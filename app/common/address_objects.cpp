/*
 * Narrows a dataset with an added condition, rereads or opens it, and yields a key only if a
 * single record is left.
 */
#include "app/common/address_objects.h"

#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_text.h"

bool SelectActualAddrObjByAOID(TDataSet* DataSet, std::string& AOID) {
  AddReqStr(DataSet, GetSelectStr("КодАктОбкт", slEqual, 1));
  if (DataSet->Active()) {
    GetIDataSet(DataSet)->Requery();
  } else {
    DataSet->Open();
  }
  AOID.clear();
  DataSet->First();
  if (!DataSet->Eof()) {
    const std::string first = DataSet->FieldByName("AOID")->AsString();
    // Stepping once more tells one record from several: with two, Eof is still false here and AOID
    // stays empty.
    DataSet->Next();
    if (DataSet->Eof()) AOID = first;
  }
  return !AOID.empty();
}
