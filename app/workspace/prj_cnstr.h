// The program's behaviour attached to the framework through the application
// event list: the card layouts of its tables and the handlers of new cards,
// the rules on presets and row commands (workspace_rules.h), the plug-ins,
// checkers and validators other parts build (workspace_attach.h), what
// follows a login (login_chain.h), the fields a copied registration starts
// without, and its record triggers on every connection that lists the
// triggers feature, the frames of a registration card's technical data;
// then the handlers of the configuration, the answer importer's and the log
// collector's classes (routines of the slot registry, workspace_slots.h)
// and the description of pre-registrations. Installed once at start, in the
// order of PrjCnstrHandlers, and removed in the reverse order at the end;
// the start also notes the launcher entry that started the program
// (app/update/startup_info.h).
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "core/bus/event.h"
#include "guestdomain/tools/log_collector.h"

// The event slots that answer the importer class of the answer import and
// the class of the log collector.
inline constexpr char kAnswerImporterClassSlot[] = "InstallAnswerImporterClassHandler";
inline constexpr char kLogCollectorClassSlot[] = "TKaloLogCollector";

// The handlers in installation order (event id, handler): the program's
// own 14, then those of the configuration (3), the answer importer class,
// the log-collector class and the pre-registrations' description.
const std::vector<std::pair<std::string_view, TComEventHandler>>& PrjCnstrHandlers();

void InstallPrjCnstr();
void RemovePrjCnstr();

// Fields a copy of a registration starts without: REG_RF first these,
inline constexpr const char* kRegRFDoublingClearedFields[] = {"N регистр", "ДатаРегист",
                                                              "ДатаВыбыт", "КодРегТер"};
// then REGISTRY and REG_RF these.
inline constexpr const char* kRegistrationDoublingClearedFields[] = {
    "КодБлок", "ДатаБлок", "ВремяБлок", "КтоБлокир", "Комната"};

// The handlers (exposed for the tests that send their events directly).
void hnd_CreateCardForm(void*, TComEvent& Event);
void hnd_RecordDoubling(void*, TComEvent& Event);
void hnd_PrepareDBFeature(void*, TComEvent& Event);
