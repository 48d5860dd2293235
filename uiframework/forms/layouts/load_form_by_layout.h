// Choosing the form that opens for a stored layout: a stored desktop opens
// as a presentation, any other layout as a modal table browser window. The
// presentation window comes with table choice and presentations, which
// register their half through SetPresentationHooks; until then a stored
// desktop raises EPresentationNotAvailable.
#pragma once

#include <string>

#include "core/exceptions/exceptions.h"
#include "platform/classes/custom_connection.h"
#include "platform/widgets/forms.h"

class TTableBrowser;

inline constexpr char _SPresentationNotAvailable[] =
    "Открытие сохраненного представления рабочего стола недоступно.";

class EPresentationNotAvailable : public ESException {
  KALO_EXCEPTION(EPresentationNotAvailable, ESException)
 public:
  using ESException::ESException;
};

// The presentation's half: a window on the connection showing the table by
// the stored desktop, and the browser of such a window (nil for others).
struct TPresentationHooks {
  TCustomForm* (*CreatePresentation)(TCustomConnection* Connection, const std::string& TableName,
                                     const std::string& LayoutKind) = nullptr;
  TTableBrowser* (*PresentationBrowser)(TCustomForm* Form) = nullptr;
};
void SetPresentationHooks(const TPresentationHooks& Hooks);

// The browser of a table browser window or of a presentation; nil for other
// forms.
TTableBrowser* GetBrowser(TCustomForm* Form);
// A stored desktop under LayoutKind opens as a presentation; otherwise a
// modal table browser window of LayoutKind (DefaultKind when LayoutKind is
// empty), closed by the keyboard and by a double click. The caller owns it.
TCustomForm* GetFormForLayout(TCustomConnection* Connection, const std::string& LayoutKind,
                              const std::string& TableName, const std::string& DefaultKind);
