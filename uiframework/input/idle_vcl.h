// The idle manager that serves a component and the user's inactivity
// ("background time"), for the framework's deferred work.
//
// Every component is served by one root manager for now; the visual layer's
// driver makes that manager a client of the application's (SetProvider) so
// that its clients run when the event loop goes idle. Tests call Perform of
// the root manager themselves.
#pragma once

#include <cstdint>

#include "core/idle/idle.h"
#include "platform/classes/persistent.h"

// Never nil; nil stands for the application.
TIdleManager* GetIdleManager(TComponent* Component);
// True when the user has been inactive for more than Ms milliseconds; true
// until the first activity and after SetComeBackgroundTime.
bool IsComeBackgroundTime(int32_t Ms);
// The user typed or clicked now.
void NoteUserActivity();
// Forgets the last activity: background time has come at once.
void SetComeBackgroundTime();
