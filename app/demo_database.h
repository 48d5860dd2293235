// The demo database that the program opens when it is started without a
// database: it lives in the user's data folder and is made there on the
// first start (the tables of the demo schema, which the program carries
// built in, and one demo user at access level 0, all rights). Later starts
// open it as it is.
//
// The demo user's login and password are the program parameters
// "DemoLogin" and "DemoPassword" (defaults below) at the time the database
// is made; only the password's hash is stored. They are the documented
// credentials of a demonstration, not a way around the login: the program
// checks them like any other user's.
//
// Making it is safe against a crash and against two programs starting at
// once: the database is built in "<folder>.new" under an exclusive lock of
// "<folder>.lock" and renamed into place only when complete, so a folder of
// that name always holds a whole database; a half-built "<folder>.new" left
// by a killed start is removed by the next one under the same lock.
#pragma once

#include <string>

inline constexpr char kDemoKstName[] = "DEMO.KST";
inline constexpr char kDemoLoginParam[] = "DemoLogin";
inline constexpr char kDemoPasswordParam[] = "DemoPassword";
inline constexpr char kDefaultDemoLogin[] = "DEMO";
inline constexpr char kDefaultDemoPassword[] = "KALO2026";

// The schema description file of the demo database in Folder, made first
// when Folder holds none. The data layer must be started. Raises EError
// when the folder cannot be made or written.
std::string EnsureDemoDatabase(const std::string& Folder);
