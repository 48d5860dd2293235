// The login road: CheckUserPassword sends "2WSI3DAV2" for a connection; a
// higher library may handle it first (and check that a connection and an
// authorization exist) and then pass it on to the default, which logs the
// current user out, has the desktops closed, and logs in: directly when a
// login and a password are both given, through the login dialog otherwise.
//
// The desktops belong to a higher library: the road asks them to close
// through the application event "CLRDSKTP0", which the desktops container
// answers by closing every working window and every desktop.
#pragma once

#include <string>
#include <string_view>

class TCustomConnection;

// Check or perform the login of a connection (data: TEvent_CheckUserPassword).
inline constexpr std::string_view kEvCheckUserPassword = "2WSI3DAV2";
// Close all working windows and desktops (no data).
inline constexpr std::string_view kEvClearAllDesktops = "CLRDSKTP0";

struct TEvent_CheckUserPassword {
  TCustomConnection* Connection;
  std::string Login;
  std::string Password;
};

// Sends "2WSI3DAV2"; exceptions of the handlers reach the caller. The
// default needs an authorization on the connection (a contract check).
void CheckUserPassword(TCustomConnection* Connection, const std::string& Login,
                       const std::string& Password);
// Sends "CLRDSKTP0" (the desktops container answers it).
void SendClearAllDesktops();
