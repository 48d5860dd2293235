// The program of the export packager: its main form is a progress window
// that runs one packing when the application starts and then ends the
// program. The signer starts it with the command line
//
//   <database .KST> <folder of the signed notifications> [--signer-wnd:N] [debug]
//
// (the last two in either order, "debug" in any letter case) and receives
// the summary on the local socket "kalo-signer-N" of the user's run-time
// folder: the text in code page 1251 with its terminating zero. N is
// decimal digits only; anything else means no signer to tell.
//
// The program runs unattended: an exception of the run is written to the
// program log and ends the program instead of waiting in a message box.
#pragma once

#include <string>
#include <vector>

#include "guestdomain/export/packager.h"
#include "uiframework/forms/shell/progress_forms.h"

inline constexpr char _SPackagerWrongParams[] = "Неверное количество параметров командной строки";

class TPackagerMainForm : public TFormProgress {
  KALO_CLASS(TPackagerMainForm, TFormProgress)
 public:
  explicit TPackagerMainForm(TComponent* AOwner = nullptr);
  ~TPackagerMainForm() override;

  // Reads Args (the program's name first): raises the logged EError
  // _SPackagerWrongParams unless 2 to 4 parameters follow.
  void ProcessCommandLine(const std::vector<std::string>& Args);
  // A new progress bound to the form's bar, text and hidden cancel button,
  // showing "Подготовка к упаковке файлов".
  void SetupProgress();
  // The packing run with the parameters read; returns its summary.
  std::string RunPacking();

  // The signer's socket number, 0 when none.
  uint64_t SignerWindow = 0;
  std::string DatabaseFile;
  std::string SourceDir;

 private:
  void hnd_ReadStationName(TComEvent& event);
  void hnd_AllowUnknownStation(TComEvent& event);
  void hnd_ApplicationRun(TComEvent& event);
  void hnd_ApplicationException(TComEvent& event);
  void SetupHandlers(bool Install);

  Owned<tProgress> progress_;
};

// The signer's socket number of "--signer-wnd:N": N when it is decimal
// digits only (and fits), else 0.
uint64_t ParseSignerWindow(const std::string& Parameter);

// The program's entry: remembers the class, switches debug mode on for a
// parameter "debug", runs the application with TPackagerMainForm and logs
// "Выход"; an exception is logged as "Необработанное исключение при
// подготовке к упаковке: <class>: <message>".
void ExecutePackagerApplication(const TPackagerClass& PackagerClass);

// The command line the form reads: the process's own (in code page 1251)
// unless a caller set another.
std::vector<std::string> PackagerCommandLine();
void SetPackagerCommandLine(const std::vector<std::string>& Args);
