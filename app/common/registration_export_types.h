// The export types of the hotel's registrations, registered at start in the
// order in which a prepared export sends them.
#pragma once

// Registration, correction and departure of a foreign guest, then the
// registration of a Russian citizen.
void RegisterRegistrationExportTypes();
