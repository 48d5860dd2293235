#include "app/exchange/answer_importer_class.h"

#include "app/common/registrations.h"
#include "app/exchange/answer_common.h"
#include "app/exchange/hotel_answer_importer.h"
#include "app/exchange/registry_answer_importer.h"
#include "app/workspace/prj_cnstr.h"
#include "app/workspace/workspace_slots.h"
#include "platform/classes/custom_connection.h"

void hnd_GetAnswerImporterClass(TComEvent& Event) {
  auto* data = static_cast<TImportAnswersData*>(Event.Data);
  if (data->ImporterClass != nullptr) return;
  data->ImporterClass = ReadCompanyId(As<TCustomConnection>(data->Connection))
                            ? &CreateAnswerImporter<TAnswerImporter_Registry>
                            : &CreateAnswerImporter<TAnswerImporter_Hotel>;
}

void InstallAnswerImporterClassHandler(bool Install) {
  if (Install)
    RegisterEventSlot(kAnswerImporterClassSlot, &hnd_GetAnswerImporterClass);
  else
    UnregisterEventSlot(kAnswerImporterClassSlot);
}

namespace {
const bool kInstalled = (InstallAnswerImporterClassHandler(true), true);
}  // namespace
