// The bus event identifiers of the data layer, in one place. The data record
// of each is declared beside the routine that sends it.
#pragma once

#include <string_view>

// The record behind an object (db_utils.h: tEvent_ExtractRec).
inline constexpr std::string_view kEvExtractRec = "7WGL191NO";
// A record was read into a table's buffer (table.h; data: the table).
inline constexpr std::string_view kEvTableItemScan = "9CE9EQ7JU";
// A table's handler is about to close (database_base.h: tEvent_CloseHandler).
inline constexpr std::string_view kEvCloseSubSchemaHandler = "GQC2YH4F8";
// The main open database (database_base.h: tEvent_GetMainSubd).
inline constexpr std::string_view kEvGetMainSubd = "85WL0OT2Q";
// An application transaction ended (trans_man.h; data: one byte).
inline constexpr std::string_view kEvTransactionEnd = "B5H7U7GKX";
// Progress and waits of the engine's start (ks_init.h).
inline constexpr std::string_view kEvKsInstallProgress = "L20PXCZ7L";
// The start record before the engine starts (ks_init.h).
inline constexpr std::string_view kEvConfigureKsInit = "909XMBJIP";
// The engine is about to shut down (no data).
inline constexpr std::string_view kEvKestarShutdown = "9OWH2ZQQQ";
