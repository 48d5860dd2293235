/*
 * Answers two application events from one shared string, gDataRoot: the name of the network
 * configuration file and the path of a local folder. InstallServiceStation hooks the answers in;
 * StartServiceStation fills the string and then starts the data layer. Until that start has run
 * the root is empty, so a folder asked for earlier would come out as "/local/" and its name.
 */
#include "guestdomain/forms/service_station.h"

#include <string>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "dblayer/startup/data_layer.h"
#include "dblayer/startup/net_cnf.h"
#include "dbui/auth/key_with_id.h"
#include "dbui/auth/password.h"
#include "dbui/datasets/mdb_handlers.h"
#include "dbui/forms/tarqks_cnstr.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/forms/guestcore_startup.h"
#include "platform/os/data_folder.h"
#include "platform/os/errors.h"
#include "platform/rtl/format.h"
#include "uiframework/forms/library_start.h"

namespace {

std::string gDataRoot;

void AnswerNetCnf(void*, TComEvent& event) {
  static_cast<tEvent_GetNetCnfFilename*>(event.Data)->FileName = gDataRoot + "/kalo.cnf";
  event.Handled = true;
}

void AnswerLocalDir(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
  data->Result = gDataRoot + "/local/" + data->DirName;
  event.Handled = true;
}

}  // namespace

void InstallServiceStation(bool Install) {
  if (Install) {
    StartComponentLoader();
    StartTarqCommon();
    GuestcoreStartup(true);
  }
  SetupMDBVCLHandlers(Install);
  SetupPassword(Install);
  SetupKeyWithIdHandlers(Install);
  TarqKsMiniCnstr(Install);
  SetupAppEventHandler(kEvGetNetCnfFilename, ProcToEventHandler(&AnswerNetCnf), Install);
  SetupAppEventHandler(kEvGetLocalDirName, ProcToEventHandler(&AnswerLocalDir), Install);
  // Removal mirrors the installation: the handlers above go first, then the three libraries, the
  // last started being the first stopped.
  if (!Install) {
    GuestcoreStartup(false);
    StopTarqCommon();
    StopComponentLoader();
  }
}

void StartServiceStation() {
  if (int err = os::UserDataFolder(&gDataRoot); err != 0)
    throw EError(
        Format("Не удалось создать каталог данных пользователя: %s", os::ErrorText(err).c_str()));
  // An existing file is left alone, so the station's settings survive a restart. A new one is
  // written before the data layer starts, under the name AnswerNetCnf gives out.
  if (!SFileExistsE(gDataRoot + "/kalo.cnf")) {
    SetDefaultDbParameters();
    WriteDbParameters(gDataRoot + "/kalo.cnf", kDefaultStationName);
  }
  StartDataLayer();
}
