// The exchange logs of the state system in the start directory, opened in
// the program's log viewer at the start of the last session that wrote them.
#pragma once

#include <cstdint>
#include <string>

#include "uiframework/forms/shell/menu_modules.h"

inline constexpr char kShowLogMenuLayout[] = "{CAD3DC8B-C89C-427F-A4AA-D8864781D27A}";
inline constexpr char _SImportLogNotFound[] =
    "Файл протокола приёма данных от МВД не найден. Возможно, Вы ещё ни разу не принимали данные "
    "от МВД.";
inline constexpr char _SExportLogNotFound[] =
    "Файл протокола выгрузки данных в МВД не найден. Возможно, Вы ещё ни разу не выгружали данные "
    "в МВД.";

// The offset of the last session header's date line ("Дата: dd/mm/yyyy,
// Время: hh:nn:ss" alone on an indented line) whose text differs from the
// header taken before it; 0 when the text has none.
int64_t SessionStartPosition(const std::string& Text);

class TShowLogMenu : public TMenuDataModule {
  KALO_CLASS(TShowLogMenu, TMenuDataModule)
 public:
  explicit TShowLogMenu(TComponent* AOwner = nullptr);
  // "ShowImportFromTerritoryLog" opens "IMP_TER.TXT", "ShowExportToTerritoryLog"
  // "EXP_TER.TXT"; a missing log is reported in an error box.
  bool DoActionExecute(const std::string& Name) override;
};
