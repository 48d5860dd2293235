#include "guestdomain/common/program_settings.h"

#include <map>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dbui/settings/ks_settings.h"
#include "uiframework/datasets/sconnection.h"

namespace {

// The record of one session; frees itself with the session.
class TProgramSettingsHolder : public TSBaseClass {
  KALO_CLASS(TProgramSettingsHolder, TSBaseClass)
 public:
  TProgramSettingsHolder(TDBSession* Session, const TProgramSettingsRec& Settings);
  ~TProgramSettingsHolder() override;
  const TProgramSettingsRec& Settings() const { return settings_; }

 private:
  TDBSession* session_;
  TProgramSettingsRec settings_;
};

std::map<TDBSession*, TProgramSettingsHolder*>& Holders() {
  static std::map<TDBSession*, TProgramSettingsHolder*> holders;
  return holders;
}

TProgramSettingsHolder::TProgramSettingsHolder(TDBSession* Session,
                                               const TProgramSettingsRec& Settings)
    : session_(Session), settings_(Settings) {
  Holders()[session_] = this;
  InstallEventHandler(session_, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TProgramSettingsHolder::~TProgramSettingsHolder() {
  RemoveEventHandler(session_, kEvBeforeFree,
                     TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  Holders().erase(session_);
}

TProgramSettingsRec ReadSettings(TCustomConnection* Connection) {
  TProgramSettingsRec settings;
  settings.CompanyName = ReadStringSettingFromDB(Connection, kCompanyNameKey);
  settings.OwnerId = ReadStringSettingFromDB(Connection, kOwnerIdKey);
  settings.UseBase64FileTransfer =
      IsBooleanValueTrue(ReadStringSettingFromDB(Connection, kUseBase64FileTransferKey));
  TryReadIntegerSettingFromDB(Connection, kDefaultImportModeKey, settings.DefaultImportMode);
  return settings;
}

}  // namespace

void ParseSettings(TObject* Connection) {
  TDBSession* session = GetDBSession(Connection);
  if (Holders().count(session) != 0) return;
  // Read before attaching, so a failed read leaves the session without one.
  new TProgramSettingsHolder(session, ReadSettings(static_cast<TMeridConnection*>(Connection)));
}

bool TryGetProgramSettings(TObject* Connection, TProgramSettingsRec& Settings) {
  TDBSession* session = nullptr;
  if (Connection == nullptr || !TryGetDBSession(Connection, session) || session == nullptr) {
    return false;
  }
  ParseSettings(Connection);
  Settings = Holders().at(session)->Settings();
  return true;
}

TProgramSettingsRec GetProgramSettings(TObject* Connection) {
  TProgramSettingsRec settings;
  Contract(TryGetProgramSettings(Connection, settings), "GetProgramSettings: нет сеанса БД");
  return settings;
}
