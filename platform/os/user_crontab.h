// The user's crontab, the hourly scheduler of this desktop, read and written
// whole through the crontab program ("crontab -l", "crontab -"). The program
// is the setting KALO_CRONTAB of the environment (default "crontab"), so a
// test or a packager can point it at another one without touching the
// user's real table.
#pragma once

#include <string>

namespace os {

// The table's text (UTF-8, as cron keeps it) into *text; a user without a
// table gets an empty text. 0, or an errno: ENOENT when no crontab program
// can be run, EIO when it fails for another reason.
int ReadUserCrontab(std::string* text);

// Replaces the whole table with text. 0, or an errno as ReadUserCrontab.
int WriteUserCrontab(const std::string& text);

}  // namespace os
