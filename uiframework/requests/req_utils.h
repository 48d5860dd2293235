// Small routines the request editors share: the order in which comparisons
// are offered, sets that pick items out of a list, whether a field fits a
// data type, and the removal of parameters a request no longer uses.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>

#include "descriptions/db_const.h"
#include "descriptions/schema/schema_intf.h"

class tIARecord;
class tRequest;
class TStrings;

// A set of byte values 0 to 255; its n-th member (counting from 0 upwards)
// is the n-th item shown. Also a set of DataType codes.
using TItemSet = std::bitset<256>;
TItemSet ItemSetOf(std::initializer_list<int> members);

// The display index of a comparison (the string resource 1600 + index). A
// comparison without one gives 0, or with Raise EError "В функцию op2st
// передано некорректное значение условия: %d" (logged).
int op2st(RequestType Op, bool Raise);
// The first comparison whose display index it is; none: EError "В функцию
// st2op передано некорректное значение индекса: %d".
RequestType st2op(int Index);
// The n-th member of the set; -1 when it has fewer.
int IndexToValue(const TItemSet& Set, int N);
// How many members lie below the value.
int ValueToIndex(int Value, const TItemSet& Set);

// True for an empty set; else the type must be in it (types above 31 never
// are) and, for the text-like, code, binary and record-identifier types,
// the sizes equal or one of them 0.
bool TestDataType(int Type, int Size, const TItemSet& Types, int WantedSize);
// The same with field n's type and stored length.
bool TestTypeRecordField(tIARecord* Record, int16_t N, const TItemSet& Types, int WantedSize);
// The same with the field's type and size; text-like and binary fields count
// one byte more, as records store them.
bool TestTypeField(IFieldSpec* Field, const TItemSet& Types, int WantedSize);

// Answers of RemoveUnusedParam.
inline constexpr int kRemoveCancelled = 0;
inline constexpr int kRemoveDone = 1;
inline constexpr int kRemoveKept = 2;
// Drops the fields of the root's parameter record that no node of the tree
// uses. With Ask the first unused field asks "В запросе имеются
// неиспользуемые параметры, удалить?": Cancel answers kRemoveCancelled and
// No kRemoveKept, both changing nothing. A request that is no root, or a
// root without parameters, answers kRemoveDone.
int RemoveUnusedParam(tRequest* Request, bool Ask);
// RemoveUnusedParam for each object of the list that is a request, asking
// until one answered kRemoveDone; a cancel stops with false, a kept answer
// with true.
bool RemoveUnusedParams(TStrings* Requests);
