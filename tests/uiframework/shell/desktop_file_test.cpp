// The desktop file: its bytes, reading it back, what a file from outside may
// not do, and a writer killed at each step.
#include "uiframework/shell/desktop_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/classes/memory_stream.h"
#include "platform/os/fault_fs.h"
#include "tests/support/child_process.h"
#include "tests/support/damaged_copies.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/xml_dom.h"

namespace {

// A window factory as a window kind keeps it: where the window stood.
class TPlainWindowFactory : public factory::tSComponent {
  KALO_CLASS(TPlainWindowFactory, factory::tSComponent)
 public:
  using factory::tSComponent::tSComponent;
  TPlainWindowFactory() : factory::tSComponent(nullptr) {}
  std::string Title() const { return title_; }
  void SetTitle(const std::string& v) { title_ = v; }
  int32_t Left() const { return left_; }
  void SetLeft(int32_t v) { left_ = v; }
  int32_t Width() const { return width_; }
  void SetWidth(int32_t v) { width_ = v; }

 private:
  std::string title_;
  int32_t left_ = 0, width_ = 0;
};
KALO_PUBLISHED(TPlainWindowFactory) {
  // The names and the order given here are those of the property lines in the expected file:
  // Title, Left, Width.
  p.Property("Title", &TPlainWindowFactory::Title, &TPlainWindowFactory::SetTitle);
  p.Property("Left", &TPlainWindowFactory::Left, &TPlainWindowFactory::SetLeft).Default(0);
  p.Property("Width", &TPlainWindowFactory::Width, &TPlainWindowFactory::SetWidth).Default(0);
}

// Not a window factory: a desktop file may not create it.
class TStrangeComponent : public factory::tSComponent {
  // Shares its base class with the factory above, so its refusal can rest only on the missing
  // registration as a window factory.
  KALO_CLASS(TStrangeComponent, factory::tSComponent)
 public:
  TStrangeComponent() : factory::tSComponent(nullptr) {}
};

std::string TwoWindowFile() {
  // Reading accepts only window classes registered this way. Several tests in this process come
  // through here, so registering the same class again has to be harmless.
  RegisterDesktopWindowFactory(TPlainWindowFactory::StaticClass());
  TDesktopFactory desk;
  desk.SetWidth(1000);
  desk.SetHeight(800);
  desk.SetCaption("Гости");
  desk.SetFocusedWindowName("Window2");
  // Raw bytes, one of them outside ASCII; the file holds them as the hex text 0102FE.
  desk.SetDockInfo(std::string("\x01\x02\xFE", 3));
  for (int i = 1; i <= 2; ++i) {
    // The desktop becomes the owner, which puts the window among the components it writes and
    // leaves nothing to delete here.
    auto* w = new TPlainWindowFactory(&desk);
    w->SetName("Window" + std::to_string(i));
    w->SetTitle("Окно " + std::to_string(i));
    w->SetLeft(10 * i);
    w->SetWidth(400);
  }
  TMemoryStream binary;
  const std::string bytes = DesktopFactoryToBinary(&desk);
  binary.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  // Writing leaves the position at the end, and the conversion reads from the current position.
  binary.SetPosition(0);
  return DesktopBinaryToFile(binary);
}

// The way back: file text to binary, binary to objects. The caller owns the returned desktop.
TDesktopFactory* ReadFile(const std::string& file) {
  TMemoryStream binary;
  const std::string bytes = DesktopFileToBinary(file);
  binary.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  binary.SetPosition(0);
  return DesktopFactoryFromBinary(binary);
}

// The expected file: UTF-8 (u8 literals, untouched by the narrow code
// page), lines joined with CR LF.
std::string Golden() {
  // Integer types follow the size of the value: 10 and 20 fit a signed byte and are written as
  // shortint, while 400, 800 and 1000 need smallint.
  const char8_t* lines[] = {
      u8R"(<?xml version="1.0" encoding="utf-8"?>)",
      u8R"(<DeskTop>)",
      u8R"(  <Container is="serialized object" name="Workspace" class="TDesktopFactory">)",
      u8R"(    <property name="Width" type="smallint" value="1000"/>)",
      u8R"(    <property name="Height" type="smallint" value="800"/>)",
      u8R"(    <property name="Caption" type="string" value="Гости"/>)",
      u8R"(    <property name="FocusedWindowName" type="string" value="Window2"/>)",
      u8R"(    <property name="DockInfo" type="binary">0102FE</property>)",
      u8R"(    <object name="Window1" class="TPlainWindowFactory">)",
      u8R"(      <property name="Title" type="string" value="Окно 1"/>)",
      u8R"(      <property name="Left" type="shortint" value="10"/>)",
      u8R"(      <property name="Width" type="smallint" value="400"/>)",
      u8R"(    </object>)",
      u8R"(    <object name="Window2" class="TPlainWindowFactory">)",
      u8R"(      <property name="Title" type="string" value="Окно 2"/>)",
      u8R"(      <property name="Left" type="shortint" value="20"/>)",
      u8R"(      <property name="Width" type="smallint" value="400"/>)",
      u8R"(    </object>)",
      u8R"(  </Container>)",
      u8R"(</DeskTop>)",
  };
  std::string text;
  // The last line ends with CR LF too, so the file closes with a line break.
  for (const char8_t* line : lines)
    text += reinterpret_cast<const char*>(line) + std::string("\r\n");
  return text;
}

TEST(DesktopFile, TwoWindowsGiveTheStoredBytesAndReadBack) {
  const std::string file = TwoWindowFile();
  EXPECT_EQ(file, Golden());
  Owned<TDesktopFactory> read(ReadFile(file));
  EXPECT_EQ(read->Name(), "Workspace");
  EXPECT_EQ(read->Width(), 1000);
  EXPECT_EQ(read->Height(), 800);
  EXPECT_EQ(read->Caption(), "Гости");
  EXPECT_EQ(read->FocusedWindowName(), "Window2");
  EXPECT_EQ(read->DockInfo(), std::string("\x01\x02\xFE", 3));
  ASSERT_EQ(read->ComponentCount(), 2);
  // The cast shows that the registered class itself was created; index 1 being Window2 shows that
  // the order of the windows is kept.
  auto* second = dynamic_cast<TPlainWindowFactory*>(read->Components(1));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Title(), "Окно 2");
  EXPECT_EQ(second->Left(), 20);
}

