// The data layer's answers to the application-wide questions about an
// object's table and schema: a record changer gives its table's
// description, a database its schema, and any object whose schema can be
// found that schema's description interface.
#pragma once

// Installs (true) or removes (false) the three application handlers, in
// that order both ways.
void SetupObjectLookups(bool install);
