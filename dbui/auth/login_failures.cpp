#include "dbui/auth/login_failures.h"

#include <algorithm>
#include <charconv>

#include "dbui/auth/auth_kestar.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/os/wall_clock.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/shell/get_user_data.h"

namespace {

struct Failures {
  int count = 0;
  int64_t last = 0;
};

bool KeepsFailures(TCustomConnection* Connection) {
  ComPtr<ITableSpec> table;
  return GetIConnection(Connection)
      ->GetDBSchemaSpec()
      ->TryGetTableSpecByName(kSettingsTable, table);
}

int64_t NowSeconds() { return os::CurrentWallClock()->NowNs() / 1000000000; }

// A damaged value counts as no failures rather than as a lock-out: whoever
// can write the table could delete the row as well.
Failures Read(TCustomConnection* Connection, int64_t PrivateCode) {
  Failures f;
  if (!KeepsFailures(Connection)) return f;
  const std::string text = ReadStringSettingFromDB(Connection, LoginFailuresKey(PrivateCode));
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, f.count);
  if (ec != std::errc() || f.count < 0 || p == end || *p != ' ') return {};
  auto [q, ec2] = std::from_chars(p + 1, end, f.last);
  if (ec2 != std::errc() || q != end) return {};
  return f;
}

}  // namespace

std::string LoginFailuresKey(int64_t PrivateCode) {
  return "LoginFailures." + std::to_string(PrivateCode);
}

int LoginFailureCount(TCustomConnection* Connection, int64_t PrivateCode) {
  return Read(Connection, PrivateCode).count;
}

int64_t LoginFailureDelay(int Failures) {
  if (Failures < kLoginFailuresBeforeDelay) return 0;
  return int64_t{5} << std::min(Failures - kLoginFailuresBeforeDelay, 16);
}

void CheckLoginAttemptAllowed(TCustomConnection* Connection, int64_t PrivateCode,
                              const std::string& Login) {
  const Failures f = Read(Connection, PrivateCode);
  if (f.count >= kLoginFailuresLockOut)
    throw EAuthUserNotFound(Format(_SLoginLockedOut, Login.c_str(), f.count));
  const int64_t wait = f.last + LoginFailureDelay(f.count) - NowSeconds();
  if (f.count >= kLoginFailuresBeforeDelay && wait > 0)
    throw EAuthUserNotFound(Format(_SLoginDelayed, static_cast<int>(wait)));
}

void NoteLoginFailure(TCustomConnection* Connection, int64_t PrivateCode,
                      const std::string& Login) {
  const int count = Read(Connection, PrivateCode).count + 1;
  LogMessage(
      Format("Неверный пароль при входе пользователя \"%s\" (%d-й подряд).", Login.c_str(), count));
  if (!KeepsFailures(Connection)) {
    LogMessage("Счётчик неверных паролей не ведётся: в базе данных нет таблицы SETTINGS.");
    return;
  }
  LogFailureOf("Не удалось сохранить счётчик неверных паролей", [&] {
    TAuthorizationTablesWrite loginRoad;
    WriteStringSettingToDB(Connection, LoginFailuresKey(PrivateCode),
                           std::to_string(count) + " " + std::to_string(NowSeconds()));
  });
  if (count == kLoginFailuresLockOut)
    LogMessage(Format("Вход пользователя \"%s\" заблокирован после %d неверных паролей подряд.",
                      Login.c_str(), count));
}

namespace {

// The second login road (GetUserData) counts wrong passwords the same way;
// its refusals are the road's own error.
[[maybe_unused]] const bool kGuardsTheSecondRoad = [] {
  TLoginAttemptGuard& guard = LoginAttemptGuard();
  guard.CheckAllowed = [](TCustomConnection* Connection, int64_t PrivateCode,
                          const std::string& Login) {
    try {
      CheckLoginAttemptAllowed(Connection, PrivateCode, Login);
    } catch (const EAuthUserNotFound& e) {
      throw EAuthError(e.Message());
    }
  };
  guard.NoteFailure = &NoteLoginFailure;
  guard.Clear = &ClearLoginFailures;
  return true;
}();

}  // namespace

void ClearLoginFailures(TCustomConnection* Connection, int64_t PrivateCode) {
  if (!KeepsFailures(Connection)) return;
  const std::string key = LoginFailuresKey(PrivateCode);
  TAuthorizationTablesWrite loginRoad;
  if (!ReadStringSettingFromDB(Connection, key).empty()) DeleteSettingFromDB(Connection, key);
}
