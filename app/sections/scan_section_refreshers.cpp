/*
 * Calls Refresh on a scan section when data outside it changes. The base class holds the section
 * and closes itself before the section is freed, so the pointer stays valid for each handler. The
 * two derived classes differ in what they listen to: a master controller's event or one field's
 * notifier.
 */
#include "app/sections/scan_section_refreshers.h"

#include "app/sections/scan_section.h"
#include "core/bus/bus.h"
#include "uiframework/datasets/master_controller.h"
#include "uiframework/datasets/value_notifiers.h"

TScanSectionRefresher::TScanSectionRefresher(TFHScanSection* Section) : section_(Section) {
  InstallEventHandler(Section, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TScanSectionRefresher_MasterDetail::TScanSectionRefresher_MasterDetail(TFHScanSection* Section,
                                                                       TDataSet* DataSet)
    : TScanSectionRefresher(Section) {
  InstallEventHandler(
      GetMasterController(DataSet), kEvMasterChanged,
      TComEventHandler::Bind<&TScanSectionRefresher_MasterDetail::hnd_MasterChanged>(this));
}

void TScanSectionRefresher_MasterDetail::hnd_MasterChanged(TComEvent& Event) {
  // Passed on first, so the count is taken after the other handlers have dealt with the new
  // master.
  PassEvent(Event);
  Section()->Refresh();
}

TScanSectionRefresher_FieldChange::TScanSectionRefresher_FieldChange(TFHScanSection* Section,
                                                                     TDataSet* DataSet,
                                                                     const std::string& FieldName)
    : TScanSectionRefresher(Section) {
  // Limited to ct_ValueChange, whereas the section's own notifier takes all change types.
  new TFHDataSetFieldValueChangeNotifier(
      this, DataSet, FieldName, ChangeTypeBit(ct_ValueChange),
      TValueChangedEvent::Bind<&TScanSectionRefresher_FieldChange::FieldChanged>(this));
}

void TScanSectionRefresher_FieldChange::FieldChanged(TField*, const Variant&, TChangeType) {
  Section()->Refresh();
}
