// The house-number modifiers of an address (building, block, ...) on their
// way from a card or an import to the rows of "MDF_ADDR": the dataset
// attribute that carries them until the address is posted, and the rewrite
// of the stored rows from them.
//
// The attribute's text is, for each modifier in order, its type code and
// its text separated by the character 01, and the modifiers joined by the
// same character: "1\x01А\x012\x013" for (1, А), (2, 3). An empty text is
// an address without modifiers; no attribute (null) means the modifiers
// were not edited.
#pragma once

#include <string>
#include <string_view>

#include "guestdomain/common/gst_const.h"

class TDataSet;

inline constexpr std::string_view kAttrHouseNumberModifiers = "H7ORHYIIK";
inline constexpr char kModifierSeparator = '\x01';

// The attribute's text of Modifiers.
std::string FormatHouseNumberModifierAttr(const THouseNumberModifierDynArray& Modifiers);
// False and no modifiers without the attribute; true with it. Contract: the
// text has an even number of parts; a type code that is no integer raises
// the conversion error.
bool ParseHouseNumberModifierAttr(TDataSet* DataSet, THouseNumberModifierDynArray& Modifiers);
// Rewrites the "MDF_ADDR" rows of the address under Address's cursor (its
// "КодАдреса"), taken in ascending "Порядок". Active false deletes them
// all; HasModifiers false leaves them; otherwise the leading rows that
// already hold the n-th modifier at position n stay (their text rewritten
// when it differs), every row from the first that does not is deleted, and
// the remaining modifiers are inserted at their positions.
void ChangeHouseNumberModifiers(TDataSet* Address, bool Active, bool HasModifiers,
                                const THouseNumberModifierDynArray& Modifiers);
