#include "dbui/periodic/check_version.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/registry/reg_def.h"
#include "core/registry/reg_exception.h"
#include "dblayer/registry/db_reg.h"
#include "dblayer/startup/subd.h"
#include "platform/rtl/format.h"

namespace {

std::string gRegistryName;

void DefaultInvalidVersion(void*, TComEvent& Event) {
  auto* data = static_cast<tEvent_CheckVer_InvalidVersion*>(Event.Data);
  data->Message = Format(_SCheckVerInvalidVersion, data->VersionInfo.FileDescription.c_str());
}

void hnd_SubdOpen(void*, TComEvent& Event) {
  auto* data = static_cast<tEvent_SubdOpen*>(Event.Data);
  auto* db = dynamic_cast<TSubd*>(data->Subd);
  if (db == nullptr || !db->IsMain()) return;
  PassEvent(Event);
  const TFileVersionInfo info = ProjectVersionInfo();
  std::string version;
  try {
    version = ReadProjectVersionFromDB(db, info.InternalName, gRegistryName);
  } catch (ERegException&) {
    throw EError(_SCheckVerNoVersion);
  } catch (ESException& e) {
    throw EError(e.Message() + _SCheckVerSyncSuffix);
  }
  if (version == info.FileVersion) return;
  tEvent_CheckVer_InvalidVersion invalid{info, std::string()};
  SendEventEx(GetAppEventList(), kEvCheckVerInvalidVersion, &invalid,
              ProcToEventHandler(&DefaultInvalidVersion));
  throw EError(invalid.Message);
}

}  // namespace

void InstallCheckVersion(const std::string& RegistryName) {
  const bool install = !RegistryName.empty();
  if (install == !gRegistryName.empty()) {
    gRegistryName = RegistryName;
    return;
  }
  gRegistryName = RegistryName;
  SetupAppEventHandler(kEvSubdOpen, ProcToEventHandler(&hnd_SubdOpen), install);
}

std::string ReadProjectVersionFromDB(TSubd* DataBase, const std::string& Project,
                                     const std::string& RegistryName) {
  Owned<tRegNode> node(CreateDBReg(DataBase, RegistryName));
  node->OpenNode("\\Projects\\" + Project, false);
  tRegItemDef item;
  if (!node->FindItemDef("Version", item, 0))
    throw ERegException(Format("Не найдено значение \"Version\" в узле \"\\Projects\\%s\"",
                               Project.c_str()));
  return ReadAscii(node.get(), "Version");
}

bool TryReadProjectVersionFromDB(TSubd* DataBase, const std::string& Project,
                                 const std::string& RegistryName, std::string& Version) {
  try {
    Version = ReadProjectVersionFromDB(DataBase, Project, RegistryName);
    return true;
  } catch (ERegException&) {
    Version.clear();
    return false;
  }
}
