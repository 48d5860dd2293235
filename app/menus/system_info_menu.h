// The system report for the support service ("Сформировать сведения о
// Вашей ОС" in the service menu): the program starts itself again with an
// internal argument, and that second process writes a text report on the
// system (the distribution, the kernel, the processor, the memory, the disks
// of the data root, the Qt version) into a temporary file, while this one
// waits in a progress window that can cancel it. The finished report is moved
// into the folder "DATA_SYSTEM" of the start directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uiframework/forms/shell/menu_modules.h"

inline constexpr char kSystemInfoMenuLayout[] = "{7A1A2C5D-3626-4A4C-9179-C1ADDD5FC57C}";
inline constexpr char kSystemInfoAction[] = "SystemInfoReport";
// The argument that makes the program write the report instead of starting:
// the program, this argument, the report file, the data root.
inline constexpr char kSystemReportArgument[] = "--system-report";

inline constexpr char _SSystemInfoRunning[] = "Выполняется";
inline constexpr char _SSystemInfoFolderFailed[] = "Не удаётся создать каталог \"%s\".";
inline constexpr char _SSystemInfoCommandLine[] = "Командная строка: %s";
inline constexpr char _SSystemInfoCaption[] = "Сбор сведений о системе";
inline constexpr char _SSystemInfoWaiting[] =
    "Ожидание результатов сбора сведений о системе.\r\nЭто может занять несколько минут.";
inline constexpr char _SSystemInfoCancelled[] = "Выполнение отменено пользователем.";
inline constexpr char _SSystemInfoStartFailed[] =
    "Не удаётся запустить сбор сведений о системе. Команда:\r\n%s";
inline constexpr char _SSystemInfoDone[] = "Файл успешно сформирован и находится в каталоге: %s";
inline constexpr char _SSystemInfoFailed[] = "Не удаётся сформировать файл сведений о системе.";

// The program that writes the report; empty: this program itself. Tests
// name a stand-in.
extern std::string SystemReportProgram;

// The part of a file name made of Text: its letters, digits, "_" and "-",
// so that an owner id or a computer name cannot lead out of the folder.
std::string SystemReportNamePart(const std::string& Text);
// "<folder><yyyymmddhhnn>_<owner>_<computer>.txt".
std::string SystemReportFileName(const std::string& Folder, const std::string& OwnerId,
                                 const std::string& ComputerName);

// The second process's work: the report on this system into File (UTF-8),
// the disks of DataRoot among it. 0, or 1 when the file cannot be written.
int WriteSystemReport(const std::string& File, const std::string& DataRoot);

class TSystemInfoMenu : public TMenuWithConnection {
  KALO_CLASS(TSystemInfoMenu, TMenuWithConnection)
 public:
  explicit TSystemInfoMenu(TComponent* AOwner = nullptr);
  // "<start directory>DATA_SYSTEM/".
  const std::string& ReportFolder() const { return folder_; }
  bool DoActionExecute(const std::string& Name) override;
  // Enabled while the user's connection is connected.
  bool DoActionUpdate(const std::string& Name) override;

 private:
  void MakeReport();
  std::string folder_;
};
