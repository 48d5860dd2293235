// The demo database of the program, in the user's data folder, made there
// on its first use: the tables of the demo schema, which the program carries
// built in, this station, the administrator (access level 0, every right)
// and a clerk (level 10) whose role "Портье" is made of two roles: one
// grants viewing the guests and entering stays, the other running the
// reports. Later uses open it as it is while its description is the one the
// program carries; a demo of another description is set aside whole and made
// anew.
//
// The two users' logins and passwords are the program parameters below
// (defaults here and in the README) at the time the database is made; only
// the passwords' hashes are stored. They are the documented credentials of a
// demonstration, not a way around the login: the program checks them like
// any other user's, and nothing but this maker reads them.
//
// Making it is safe against a crash and against two programs starting at
// once: the database is built in "<folder>.new" under an exclusive lock of
// "<folder>.lock" and renamed into place only when complete, so a folder of
// that name always holds a whole database; a half-built "<folder>.new" left
// by a killed start is removed by the next one under the same lock.
#pragma once

#include <string>

inline constexpr char kDemoKstName[] = "DEMO.KST";
// The demo hotel's name ("general.company_name").
inline constexpr char kDemoCompanyName[] = "Гостиница \"Берёзка\"";
inline constexpr char kDemoLoginParam[] = "DemoLogin";
inline constexpr char kDemoPasswordParam[] = "DemoPassword";
inline constexpr char kDefaultDemoLogin[] = "DEMO";
inline constexpr char kDefaultDemoPassword[] = "KALO2026";
inline constexpr char kDemoClerkLoginParam[] = "DemoClerkLogin";
inline constexpr char kDemoClerkPasswordParam[] = "DemoClerkPassword";
inline constexpr char kDefaultDemoClerkLogin[] = "CLERK";
inline constexpr char kDefaultDemoClerkPassword[] = "PORTER26";

// The schema description file of the demo database in Folder, made first
// when Folder holds none; its stand-ins for the outside programs are put in
// place each time (demo_standins.h). The data layer must be started. Raises EError
// when the folder cannot be made or written.
std::string EnsureDemoDatabase(const std::string& Folder);

inline constexpr char kDemoFolderName[] = "demo";

// Whether Kst is the description file of a demo database that this program
// made: "DEMO.KST" holding the description the program carries, in a folder
// named kDemoFolderName, under whichever station's data root. So a second
// station with a data root of its own opens the first station's demo as the
// demo, while a copy of it put elsewhere is an ordinary database.
bool IsDemoDescriptionFile(const std::string& Kst);
