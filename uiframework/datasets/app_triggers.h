// The data triggers that the framework registers with every connection that
// has a trigger container: the general trigger stamps who changed a record
// and when (on insert also who entered it and when) and fills the phonetic
// companions of text fields; the flush trigger replaces nulls by the DB's
// empty values before a record is written (not in DB object datasets, whose
// parts are written by their own datasets).
#pragma once

#include <string_view>

#include "uiframework/datasets/trigger_container.h"

// The connection feature under which the wiring registers these triggers.
inline constexpr std::string_view kAppTriggersFeature = "DWDLZQQHQ";

// Technical fields (absent ones are skipped).
inline constexpr char kFldChangeDate[] = "ДатаИзмен.";
inline constexpr char kFldChangeTime[] = "ВремяИзмен";
inline constexpr char kFldResponsible[] = "Ответств.";
inline constexpr char kFldEntryDate[] = "ДатаПост.";
inline constexpr char kFldEntryTime[] = "ВремяПост.";
inline constexpr char kFldEnteredBy[] = "КтоВвел";
// The companions of a text field, found among the text fields after it.
inline constexpr char kFldSearchKey[] = "ОСК";
inline constexpr char kFldSound[] = "Звучание";

// A dataset attribute that keeps technical fields from being stamped for
// one change: "*" for all of them, else names (any letter case) separated by
// the character with code 1. It lives for one change and is passed on to
// the datasets of a DB object's parts.
inline constexpr char kAttrNoTechFields[] = "HT9IAYOJY_88UH1TOLQ_75YM3N9Q";

// Registers the flush trigger and then the general trigger when the
// connection has a trigger container; nothing otherwise.
void RegisterApplicationTriggers(TObject* Connection);

// The triggers themselves (data: TEvent_DataChange); both act on DC_INSERT
// and DC_MODIFY only and leave the chain going.
void AppGeneralTrigger(void*, TComEvent& Event);
void AppFlushTrigger(void*, TComEvent& Event);
