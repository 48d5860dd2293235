/*
 * Shows the export captions as a pop-up menu and returns the index clicked. InstallExportTargets
 * puts that menu behind ExportMenuProc and registers two creators, the standard targets before the
 * printer; clearing drops the hook and frees the master.
 */
#include "uiframework/forms/reports/export_menu.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include "platform/os/codepage.h"
#include "uiframework/forms/reports/printer_export.h"
#include "uiframework/reports/export_master.h"

namespace {

void CreatePrinterExports(tExpMaster* Master) { Master->Insert(new tLazerPrinterExport); }

}  // namespace

int PopupExportMenu(const std::vector<std::string>& Captions) {
  QMenu menu;
  for (size_t i = 0; i < Captions.size(); ++i) {
    // A leading '-' sets an item apart: "-Printer" shows as "Printer" between two separators.
    const bool apart = !Captions[i].empty() && Captions[i][0] == '-';
    if (apart) menu.addSeparator();
    QAction* action = menu.addAction(
        QString::fromStdString(os::Cp1251ToUtf8(apart ? Captions[i].substr(1) : Captions[i])));
    // Separators shift the positions in the menu, so each action carries its caption's index.
    action->setData(static_cast<int>(i));
    if (apart) menu.addSeparator();
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QPoint middle = screen != nullptr ? screen->availableGeometry().center() : QPoint();
  QAction* chosen = menu.exec(middle);
  return chosen != nullptr ? chosen->data().toInt() : -1;
}

void InstallExportTargets(bool Install) {
  if (!Install) {
    ExportMenuProc = nullptr;
    FreeExpMaster();
    return;
  }
  ExportMenuProc = &PopupExportMenu;
  RegisterExportCreator(&CreateStandardExports);
  RegisterExportCreator(&CreatePrinterExports);
}
