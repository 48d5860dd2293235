#include "dbui/forms/text_viewer.h"

#include "core/exceptions/exceptions.h"
#include "platform/os/codepage.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "uiframework/forms/shell/frame_dialogs.h"

void ShowTextFileInMemo(const std::string& FileName, const std::string& Caption, bool Oem) {
  std::string bytes;
  if (int err = os::ReadWholeFile(*os::CurrentFileSystem(), FileName, &bytes); err != 0)
    throw EError(Format("Не удалось прочитать файл \"%s\": %s", FileName.c_str(),
                        os::ErrorText(err).c_str()));
  ShowMemoForm(Caption, Oem ? os::OemToAnsi(bytes) : bytes, false);
}

void ShowAnsiFileInMemo(const std::string& FileName, const std::string& Caption, bool) {
  ShowTextFileInMemo(FileName, Caption, false);
}
