// Binary data as hexadecimal text: two upper-case digits per byte, no
// separators.
#pragma once

#include <string>

std::string BinaryToStr(const void* p, int count);
// Writes text.size() / 2 bytes to `p`. False, writing nothing, for an odd
// length or a pair that is not a hexadecimal byte (either case accepted).
bool StrToBinary(const std::string& text, void* p);
