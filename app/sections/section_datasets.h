// Reaching every dataset that a section's form works on: the browser's own
// dataset and each dataset a row command of the list makes, or the datasets
// of a nested card's data sources, also when a source gets another one.
// Handlers that must mark or restrict a section's data (the file section of
// a registration, for one) take them from here.
#pragma once

#include "core/bus/sbase_class.h"
#include "core/refs/safe_ref.h"
#include "platform/rtl/delegate.h"

class TCustomForm;
class TDataSet;
class TSection;
class TTableBrowser;

// Called once with each dataset; the dataset stays the section's.
using TSectionDataSetCallback = Delegate<void(TDataSet* DataSet)>;

class TFHPrepareSectionDataSet : public TSBaseClass {
  KALO_CLASS(TFHPrepareSectionDataSet, TSBaseClass)
 public:
  // Listens to each form Section creates, after the other handlers; freed
  // with Section. Callback's object must outlive the section.
  TFHPrepareSectionDataSet(TSection* Section, const TSectionDataSetCallback& Callback);

  // The browser of the section's last list form; nil when none or freed.
  TTableBrowser* Browser() const;

 private:
  void PrepareForm(TCustomForm* Form);
  void hnd_FormCreated(TComEvent& Event);
  void hnd_RowCommandDataSetMade(TComEvent& Event);
  void hnd_SourceSetDataSet(TComEvent& Event);

  TSectionDataSetCallback callback_;
  Owned<TSafeRef> browser_;
};
