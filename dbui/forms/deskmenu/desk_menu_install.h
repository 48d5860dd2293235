// The desk menu's services on the application's bus, installed together by
// the library's start: the browsers' "Формы" submenu, the executor of
// chosen items, the card of DESKMENU and the plain list launcher.
#pragma once

// Counted: the first true installs, the last false removes.
void InstallDeskMenuServices(bool Install);
