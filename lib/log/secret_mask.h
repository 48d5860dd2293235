// Keeps secrets out of what the program logs, shows and sends to support:
// the password of a URL, the credentials in a transfer library's protocol
// lines, and the values of secret settings.
#pragma once

#include <string>

// The URL with the password of its user part ("scheme://user:password@host")
// replaced by "***"; other URLs as they are. A text holding URLs anywhere
// (a log line) gets each of them masked.
std::string UrlForDisplay(const std::string& url);

// A line of the library's verbose output with its secret replaced by "***":
// the argument of an FTP "PASS" command and the value of an HTTP
// "Authorization" or "Proxy-Authorization" header after its scheme name;
// in any other line each URL's password, wherever it stands.
std::string MaskCredentialLine(const std::string& line);

// True for a setting whose value is a secret: its name holds "secret" or
// "password" in any letter case.
bool IsSecretSettingName(const std::string& name);

// A settings text ("name=value" lines of an INI or CNF file, or any text)
// with the value of every secret setting replaced by "***" and each URL's
// password masked; line ends and all else as they are.
std::string MaskSettingsText(const std::string& text);
