// The application's check of unfinished transactions
// (TIdleTransactionsStateChecker, uiframework/datasets/db_transactions.h):
// one checker on the application's idle manager, freed with the
// application. A program without an application (a console program) gets
// none; a later application of the same process gets its own at the next
// start.
#pragma once

void StartTransactionsStateChecker();
