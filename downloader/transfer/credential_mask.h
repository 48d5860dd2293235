// Keeps secrets out of what the transfer client logs and shows: the password
// of a URL and the credentials in the library's protocol lines.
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
