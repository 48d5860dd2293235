// The defaults of a new record that the framework presets itself: the user
// who enters it is responsible for it, and the fields that link the parts
// of a DB object start empty, since the object fills them when it stores
// its parts.
#pragma once

// Installs (or removes) the application handler of the record controller's
// preset collection (kEvCollectAppPresets) that adds default presets,
// forced: the current user's private code for every field, not joined,
// that stands for the schema's field "Ответств." under its own name; then,
// for a DB object's dataset, Null for the master and detail fields of its
// part links. A field gets at most one of these. Left unhandled.
void InstallResponsiblePreset(bool Install);
