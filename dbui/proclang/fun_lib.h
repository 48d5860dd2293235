// The table of built-in functions that modules call by number (instruction
// 0x1003): 190 entries, numbered from 0. The numbers are part of the module
// interface. Unassigned numbers, and the database functions that this table
// does not carry yet, set error 21 ("Нет такой функции").
#pragma once

#include "dbui/proclang/proc_lang.h"

// The table shared by every machine; lives for the whole program.
const TFunLib* GetFunLibPtr();

// The routine of an unassigned number: error 21.
void ProcNoFunction(TProcLang& m);
