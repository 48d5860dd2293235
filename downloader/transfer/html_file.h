// Recognises an HTML page that a proxy or portal sent in place of an update
// file.
#pragma once

#include <string>

// True for a file below 30721 bytes with a line that holds "<!DOCTYPE HTML"
// or "<HTML>" (any letter case) before any line that holds a byte 0 (which
// marks a binary file: false). Larger files are never tested. Raises the
// file layer's error as Exception when the file cannot be read.
bool IsHtmlFile(const std::string& path);
