// The names of the request enumerations as request texts and the request
// factories' published properties spell them ("slEqual", "opOr").
#pragma once

#include "descriptions/db_const.h"
#include "platform/rtl/typinfo.h"

// Pairs the values of three enumerations with their text names purely by position, so each list
// must keep the order of its enumeration. In RequestType the first name stands for 0, "slEqual"
// for 2 and "slFullTextSearch" for 33, the same order that kDisplayIndex in req_utils.cpp follows.
// A name inserted in the middle would shift the meaning of those after it, and a respelled one
// would no longer match the texts that contain it.
KALO_ENUM_TYPE(RequestType, "RequestType",
               {"slNone",
                "slBetween",
                "slEqual",
                "slGreat",
                "slGreatEqual",
                "slInRange",
                "slLess",
                "slLessEqual",
                "slNotBetween",
                "slNotEqual",
                "slNotGreat",
                "slNotInRange",
                "slNotLess",
                "slWildCard",
                "slWildCase",
                "slCodeAll",
                "slRootAll",
                "slCodeLeaf",
                "slRootLeaf",
                "slCodeVassal",
                "slRootVassal",
                "slInList",
                "slNotInList",
                "slExistProperty",
                "slAbsentProperty",
                "slEntryInList",
                "slNotEntryInList",
                "slUserRequest",
                "slSound",
                "slDistinct",
                "slOSK",
                "slMin",
                "slMax",
                "slFullTextSearch"})
KALO_ENUM_TYPE(lOperation, "lOperation",
               {"opNot", "opAnd", "opOr", "opXor", "opNewNot", "opNewAnd", "opNewOr", "opNewXor"})
KALO_ENUM_TYPE(FunCalcType, "FunCalcType",
               {"fFunNone", "fCount", "fSumma", "fAverage", "fMaximum", "fMinimum", "fDistinct",
                "fFirst"})
