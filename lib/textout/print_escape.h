// Text from data (names, addresses, typed parameters) put into the print
// markup: every "#" starts a command there, so it is written as the command
// that prints one.
#pragma once

#include <string>

// Text with every "#" written as "#SPC#", so that data cannot act as markup.
std::string EscapePrintMarkup(const std::string& Text);
