/*
 * Both handlers call PassEvent first and act on what the rest of the chain leaves: one adds four
 * field names to the record's not-stored list, the other gives those same four fields their demo
 * defaults.
 */
#include "app/demo_config.h"

#include <cstdint>
#include <string>

#include "app/demo_guests.h"
#include "app/workspace/kalo_config.h"
#include "core/bus/bus.h"
#include "uiframework/datasets/fconfig.h"

namespace {

// The fields the demo holds for itself: the clock check and the hotel's
// records, by the names the record stores them under (their aliases).
constexpr const char* kDemoOwnFields[] = {kCfgControlLogInTime, kCfgHostSide, kCfgCompany,
                                          kCfgFmsOrgan};

void hnd_DefineDemoConfig(void*, TComEvent& Event) {
  PassEvent(Event);
  tConfigRecord* record = static_cast<TEvent_ConfigDefine*>(Event.Data)->Record;
  const Variant old = record->get_Attr(kNotStoredFieldsAttr);
  // A Null attribute starts an empty list; names already there are kept, since set_Attr below
  // writes the whole string back.
  std::string names = old.IsNull() ? std::string() : VarToStr(old);
  // Each name brings its own semicolons on both sides, so it stays delimited however the old list
  // ends: "A" becomes "A;КонтрВремя;" and so on, with doubled semicolons between the added names.
  for (const char* name : kDemoOwnFields) names += ";" + std::string(name) + ";";
  record->set_Attr(kNotStoredFieldsAttr, Variant(names));
}

void hnd_SetDemoConfigDefaults(void*, TComEvent& Event) {
  PassEvent(Event);
  // Defaults are passed by address, so the variable's width matters: one byte for this Boolean, 32
  // bits for the record numbers below.
  const uint8_t off = 0;
  SetDefaults(kCfgControlLogInTime, &off);
  const int32_t hostSide = kDemoHostSide, company = kDemoCompany, fms = kDemoFmsUnit;
  SetDefaults(kCfgHostSide, &hostSide);
  SetDefaults(kCfgCompany, &company);
  SetDefaults(kCfgFmsOrgan, &fms);
}

}  // namespace

void InstallDemoConfiguration(bool Install) {
  SetupAppEventHandler(kEvConfigDefine, ProcToEventHandler(&hnd_DefineDemoConfig), Install);
  SetupAppEventHandler(kEvConfigDefaults, ProcToEventHandler(&hnd_SetDemoConfigDefaults), Install);
}
