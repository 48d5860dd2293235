// The main program's side of the command that repeats a sending from the
// protocol list: a sending may be repeated once the state system has given
// the hotel its company identifier, and the repeat runs the export of
// notifications over the protocolled send. The wiring plugs it into the
// PROTOCOL browser under the slot of its class name.
#pragma once

#include "guestdomain/forms/repeat_export_plugin.h"

class TKaloRepeatExportToTerritoryPlugIn : public TRepeatExportToTerritoryPlugIn {
  KALO_CLASS(TKaloRepeatExportToTerritoryPlugIn, TRepeatExportToTerritoryPlugIn)
 public:
  using TRepeatExportToTerritoryPlugIn::TRepeatExportToTerritoryPlugIn;

 protected:
  // The company identifier is stored (on the browser's connection).
  bool CanRepeatExport() override;
  void RepeatExport(const TExportToTerritoryParams& Params) override;
};
