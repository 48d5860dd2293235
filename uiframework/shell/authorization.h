// What the datasets and configuration layers ask of the current user's
// rights: the authorization object that a connection hands out
// (TryGetAuthorization) and the class function of algorithm rights. The
// application shell derives the full authorization (rights read from the
// database, cached per login) from this class.
#pragma once

#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"

class TCustomConnection;

class TAuthorization : public TSBaseClass {
  KALO_CLASS(TAuthorization, TSBaseClass)
 public:
  // Whether the algorithm right with this code (a GUID text) is granted.
  virtual bool GetAlgorithmRight(const std::string& Code) = 0;
};

class TAlgorithmRight {
 public:
  // A nil authorization answers false; otherwise its GetAlgorithmRight.
  static bool GetRight(TAuthorization* Authorization, const std::string& Code);
};

// The authorization object of a connection is made by whoever answers
// "KEX37DRUI" on the application list (data: TEvent_CreateAuthorization);
// the connection owns what comes back.
inline constexpr std::string_view kEvCreateAuthorization = "KEX37DRUI";
struct TEvent_CreateAuthorization {
  TCustomConnection* Connection = nullptr;
  TAuthorization* Authorization = nullptr;
};
// Nil when nobody answers.
TAuthorization* CreateAuthorization(TCustomConnection* Connection);
