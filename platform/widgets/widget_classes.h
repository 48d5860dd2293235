// The visual classes that streams name, registered by name at the visual
// layer's start.
#pragma once

void RegisterWidgetClasses();
