// Posts or cancels the dataset of a modal dialog as the dialog closes:
// OK posts a pending change, Cancel drops it. Dies with the form.
#pragma once

#include "core/bus/sbase_class.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"

class tfhFormModalPostOnCloseHelper : public TSBaseClass {
  KALO_CLASS(tfhFormModalPostOnCloseHelper, TSBaseClass)
 public:
  // Contract: Form and DataSource are assigned. A data source freed before
  // the form leaves the helper with nothing to do.
  tfhFormModalPostOnCloseHelper(TCustomForm* Form, TDataSource* DataSource);

  TDataSource* DataSource() const { return dataSource_; }

 private:
  void hnd_Close(TComEvent& event);
  void hnd_DataSourceFree(TComEvent& event);

  TDataSource* dataSource_;
};
