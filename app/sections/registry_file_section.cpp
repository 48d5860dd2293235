#include "app/sections/registry_file_section.h"

#include "app/records/record_locks.h"
#include "app/sections/section_datasets.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"

TFHPrepareRegistryFileSectionDataSet::TFHPrepareRegistryFileSectionDataSet(
    tCommonViewEditForm* Form, TSection* Section)
    : TCommonViewEditFormHandler(Form) {
  new TFHPrepareSectionDataSet(
      Section,
      TSectionDataSetCallback::Bind<&TFHPrepareRegistryFileSectionDataSet::MarkDataSet>(this));
}

void TFHPrepareRegistryFileSectionDataSet::MarkDataSet(TDataSet* DataSet) {
  TField* key = GetDataSet()->FieldByName("КодРегистр");
  const int32_t registration = key->IsNull() ? 0 : key->AsInteger();
  if (IsRegistrationExportLocked(GetConnection(), registration)) {
    DataSet->AddAttr(kFileSectionExportLockedAttr, Variant(true));
  }
  if (IsRegistrationUserLocked(GetConnection(), registration)) {
    DataSet->set_Attr(kFileSectionUserLockedAttr, Variant(registration));
  }
}
