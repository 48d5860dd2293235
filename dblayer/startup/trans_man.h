// The application transaction manager: one application transaction at a
// time per process over the engine's transactions. Callers register the
// tables the transaction will change (their handlers), then start it; the
// start asks the engine to take those tables in and, while another station
// keeps one of them in its own transaction, waits and tries again with a
// delay that adapts per set of tables (500..5000 ms), asking
// TraStartWaitProc whether to go on. Starts and commits nest: only the
// outermost commit finishes the engine transaction. The end of each
// application transaction is announced with kEvTransactionEnd.
//
// States: 0 not prepared, 1 started before preparation, 2 ready without
// tables, 3 tables registered, 4 running, 5 broken (an engine roll-back
// failed; only a successful RollBack leads out of it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dblayer/events.h"

class tTable;
class tASubd;
class tAHandler;
struct tKsTableObject;

// An application transaction ended; data: one byte, 1 committed, 0 rolled
// back.

// (start flag, status text, delay in ms) -> try again. With the start flag
// false the wait ends (close what was shown); the answer is then ignored.
using TTraStartWaitProc = bool (*)(bool start, const std::string& text, int32_t delayMs);
// The default: never waits.
bool WithOutWaitTraStart(bool start, const std::string& text, int32_t delayMs);
extern TTraStartWaitProc TraStartWaitProc;

// Registers the handler of a table (its nearest master with mask bit 64);
// nil raises EDBException 1.
void AddTransTab(tTable* table);
// Registers the handler of a named table of `db` (opened when needed), or
// of the main database.
void AddTransSub(tASubd* db, const std::string& name);
void AddTransSub(const std::string& name);
// Registers a handler directly (where the three routines above end): only
// a table opened for writing (open mode bit 1) of kind 0 or 4.
void AddTransHandler(tAHandler* handler);
// A handler being freed leaves the list.
void ForgetTransHandler(tAHandler* handler);
// State 3 -> 2 and the handler list emptied; state 5 raises EDBException 3.
void ClearTrans();
// Starts (or nests); `level` is the level to hand to Commit.
void StartTransaction(int16_t& level);
// Level 0 finishes the engine transaction; `signal` tells the registered
// handlers' tables to refresh. A failed commit rolls back and passes on.
void Commit(int16_t level, bool signal);
void RollBack(int16_t level = 0);
bool IsTransaction();
uint8_t TransState();
bool HandlInTrans(tKsTableObject* table);
// The engine's transaction time-out := count x TransUnitInterval.
void SetTransTimeOut(int32_t count);
// Warns (logged) about a running application transaction, naming its tables.
void WarnActiveTransaction();
// At the library's end: the warning, the roll-back, the retry memory freed.
void TransExitProc();
// The prepared state (2), as at the library's load.
void ResetTransMan();
