#include "platform/widgets/widget_classes.h"

namespace {

// Filled by static initialisers of the class files, read on the UI thread.
std::vector<TClass>& Listed() {
  static std::vector<TClass> classes;
  return classes;
}

bool gRegistered = false;

}  // namespace

bool ListWidgetClass(TClass Class) {
  Listed().push_back(Class);
  if (gRegistered) RegisterClass(Class);
  return true;
}

const std::vector<TClass>& ListedWidgetClasses() { return Listed(); }

void RegisterWidgetClasses() {
  for (TClass c : Listed()) RegisterClass(c);
  gRegistered = true;
}
