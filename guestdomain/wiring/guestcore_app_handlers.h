// The guest domain's answers to the framework's application-wide questions
// that need no window: which new-record fields stay empty instead of taking
// today's date, the message of a repeated compound key, the duplicate rules
// of addresses, kinds of activity and insurance numbers, the record triggers
// of the guest tables, the field validators of the guest cards, the values
// a new guest record starts with, and the fields a protocol's handlers
// read. Each is a plain procedure for the application list; the library's
// start installs them in its order (guestdomain/forms/guestcore_cnstr.h).
// Table names come from the dataset; a dataset without one is left alone.
#pragma once

#include <string>
#include <string_view>

#include "core/bus/event.h"
#include "uiframework/input/date_preset.h"

class TDataSet;
class TObject;

// The table of a dataset; empty for nil or a dataset without one.
std::string GuestTableName(TObject* DataSet);

// The message of a duplicate of a compound key without its own: three lines
// separated by a carriage return alone.
extern const char* const kGuestcoreCompoundErrorMessage;
// The message of a second main kind of activity of one organisation.
extern const char* const kMainActivityRepeatedMessage;

// On kEvAppNeedPresetDefaultDate, which the framework's date presets ask for
// each required date field: Need false for the birth dates of the three
// person tables and the issue date of a document (exact names); other pairs
// keep their answer.
void hnd_NeedPresetDefaultDate(void*, TComEvent& Event);
// Sets kGuestcoreCompoundErrorMessage; handled.
void hnd_GetCompoundErrorDefaultMessage(void*, TComEvent& Event);
// Adds to the link's duplicate-control cache the keys of "ADDRESS" (only
// for register addresses, type 1; may not be kept), "COMP_ACT" (only for a
// main kind, type 1; its own message) and "SNILS" (may be kept).
void hnd_PrepareDBLink_DuplicateRules(void*, TComEvent& Event);
// Registers the guest record triggers on the application-triggers feature.
void hnd_PrepareDBFeature_Triggers(void*, TComEvent& Event);
// The validators of "FRG_ADDR", "PERS_RF", "PERSON" and "COMPANY" records,
// created on the new controller.
void hnd_PrepareRecordController(void*, TComEvent& Event);
// The presets: "PERS_RF" citizenship 172 and "ADDRESS" type 1 fixed;
// "COMPANY" and "HOSTSIDE" actuality 1 by default.
void hnd_CollectAppPresets(void*, TComEvent& Event);
// A "PROTOCOL" dataset also needs "ТипВыгруз".
void hnd_GetDatasetFieldsApp(void*, TComEvent& Event);
