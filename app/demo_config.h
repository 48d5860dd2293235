// The demo database's part of the project configuration: the clock check
// at log-in is off, and the hotel's records the configuration names (the
// responsible person of the host side, the organisation and the ministry's
// unit) are the demo's own, so that the export's configuration check passes
// on a fresh demo with nothing for the administrator to complete. A demo
// database is made without any work session and is used now and then, so
// the clock check would refuse everybody but the administrator. The choices
// stay with the demo: the station's saved values of these settings are
// neither read nor overwritten while the demo runs, so a hotel's database
// opened later on this station keeps them as the station has them.
#pragma once

// The configuration field of the clock check (Boolean).
inline constexpr char kCfgControlLogInTime[] = "КонтрВремя";

// Installs (true) or removes (false) the demo's answers to the
// configuration's events: the fields are never saved ("909W0JUOX") and
// their defaults are the demo's ("9D1A6QCYP"), both after the rest of the
// chain. To be installed before the configuration record is made.
void InstallDemoConfiguration(bool Install);
