// The visual classes that streams name. Each class file lists its own
// classes beside their published properties with KALO_WIDGET_CLASS (the
// framework's visual library does the same); the visual layer's start
// registers every listed class by name, and a class listed after the start
// (a library loaded later) is registered at once.
#pragma once

#include <vector>

#include "platform/rtl/object.h"

// Lists Class for registration by name; returns true (for static
// initialisers).
bool ListWidgetClass(TClass Class);
// Every class listed so far, in listing order.
const std::vector<TClass>& ListedWidgetClasses();
// Registers every listed class by name; StartWidgets calls it.
void RegisterWidgetClasses();

#define KALO_WIDGET_CLASS(Class)                                \
  [[maybe_unused]] static const bool kKaloWidgetClass_##Class = \
      ListWidgetClass(Class::StaticClass())
