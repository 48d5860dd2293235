// MD5 digests of memory and of texts, and their hexadecimal form (32
// upper-case digits, high nibble first).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using TMD5Digest = std::array<uint8_t, 16>;

TMD5Digest MD5Digest(const void* data, size_t size);
TMD5Digest MD5StrDigest(std::string_view text);

std::string MD5DigestToString(const TMD5Digest& digest);
std::string MD5String(const void* data, size_t size);
std::string MD5StrString(std::string_view text);

// The 16 digest bytes as a byte string.
std::string MD5_Raw(const TMD5Digest& digest);
