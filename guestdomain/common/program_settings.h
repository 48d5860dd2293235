// The hotel's program settings that the guest domain needs at many places,
// read from the database's SETTINGS table once per database session and kept
// with the session until it ends (a changed key takes effect with the next
// session).
#pragma once

#include <cstdint>
#include <string>

class TObject;

inline constexpr char kCompanyNameKey[] = "general.company_name";
inline constexpr char kOwnerIdKey[] = "ppo_t.owner_id";
inline constexpr char kUseBase64FileTransferKey[] = "export.use_base64file_transfer";
inline constexpr char kDefaultImportModeKey[] = "ppo_t.import_mode.default";

struct TProgramSettingsRec {
  std::string CompanyName;
  std::string OwnerId;  // the hotel's owner identifier in the state system
  bool UseBase64FileTransfer = false;
  int32_t DefaultImportMode = 1;  // 1 when missing or not a number
};

// False for a nil connection or one without a database session (nothing is
// read then); otherwise a copy of the session's record, read first when the
// session has none. Database errors pass on and leave the session without a
// record, so the next request reads again.
bool TryGetProgramSettings(TObject* Connection, TProgramSettingsRec& Settings);
// TryGetProgramSettings, which must succeed (contract).
TProgramSettingsRec GetProgramSettings(TObject* Connection);
// Reads the keys into the session's record unless it has one (the session
// must exist: contract).
void ParseSettings(TObject* Connection);
