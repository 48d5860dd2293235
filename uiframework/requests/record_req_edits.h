// The rules by which the editor of a field comparison ("Сравнение полей")
// changes its handler: the operand that decides the others, the date-time
// mode, the comparison and the kinds of difference it allows. No windows
// here; the popups and dialogs are in uiframework/forms/requests/.
#pragma once

#include <cstdint>

#include "dblayer/requests/record_req.h"
#include "uiframework/requests/req_utils.h"

// The data types of the classes in Mask (a field picker's type set).
TItemSet TypesOfClasses(TypeClassMask Mask);
// The widest type of a class, the type of a new parameter field of it
// (indNone for a class without one).
DataType WidestTypeOfClass(TypeClass Class);
// The classes a number compares with: integers count as reals.
TypeClassMask ComparableClasses(TypeClass Class);

// No difference: kind "на произвольное значение", values 0, no parameters.
void ClearDifference(tRecordRequestHnd& H);
// Operand 1 takes Path (owned from now on). When the class of its field
// (an integer counted as a real) differs from operand 2's, the difference
// is cleared and operand 2 becomes the first field of the request's table
// of that class (an integer or a real for a number). Then the comparison
// kind is checked against the operands.
void ChangeFirstOperand(tRecordRequestHnd& H, PTransferInfo Path);
// The date-time mode on: from time mode operands 1 and 2 move to 3 and 4;
// otherwise operands 3 and 4 become the table's first time field unless they
// are time fields. Operands 1 and 2 become the first date field unless they
// compared dates. The difference is cleared. Off: the kind is checked again.
void SetDateTimeMode(tRecordRequestHnd& H, bool On);
// Op (opEq..opGe); the comparisons "или равно" take no exact difference
// and no lower bound of it.
void SetRecordComparison(tRecordRequestHnd& H, uint8_t Op);
// The difference kinds the comparison offers (empty for "равно" and
// "не равно").
TItemSet OfferedDifferenceKinds(uint8_t Op);
// Whether the comparison measures its difference in years, months, days
// (and a time): the date and date-time modes.
bool CalendarDifference(const tRecordRequestHnd& H);