// Texts with bytes that XML cannot hold (a caption pasted from elsewhere, a
// title with a tab) are written so that the file reads back.
TEST(DesktopFile, ControlBytesInTextsReadBack) {
  RegisterDesktopWindowFactory(TPlainWindowFactory::StaticClass());
  std::string caption = "Гости";
  // All control bytes but zero. Tab, CR and LF are legal in XML, but a parser turns them into
  // spaces inside an attribute unless they are escaped, so they need care as well.
  for (int c = 1; c < 32; ++c) caption += static_cast<char>(c);
  TDesktopFactory desk;
  desk.SetCaption(caption);
  auto* w = new TPlainWindowFactory(&desk);
  w->SetName("Window1");
  w->SetTitle("Окно\x01\t1\x1F");
  TMemoryStream binary;
  const std::string bytes = DesktopFactoryToBinary(&desk);
  binary.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  binary.SetPosition(0);
  Owned<TDesktopFactory> read(ReadFile(DesktopBinaryToFile(binary)));
  EXPECT_EQ(read->Caption(), caption);
  ASSERT_EQ(read->ComponentCount(), 1);
  EXPECT_EQ(dynamic_cast<TPlainWindowFactory*>(read->Components(0))->Title(), "Окно\x01\t1\x1F");
}

TEST(DesktopFile, TheFirstContainerUnderAnyRoot) {
  std::string file = TwoWindowFile();
  // Puts the container one level deeper under a root of another name; the reader looks for the
  // container and does not depend on what surrounds it.
  file.replace(file.find("<DeskTop>"), 9, "<Other><Wrap>");
  file.replace(file.find("</DeskTop>"), 10, "</Wrap></Other>");
  Owned<TDesktopFactory> read(ReadFile(file));
  EXPECT_EQ(read->ComponentCount(), 2);
}

