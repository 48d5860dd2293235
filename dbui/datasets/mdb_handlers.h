// The application handlers of the engine connection and table datasets,
// installed and removed together by SetupMDBVCLHandlers (counted: only the
// first install and the last removal do work):
//   "H7ST026R5"  keeps the cached entries of "C9EKDZ8UV", "EWCD3C7C8" and
//                "FZESVYCY2" current;
//   "4ZK36BHHL"  the schema of an open engine connection (not handled);
//   "1L24YPJX4"  every connection of the thread;
//   "EWCD3C7C8"  writes the change of a TMeridDB_Table (handled);
//   "7WGL191NO"  the DB record of a field of an engine dataset (handled);
//   "D73P31UH4"  the table description of a TMeridDB_Table or a data
//                source over one (not handled);
//   "D4XVI1FQU"  the relation of a TMeridDB_Table's selection (not handled);
//   "F2LG7RL4"   whether a closed TMeridDB_Table would show any record
//                (handled);
//   "1SBUSJA61"  the storage folder of a kind under the database folder
//                (not handled).
// The first install also registers the connection and table classes for
// forms. The last removal also reports the datasets that connections left
// unreleased (standard output without a window layer, else a message box).
#pragma once

#include <string_view>

#include "core/bus/event.h"
#include "platform/classes/dataset.h"
#include "uiframework/requests/dataset_limits.h"

void SetupMDBVCLHandlers(bool Install);
// "HJ67PX03V": a TMeridDB_Table for a connection and table name (handled);
// counted like SetupMDBVCLHandlers. The library's base wiring installs it
// (dbui/forms/tarqks_cnstr.h).
void SetupKestarCreateDataSetHandler(bool Install);

// Sends a data-change stage on the application list through its cached
// entry (nothing while nobody listens without the handlers installed).
void SendAppDataChangeEvent(std::string_view Id, void* Data);
