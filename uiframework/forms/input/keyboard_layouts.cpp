/*
 * Finds a layout's position in the X server's keyboard list and locks the keyboard to the group
 * with that number. RulesLayouts reads the list afresh for each call, so a changed desktop setting
 * is picked up, and SwitchToLayout either locks the group or logs why it could not.
 */
#include "uiframework/forms/input/keyboard_layouts.h"

#include <QGuiApplication>
#include <mutex>
#include <set>

#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/forms/x_display.h"

// The X headers last: their macros (None, Bool, Status) clash with Qt's and
// our names.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>

namespace {

// Each reason the layout could not be switched is logged once a run.
void LogOnce(const std::string& Text) {
  static std::mutex lock;
  static std::set<std::string> said;
  std::lock_guard<std::mutex> guard(lock);
  // The whole text is the key, so the same failure with a different layout list is logged again.
  if (said.insert(Text).second) LogMessage(Text);
}

std::string PlatformName() {
  // The platform name is asked for only once an application object exists.
  return QCoreApplication::instance() != nullptr ? QGuiApplication::platformName().toStdString()
                                                 : std::string("нет");
}

// The root window's "_XKB_RULES_NAMES": rules, model, layouts, variants and
// options, each ending in a zero byte.
std::vector<std::string> RulesLayouts(Display* X) {
  // True means look up only: if nobody has defined the name, the result is 0 and no atom is
  // created.
  const Atom names = XInternAtom(X, "_XKB_RULES_NAMES", True);
  if (names == 0) return {};
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 4096 bytes are read.
  if (XGetWindowProperty(X, DefaultRootWindow(X), names, 0, 1024, False, XA_STRING, &type, &format,
                         &count, &after, &data) != Success ||
      data == nullptr) {
    return {};
  }
  std::vector<std::string> fields;
  std::string field;
  // Reading stops after the third field, the layouts. "evdev", "pc105", "us,ru", each closed by a
  // zero byte, leaves "us,ru" in fields[2].
  for (unsigned long i = 0; i < count && fields.size() < 3; ++i) {
    if (data[i] == 0) {
      fields.push_back(field);
      field.clear();
    } else {
      field += static_cast<char>(data[i]);
    }
  }
  // The fields are copies, so the X buffer is freed before any further return.
  XFree(data);
  if (fields.size() < 3) return {};
  std::vector<std::string> layouts;
  size_t start = 0;
  const std::string& list = fields[2];
  for (size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1)
    layouts.push_back(list.substr(start, comma - start));
  // The last layout has no comma after it, so the loop leaves it over; a list without commas gives
  // one entry.
  layouts.push_back(list.substr(start));
  return layouts;
}

void SwitchToLayout(const std::string& Layout, const char* Caption) {
  Display* x = QtXDisplay();
  if (x == nullptr) {
    LogOnce(
        Format("Раскладка клавиатуры не переключается: оконная система \"%s\" не даёт "
               "программам её менять.",
               PlatformName().c_str()));
    return;
  }
  const std::vector<std::string> layouts = RulesLayouts(x);
  // A keyboard has at most four groups.
  for (size_t group = 0; group < layouts.size() && group < 4; ++group) {
    if (layouts[group] == Layout) {
      // The position in the list is the group number: with "us,ru", "ru" locks group 1.
      XkbLockGroup(x, XkbUseCoreKbd, static_cast<unsigned int>(group));
      XSync(x, False);  // in force when the call returns
      return;
    }
  }
  std::string shown;
  for (const std::string& layout : layouts) shown += (shown.empty() ? "" : ",") + layout;
  LogOnce(
      Format("Раскладка клавиатуры не переключается: среди раскладок \"%s\" нет раскладки "
             "\"%s\" (%s).",
             shown.c_str(), Layout.c_str(), Caption));
}

}  // namespace

std::vector<std::string> KeyboardGroupLayouts() {
  Display* x = QtXDisplay();
  return x != nullptr ? RulesLayouts(x) : std::vector<std::string>{};
}

void SwitchToRussianLayout() { SwitchToLayout("ru", "русская"); }
void SwitchToEnglishLayout() { SwitchToLayout("us", "английская"); }
