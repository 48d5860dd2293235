#include "app/demo_config.h"

#include <cstdint>
#include <string>

#include "core/bus/bus.h"
#include "uiframework/datasets/fconfig.h"

namespace {

void hnd_DefineDemoConfig(void*, TComEvent& Event) {
  PassEvent(Event);
  tConfigRecord* record = static_cast<TEvent_ConfigDefine*>(Event.Data)->Record;
  const Variant old = record->get_Attr(kNotStoredFieldsAttr);
  const std::string names = old.IsNull() ? std::string() : VarToStr(old);
  record->set_Attr(kNotStoredFieldsAttr,
                   Variant(names + ";" + std::string(kCfgControlLogInTime) + ";"));
}

void hnd_SetDemoConfigDefaults(void*, TComEvent& Event) {
  PassEvent(Event);
  const uint8_t off = 0;
  SetDefaults(kCfgControlLogInTime, &off);
}

}  // namespace

void InstallDemoConfiguration(bool Install) {
  SetupAppEventHandler(kEvConfigDefine, ProcToEventHandler(&hnd_DefineDemoConfig), Install);
  SetupAppEventHandler(kEvConfigDefaults, ProcToEventHandler(&hnd_SetDemoConfigDefaults), Install);
}
