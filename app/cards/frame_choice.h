// The choice list behind an edit frame of a record card, and the named
// requests that narrow what it offers.
#pragma once

#include <string>

class TComponent;
class TDBObjectChoice;
class tCommonViewEditForm;

// The chooser of the edit frame FrameName among Owner's components (a card,
// a dialog's frame); nil without that frame or where its field is typed in.
TDBObjectChoice* FrameChoice(TComponent* Owner, const char* FrameName);
// The chooser of the card's edit frame of FieldName (of the card's dataset);
// nil as for FrameChoice.
TDBObjectChoice* FieldChoice(tCommonViewEditForm* Form, const std::string& FieldName);

// Sets the named request RequestName of FrameName's chooser to a new request
// over Table with Limits (request text of the request builders), or removes
// it when Limits is empty. A card without the chooser is left as it is.
void SetFrameChoiceRequest(tCommonViewEditForm* Form, const char* FrameName,
                           const char* RequestName, const char* Table, const std::string& Limits);
