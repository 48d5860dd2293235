// Check digits of the Russian taxpayer number (INN) and insurance number
// (SNILS), and the digit-string helpers they share with the cards. Pure
// functions: they look at the text only and never raise.
#pragma once

#include <cstdint>
#include <string>

// Whose INN: a person's has 12 digits, a company's 10.
enum TINNKind : uint8_t { innPerson, innCompany };

// Results of CheckINN and CheckSNILS.
inline constexpr uint8_t kCheckValid = 0;
inline constexpr uint8_t kCheckWrongLength = 1;
// A character that is not a digit (for SNILS also a missing separator).
inline constexpr uint8_t kCheckBadCharacter = 2;
inline constexpr uint8_t kCheckWrongDigits = 3;

// The length is tested first (12 or 10 by Kind), then that every character
// is a digit, then the published check digits (one for 10 digits, two for
// 12), each a weighted sum modulo 11 and then modulo 10.
uint8_t CheckINN(const std::string& Text, TINNKind Kind);

// Text in the form "000-000-000 00": 14 characters with "-" at positions 4
// and 8 and a blank at 12. Numbers up to 001-001-998 were issued before
// check numbers existed and pass as they are; the others need the sum of
// the nine digits weighted 9 down to 1, modulo 101 and then modulo 100, as
// the last two digits.
uint8_t CheckSNILS(const std::string& Text);

// Whether Text holds digits 0-9 only (true for an empty text).
bool StringContainsOnlyDigits(const std::string& Text);
// The digits of Text in order into Digits; false when any other character
// occurred.
bool StringContainsOnlyDigits(const std::string& Text, std::string& Digits);
