// The demo database's part of the project configuration: the clock check
// at log-in is off. A demo database is made without any work session and
// is used now and then, so the check would refuse everybody but the
// administrator. The choice stays with the demo: the station's saved value
// of the setting is neither read nor overwritten while the demo runs, so a
// hotel's database opened later on this station keeps the check as the
// station has it.
#pragma once

// The configuration field of the clock check (Boolean).
inline constexpr char kCfgControlLogInTime[] = "КонтрВремя";

// Installs (true) or removes (false) the demo's answers to the
// configuration's events: the field is never saved ("909W0JUOX") and its
// default is off ("9D1A6QCYP"), both after the rest of the chain. To be
// installed before the configuration record is made.
void InstallDemoConfiguration(bool Install);