TEST(DesktopFile, OutsideFilesAreRefused) {
  const std::string good = TwoWindowFile();
  std::string strange = good;
  // Changes the first match only, so Window1 gets the foreign class and Window2 stays valid: one
  // class that is not allowed refuses the whole file.
  strange.replace(strange.find("TPlainWindowFactory"), 19, "TStrangeComponent");
  RegisterClass(TStrangeComponent::StaticClass());  // known by name, still not allowed
  // The class is allowed as a window, but the outermost container has to be a desktop.
  const std::string notDesktop =
      "<DeskTop><Container is=\"serialized object\" name=\"W\" class=\"TPlainWindowFactory\">"
      "<property name=\"Title\" type=\"string\" value=\"x\"/></Container></DeskTop>";
  const std::string entity =
      "<?xml version=\"1.0\"?>\r\n<!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
      "\r\n<DeskTop><Container is=\"serialized object\" name=\"Workspace\" "
      "class=\"TDesktopFactory\"><property name=\"Caption\" type=\"string\" value=\"&x;\"/>"
      "</Container></DeskTop>";
  EXPECT_THROW(Owned<TDesktopFactory>(ReadFile(strange)), EObjectXML);
  // Refused by the parser already, hence another exception class than in the other cases, where
  // the XML is well formed and its content is at fault.
  EXPECT_THROW(Owned<TDesktopFactory>(ReadFile(entity)), EDOMParseError);
  EXPECT_THROW(Owned<TDesktopFactory>(ReadFile("<?xml version=\"1.0\"?><DeskTop><Box/></DeskTop>")),
               EObjectXML);
  EXPECT_THROW(Owned<TDesktopFactory>(ReadFile(notDesktop)), EObjectXML);
}

TEST(DesktopFile, DamagedFilesRaiseAndNeverCrash) {
  ForEachDamagedCopy(TwoWindowFile(), {0x01, 0x20}, [](const std::string& bad) {
    try {
      // A damaged copy may still be readable, so both outcomes pass; the owner frees whatever was
      // read. An exception outside the Exception family would fail the test.
      Owned<TDesktopFactory>(ReadFile(bad));
    } catch (const Exception&) {
    }
  });
}

TEST(DesktopFile, AKilledWriterLeavesAWholeFile) {
  TempDir dir;
  const std::string path = dir / "desk.wds";
  const std::string before = TwoWindowFile();
  std::string after = before;
  after.replace(after.find("value=\"10\""), 11, "value=\"99\"");
  uint64_t changes = 0;
  {
    // A first write that only counts the changes made to the file system. The block ends the
    // replacement before the loop starts.
    os::FaultFileSystem count;
    os::ScopedFileSystem scoped(&count);
    WriteDesktopFile(path, after);
    changes = count.ChangeCount();
  }
  ASSERT_GE(changes, 3u);
  // Differs from 0, so the exit status tells a writer stopped at the chosen change from one that
  // finished; other statuses fail the test.
  constexpr int kKilled = 42;
  // Goes one past the counted changes, so that a writer which is not stopped can be seen too.
  for (uint64_t n = 1; n <= changes + 1; ++n) {
    // Puts the old content back, so that each turn starts from the same whole file.
    WriteDesktopFile(path, before);
    ChildProcess writer([&] {
      os::FaultFileSystem faults;
      os::ScopedFileSystem scoped(&faults);
      // Leaves the process just before change n without running destructors or flushing buffers,
      // as a killed program would. This has to happen in a child, or the test itself would end.
      faults.BeforeChange(n, [] { _exit(kKilled); });
      WriteDesktopFile(path, after);
    });
    const int status = writer.Join();
    ASSERT_TRUE(status == kKilled || status == 0) << n;
    // Qualified because ReadFile in this namespace parses a desktop, while here the raw bytes are
    // compared.
    const std::string found = testsupport::ReadFile(path);
    EXPECT_TRUE(found == before || found == after) << n;
    // A writer that reports success must have put the new content in place; the old one would pass
    // the check above but not this one.
    if (status == 0) {
      EXPECT_EQ(found, after) << n;
    }
  }
  // The folder does not exist: the writer raises an error and does not create it.
  EXPECT_THROW(WriteDesktopFile(dir / "нет/стол.wds", before), EFCreateError);
}

}  // namespace
