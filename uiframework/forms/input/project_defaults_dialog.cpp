#include "uiframework/forms/input/project_defaults_dialog.h"

#include "core/bus/bus.h"
#include "dblayer/records/db_utils.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/forms/input/enter_config_record.h"

namespace {

class TProjectDefaultsRecord : public TEnterConfigRecord {
  KALO_CLASS(TProjectDefaultsRecord, TEnterConfigRecord)
 public:
  TProjectDefaultsRecord(TCustomConnection* Connection, tIARecord* Record)
      : TEnterConfigRecord(Connection, kProjectDefaultsLayout, Record) {
    Build(_SProjectDefaultsCaption);
  }
};

void hnd_ConfigureDialog(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_ConfigureDialog*>(Event.Data);
  data->Result = false;
  if (FConfigure == nullptr || !IsAnyEditableField(FConfigure)) return;
  Owned<TProjectDefaultsRecord> handler(new TProjectDefaultsRecord(data->Connection, FConfigure));
  data->Result = handler->ShowForm();
}

}  // namespace

void InstallProjectDefaultsDialog(bool Install) {
  SetupAppEventHandler(kEvConfigureDialog, ProcToEventHandler(&hnd_ConfigureDialog), Install);
}
