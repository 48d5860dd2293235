// The streamable component classes of this library, registered by name so
// that layouts naming them can be read.
#pragma once

// Once per process; later calls do nothing.
void RegisterCommonClasses();
