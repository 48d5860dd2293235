// Dotted version numbers ("1.2.10", "2.0 beta") compared for the checks of
// outside components, singly and as lists of named components.
#pragma once

#include <string>
#include <vector>

#include "platform/classes/lists.h"

// -1, 0 or 1. Two empty texts are equal. Texts with a different number of
// dot-separated parts compare by that number alone (so "2.0" is below
// "1.9.9"); otherwise part by part as integers, of the last part only what
// stands before the first blank or "-". A part that is no integer raises a
// logged EError "Некорректно задана версия: <the whole text>".
int CompareVersions(const std::string& A, const std::string& B);

// A new sorted list of the lines Names[i]=Values[i] (the caller's); a line
// given twice raises EStringListError and nothing is left behind. The two
// vectors must be of equal length.
TStringList* VersionsToList(const std::vector<std::string>& Names,
                            const std::vector<std::string>& Values);

// True when no component's versions stand in Relation (-1, 0 or 1, as
// CompareVersions(A's, B's)). The names of the shorter list are looked at
// (A's when both are as long); when the counts differ, a list that passed
// also answers whether Relation differs from the comparison of the counts.
bool CompareVersionList(const TStrings& A, const TStrings& B, int Relation);
