#include "uiframework/reports/export_master.h"

#include <algorithm>
#include <memory>

#include "core/bus/bus.h"

TExportMenuProc ExportMenuProc;

namespace {

std::vector<TExportCreator>& Creators() {
  static std::vector<TExportCreator> creators;
  return creators;
}

std::unique_ptr<tExpMaster, void (*)(tExpMaster*)>& TheMaster() {
  static std::unique_ptr<tExpMaster, void (*)(tExpMaster*)> master(
      nullptr, [](tExpMaster* m) { FreeObject(m); });
  return master;
}

}  // namespace

tExport* tExpMaster::GetImportObj(TObject* Object) {
  bool allowed = true;
  SendEvent(GetAppEventList(), kEvExportAllowed, &allowed);
  if (!allowed) return nullptr;
  std::vector<std::string> captions;
  std::vector<int> indexes;
  for (int i = 0; i < Count(); ++i) {
    TEvent_ExportTargetAllowed data{Target(i), Object, false};
    SendEvent(GetAppEventList(), kEvExportTargetAllowed, &data);
    if (data.Refused) continue;
    captions.push_back(Target(i)->Name());
    indexes.push_back(i);
  }
  const int chosen = ExportMenuProc && !captions.empty() ? ExportMenuProc(captions) : -1;
  return chosen >= 0 && chosen < static_cast<int>(indexes.size())
             ? Target(indexes[static_cast<size_t>(chosen)])
             : nullptr;
}

void RegisterExportCreator(TExportCreator Creator) {
  std::vector<TExportCreator>& creators = Creators();
  if (std::find(creators.begin(), creators.end(), Creator) != creators.end()) return;
  creators.push_back(Creator);
  if (TheMaster() != nullptr) Creator(TheMaster().get());
}

tExpMaster* GetExpMaster() {
  if (TheMaster() == nullptr) {
    TheMaster().reset(new tExpMaster);
    for (TExportCreator creator : Creators()) creator(TheMaster().get());
  }
  return TheMaster().get();
}

void FreeExpMaster() { TheMaster().reset(); }

void CreateStandardExports(tExpMaster* Master) {
  Master->Insert(new tFileExport);
  Master->Insert(new tWinClipExport);
}
