/*
 * Checks what an exception object records when it is made, what can be attached to it afterwards,
 * and what survives being thrown. Construction reads the thread's errno, so the tests set that
 * just before making each object. Cloning and raising through a base pointer must keep the real
 * class, because handlers choose by it.
 */
#include "platform/rtl/exception.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace {

class TReportInfo : public TExceptionExtraInfoBase {
 public:
  int frames = 3;
};

TEST(ExceptionTest, MadeWithLogAndDumpFlagsAndTheThreadsLastSystemError) {
  errno = ENOENT;
  Exception e("сбой");
  EXPECT_EQ(e.Message(), "сбой");
  EXPECT_EQ(e.Flags(), 0x03);
  EXPECT_EQ(e.SystemErrorCode(), ENOENT);
  EXPECT_EQ(e.SystemErrorText(), SysErrorMessage(ENOENT));
  EXPECT_FALSE(e.SystemErrorText().empty());

  // With no system error the text is empty, not the system's message for code 0.
  errno = 0;
  Exception clean("x");
  EXPECT_EQ(clean.SystemErrorCode(), 0);
  EXPECT_EQ(clean.SystemErrorText(), "");

  // An OS error keeps its own code, whatever the thread's last error is.
  errno = ENOENT;
  EOSError os("y", EACCES);
  EXPECT_EQ(os.SystemErrorCode(), EACCES);
  EXPECT_EQ(os.SystemErrorText(), SysErrorMessage(EACCES));

  // Eight flag bits; indexes outside 0..7 read false and write nothing.
  for (int bit : {2, 7}) {
    e.SetExceptionFlag(bit, true);
    EXPECT_TRUE(e.GetExceptionFlag(bit));
  }
  e.SetExceptionFlag(0, false);
  // Bits 2 and 7 add 0x84 to the initial 0x03, making 0x87; clearing bit 0 leaves 0x86.
  EXPECT_EQ(e.Flags(), 0x86);
  e.SetExceptionFlag(8, true);
  e.SetExceptionFlag(-1, true);
  EXPECT_EQ(e.Flags(), 0x86);
  EXPECT_FALSE(e.GetExceptionFlag(8));
}

TEST(ExceptionTest, ContextExtraInfoAndPreviousTravelWithCopies) {
  Exception e("x");
  e.AppendContext("a;");
  e.AppendContext("b;");
  auto info = std::make_shared<TReportInfo>();
  e.SetExtraInfo(info);
  auto previous = std::make_exception_ptr(EConvertError("earlier"));
  e.SetPrevious(previous);
  try {
    e.Raise();
  } catch (const Exception& caught) {
    EXPECT_EQ(caught.Context(), "a;b;");
    // The pointer itself is compared: the caught exception shares the attached object and does not
    // duplicate it.
    EXPECT_EQ(caught.ExtraInfo(), info.get());
    EXPECT_EQ(caught.Previous(), previous);
  }
}

TEST(ExceptionTest, StoredExceptionsKeepTheirClass) {
  std::unique_ptr<Exception> stored = EConvertError("z").Clone();
  EXPECT_EQ(stored->ClassName(), "EConvertError");
  EXPECT_TRUE(stored->Is<Exception>());
  EXPECT_FALSE(stored->Is<EOSError>());
  // The static type here is Exception, so a plain throw of the dereferenced pointer would slice
  // the object and miss handlers for EConvertError.
  EXPECT_THROW(stored->Raise(), EConvertError);

  try {
    RaiseLastOSError(ENOENT);
  } catch (const EOSError& e) {
    EXPECT_EQ(e.Message(), "Системная ошибка. Код: 2.\r\n" + SysErrorMessage(ENOENT));
    EXPECT_EQ(e.SystemErrorCode(), ENOENT);
  }
}

}  // namespace
