// The application context of a guest-domain form: handlers that serve the
// whole application find the form's situation by its name.
#pragma once

#include <string>

class TContext;
class TCustomForm;

// A context owned by Form, named Name, whose target is the application; freed
// again when setting it up fails.
TContext* CreateApplicationFormContext(TCustomForm* Form, const std::string& Name);
