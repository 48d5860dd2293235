// The document frame of binary fields: content types and the Scan command,
// the file dialogs and events, stored files, outside opening, clearing, the
// idle life of its view, and scanning through SANE's test backend.
#include "uiframework/forms/input/blob_input.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/idle/idle.h"
#include "core/sys/message_box.h"
#include "platform/classes/memory_dataset.h"
#include "platform/os/codepage.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/tb_items.h"
#include "platform/widgets/toolbars.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/dialog_answer.h"
#include "tests/support/modal_script.h"
#include "tests/support/sane_config.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/input/blob_controller.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/scan_utils.h"
#include "uiframework/forms/preview/open_file.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/shell/temp_file_deleter.h"

namespace {

std::string ImageBytes(const char* Format, int Quality = -1) {
  QImage image(24, 16, QImage::Format_RGB888);
  image.fill(QColor(30, 120, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, Format, Quality);
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::string FileText(const std::string& Name) {
  std::ifstream in(Name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A small view for the tests: the field's picture, when it holds one.
class TTestView : public TPanel {
 public:
  explicit TTestView(TField* Field) : TPanel(nullptr) {
    image_ = new TImage(this);
    image_->SetParent(this);
    image_->SetAlign(alClient);
    image_->SetStretch(true);
    QImage picture;
    const std::string bytes = ReadBlobBytes(Field);
    picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                         static_cast<int>(bytes.size()));
    if (!picture.isNull()) image_->Picture()->SetImage(picture);
  }

 private:
  TImage* image_;
};

// Builds a test view for image content and counts the builds.
struct ViewMaker {
  static inline int builds = 0;
  static void Make(void*, TComEvent& event) {
    auto* data = static_cast<TEvent_CreatePreviewControlForBLOB*>(event.Data);
    ++builds;
    std::string type;
    if (data->Provider != nullptr) data->Provider->GetContentType(data->Field, type);
    if (type != kContentTypeImage && type != kContentTypeText) return;
    data->Control = new TTestView(data->Field);
    event.Handled = true;
  }
  ViewMaker() {
    builds = 0;
    InstallAppEventHandler(kEvCreatePreviewControlForBLOB, ProcToEventHandler(&Make));
  }
  ~ViewMaker() { RemoveAppEventHandler(kEvCreatePreviewControlForBLOB, ProcToEventHandler(&Make)); }
};

// A provider of encoded text (the options carry the encoding).
class TOemTextProvider : public TContentTypeProvider {
 public:
  void GetContentType(TField*, TContentOptions& Options, std::string& ContentType) override {
    Options = {"encoding=cp866"};
    ContentType = kContentTypeText;
  }
};

// Saves a picture of a window into the test program's folder (and, when
// KALO_NOTES_PNG names a folder, a copy there to look at).
void Shot(TCustomForm* Form, const std::string& Name) {
  static TempDir dir;
  const std::string png = dir / Name;
  ASSERT_TRUE(Form->Widget()->grab().toImage().save(QString::fromStdString(png)));
  if (const char* notes = getenv("KALO_NOTES_PNG")) {
    std::filesystem::create_directories(notes);
    std::filesystem::copy_file(png, std::string(notes) + "/" + Name,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// The scan window's answers: pick a source (its index, -1: keep), then
// scan (or close without scanning).
std::function<void(TCustomForm*)> ScanStep(bool Scan, int Source = -1) {
  return [Scan, Source](TCustomForm* form) {
    if (Source >= 0) As<TComboBox>(form->FindComponent("ComboBox_Source"))->SetItemIndex(Source);
    Shot(form, "scan_window.png");
    if (Scan) As<TButton>(form->FindComponent("Button_Scan"))->Click();
    if (form->ModalResult() == 0) As<TButton>(form->FindComponent("Button_Close"))->Click();
  };
}

class BLOBInputTest : public WidgetsTest {
 protected:
  void SetUp() override {
    InstallFormsLibrary(true);
    // After the library, so that the test's views come before its own.
    views_.emplace();
    ds_->FieldDefs()->Add("Фамилия", ftString, 40);
    ds_->FieldDefs()->Add("Скан", ftBlob);
    ds_->FieldDefs()->Add("Заметки", ftMemo);
    source_->SetDataSet(ds_.get());
    files_->FieldDefs()->Add("ИмяФайла", ftString, 60);
    files_->FieldDefs()->Add("Расширение", ftString, 8);
    files_->FieldDefs()->Add("Данные", ftBlob);
    filesSource_->SetDataSet(files_.get());
    form_.SetBounds(0, 0, 800, 420);
    ds_->Open();
    ds_->Append();
    ds_->FieldByName("Фамилия")->SetAsString("Петрова");
    ds_->Post();
    files_->Open();
    files_->Append();
    files_->Post();
  }
  void TearDown() override {
    ShellVerbProc = nullptr;
    views_.reset();
    InstallFormsLibrary(false);
  }

  void SetBytes(TDataSet* DataSet, const char* Field, const std::string& Bytes) {
    DataSet->Edit();
    DataSet->FieldByName(Field)->SetAsString(Bytes);
    DataSet->Post();
  }
  void SetFile(const std::string& Name, const std::string& Ext, const std::string& Bytes) {
    files_->Edit();
    files_->FieldByName("ИмяФайла")->SetAsString(Name);
    files_->FieldByName("Расширение")->SetAsString(Ext);
    files_->FieldByName("Данные")->SetAsString(Bytes);
    files_->Post();
  }
  // An edit frame of the field, its controller's document frame.
  TDBInputCustomBLOB* Input(TDataSource* Source, const std::string& Field) {
    auto* frame = new TDBEditFrame(&form_);
    frame->SetParent(&form_);
    frame->SetBounds(0, 0, 780, 400);
    frame->SetCaption(Field);
    frame->SetFieldName(Field);
    frame->SetDataSource(Source);
    auto* input = dynamic_cast<TDBInputCustomBLOB*>(frame->Controller()->Control());
    EXPECT_NE(input, nullptr);
    return input;
  }
  // The idle time the frame's tasks wait for.
  void Settle(TComponent* Component) {
    form_.Show();
    TIdleManager* manager = GetIdleManager(Component);
    for (int i = 0; i < 8; ++i) manager->Perform();
  }
  bool Enabled(TDBInputCustomBLOB* Input, const char* Command) {
    TAction* action = Input->CommandAction(Command);
    action->Update();
    return action->Enabled();
  }

  Owned<TInMemoryDataSet> ds_ = MakeOwned<TInMemoryDataSet>();
  Owned<TDataSource> source_ = MakeOwned<TDataSource>();
  Owned<TInMemoryDataSet> files_ = MakeOwned<TInMemoryDataSet>();
  Owned<TDataSource> filesSource_ = MakeOwned<TDataSource>();
  TForm form_;
  std::optional<ViewMaker> views_;
};

TEST_F(BLOBInputTest, TheContentTypeDecidesTheViewAndWhetherScanningIsOffered) {
  struct Case {
    const char* what;
    bool files;  // the table of stored files
    const char* field;
    std::string bytes;
    const char* ext;  // "Расширение" of a stored file
    std::string type;
    std::string extension;
    bool view, scan;
  } cases[] = {
      {"memo", false, "Заметки", ImageBytes("JPEG"), "", kContentTypeText, "TXT", true, false},
      {"jpeg", false, "Скан", ImageBytes("JPEG"), "", kContentTypeImage, "JPG", true, true},
      {"png", false, "Скан", ImageBytes("PNG"), "", kContentTypeImage, "PNG", true, true},
      {"unknown", false, "Скан", "\x01\x02 no picture", "", "", "", false, true},
      {"stored pdf", true, "Данные", "%PDF-1.4\n", "PDF", "", "PDF", false, true},
      {"stored png", true, "Данные", ImageBytes("PNG"), "png", kContentTypeImage, "png", true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.files)
      SetFile("документ", c.ext, c.bytes);
    else
      SetBytes(ds_.get(), c.field, c.bytes);
    TDBInputCustomBLOB* input = Input(c.files ? filesSource_.get() : source_.get(), c.field);
    Settle(input);
    EXPECT_EQ(input->ContentType(), c.type);
    std::string ext;
    input->TryGetExtention(ext);
    EXPECT_EQ(ext, c.extension);
    EXPECT_EQ(input->InputControl() != nullptr, c.view);
    if (c.view) EXPECT_TRUE(input->InputControl()->Visible());
    EXPECT_EQ(Enabled(input, "Scan"), c.scan);
    EXPECT_TRUE(Enabled(input, "Load"));
    EXPECT_TRUE(Enabled(input, "Save"));
    EXPECT_EQ(Enabled(input, "FullScreen"), c.view);
    FreeObject(input->Parent());
  }
  // Encoded text keeps its options with the content type.
  SetBytes(ds_.get(), "Скан", "\x8f\xe0\xa8\xa2\xa5\xe2");
  TDBInputCustomBLOB* input = Input(source_.get(), "Скан");
  input->SetProvider(new TOemTextProvider());
  input->UpdateControl();
  Settle(input);
  EXPECT_EQ(input->ContentType(), std::string(kContentTypeText) + "\r\nencoding=cp866");
  EXPECT_FALSE(Enabled(input, "Scan"));
}

TEST_F(BLOBInputTest, TheViewIsBuiltOnlyWhenItMayHaveChanged) {
  SetBytes(ds_.get(), "Скан", ImageBytes("PNG"));
  auto* input = new TDBInputMultiCustomBLOB(&form_);
  input->SetParent(&form_);
  input->SetBounds(0, 0, 400, 300);
  input->SetProvider(new TContentTypeByContentProvider());
  input->SetFieldName("Скан");
  Settle(input);
  // Without a data source: nothing is built, the panel says so.
  input->UpdateControl();
  Settle(input);
  EXPECT_EQ(ViewMaker::builds, 0);
  EXPECT_EQ(input->ComponentPanel()->Caption(), _SNoData);
  input->SetDataSource(source_.get());
  Settle(input);
  ASSERT_EQ(ViewMaker::builds, 1);
  TWinControl* view = input->InputControl();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->Visible());
  EXPECT_EQ(input->ComponentPanel()->Caption(), "");
  // The same field name again asks for nothing.
  input->SetFieldName("Скан");
  Settle(input);
  EXPECT_EQ(ViewMaker::builds, 1);
  // A view of the same class again keeps the shown one.
  input->ResetControl();
  Settle(input);
  EXPECT_EQ(ViewMaker::builds, 2);
  EXPECT_EQ(input->InputControl(), view);
  EXPECT_TRUE(view->Visible());
  // Content without a view removes it.
  SetBytes(ds_.get(), "Скан", "nothing to show");
  input->ResetControl();
  Settle(input);
  EXPECT_EQ(input->InputControl(), nullptr);
}

TEST_F(BLOBInputTest, SavingOffersTheFieldsTypeAndWritesItsBytes) {
  const std::string jpeg = ImageBytes("JPEG");
  SetBytes(ds_.get(), "Скан", jpeg);
  TDBInputCustomBLOB* input = Input(source_.get(), "Скан");
  std::string filter;
  ASSERT_TRUE(input->GetDialogFilter(filter));
  EXPECT_EQ(filter, "*.JPG|*.JPG|Все файлы|*.*");
  EXPECT_EQ(input->GetDialogDefaultExt(), "JPG");
  TempDir dir;
  Answer<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->defaultSuffix(), "JPG");
    EXPECT_EQ(d->nameFilters().size(), 2);
    d->selectFile(QString::fromStdString(dir / "passport"));
    static_cast<QDialog*>(d)->accept();
  });
  ASSERT_TRUE(input->DoSave());
  EXPECT_EQ(FileText(dir / "passport.JPG"), jpeg);
  // Unknown bytes: no filter, no default extension.
  SetBytes(ds_.get(), "Скан", "\x01\x02");
  EXPECT_FALSE(input->GetDialogFilter(filter));
  EXPECT_EQ(input->GetDialogDefaultExt(), "");
}

TEST_F(BLOBInputTest, AFileTypeARefuserSaysNoToIsNotLoaded) {
  TempDir dir;
  const std::string png = ImageBytes("PNG");
  std::ofstream(dir / "photo.png", std::ios::binary) << png;
  TDBInputCustomBLOB* input = Input(filesSource_.get(), "Данные");
  // A stored file's load fills its name and extension.
  Answer<QFileDialog>([&](QFileDialog* d) {
    d->selectFile(QString::fromStdString(dir / "photo.png"));
    static_cast<QDialog*>(d)->accept();
  });
  ASSERT_TRUE(input->DoLoad());
  EXPECT_EQ(files_->FieldByName("Данные")->AsString(), png);
  EXPECT_EQ(files_->FieldByName("ИмяФайла")->AsString(), "photo.png");
  EXPECT_EQ(files_->FieldByName("Расширение")->AsString(), "PNG");
  files_->Cancel();
  InstallEventHandler(
      input, kEvDBInputBLOBCheckFileType, ProcToEventHandler([](void*, TComEvent& event) {
        static_cast<TEvent_DBInputBLOB_CheckFileType*>(event.Data)->Accepted = false;
      }));
  Answer<QFileDialog>([&](QFileDialog* d) {
    d->selectFile(QString::fromStdString(dir / "photo.png"));
    static_cast<QDialog*>(d)->accept();
  });
  try {
    input->DoLoad();
    FAIL() << "loaded";
  } catch (Exception& e) {
    EXPECT_EQ(e.Message(), _SFileTypeNotSupported);
  }
  EXPECT_EQ(files_->State(), dsBrowse);
  EXPECT_TRUE(files_->FieldByName("Данные")->IsNull());
}

TEST_F(BLOBInputTest, ClearingAsksFirst) {
  SetBytes(ds_.get(), "Скан", ImageBytes("PNG"));
  TDBInputCustomBLOB* input = Input(source_.get(), "Скан");
  static std::vector<std::string> asked;
  static int answer = kMbResultNo;
  asked.clear();
  TMessageBoxWindowProc saved = MessageBoxWindowProc;
  MessageBoxWindowProc = [](const std::string& text, int, int) {
    asked.push_back(text);
    return answer;
  };
  EXPECT_TRUE(Enabled(input, "Clear"));
  input->DoClear();
  EXPECT_FALSE(ds_->FieldByName("Скан")->IsNull());
  answer = kMbResultYes;
  input->DoClear();
  EXPECT_TRUE(ds_->FieldByName("Скан")->IsNull());
  MessageBoxWindowProc = saved;
  EXPECT_EQ(asked, (std::vector<std::string>(2, _SConfirmClearField)));
  EXPECT_FALSE(Enabled(input, "Clear"));
  EXPECT_FALSE(Enabled(input, "Save"));
}

TEST_F(BLOBInputTest, OnlyDocumentsThatCannotRunAreOpenedOutside) {
  struct Opened {
    std::string verb, path, bytes;
    mode_t mode = 0;
  };
  static std::vector<Opened> opened;
  opened.clear();
  ShellVerbProc = [](const std::string& Verb, const std::string& Path) {
    struct stat st {};
    stat(Path.c_str(), &st);
    opened.push_back({Verb, Path, FileText(Path), st.st_mode});
    return 0;
  };
  TDBInputCustomBLOB* input = Input(filesSource_.get(), "Данные");
  struct Case {
    const char* name;
    const char* ext;
    std::string bytes;
  } refused[] = {
      {"setup.exe", "EXE", "MZ\x90\x00\x03"},
      {"run.sh", "sh", "echo hi\n"},
      {"start", "desktop", "[Desktop Entry]\nType=Application\nExec=xterm\n"},
      {"счёт.pdf", "pdf", "#!/bin/sh\nrm -rf ~\n"},
      {"elf", "pdf",
       std::string("\x7f"
                   "ELF\x02\x01\x01\x00",
                   8) +
           std::string(64, '\0')},
      {"обход", "pdf;sh", "%PDF-1.4\n"},
  };
  for (const Case& c : refused)
    for (bool edit : {false, true}) {
      SetFile(c.name, c.ext, c.bytes);
      EXPECT_THROW(input->DoShellOpen(edit), Exception) << c.name << (edit ? " edit" : " open");
    }
  EXPECT_TRUE(opened.empty());
  const std::string pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
  SetFile("счёт", "pdf", pdf);
  const size_t before = TempFilesToDelete().size();
  input->DoShellOpen(false);
  input->DoShellOpen(true);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].verb, "open");
  EXPECT_EQ(opened[1].verb, "edit");
  for (const Opened& o : opened) {
    EXPECT_EQ(o.path.substr(o.path.size() - 4), ".pdf");
    EXPECT_EQ(o.bytes, pdf);
    EXPECT_EQ(o.mode & 0111, 0u) << o.path;
  }
  EXPECT_EQ(TempFilesToDelete().size(), before + 2);
  DeleteAllTempFiles();
  for (const Opened& o : opened) EXPECT_FALSE(std::filesystem::exists(o.path));
  EXPECT_TRUE(IsExecutableDocument("Desktop", ""));
  EXPECT_FALSE(IsExecutableDocument("pdf", pdf));
  EXPECT_EQ(SafeDocumentExtension(".jpeg"), "jpeg");
  EXPECT_EQ(SafeDocumentExtension("toolongext"), "");
  EXPECT_EQ(SafeDocumentExtension("a/b"), "");
}

// A view's toolbar with one command, from the RTF bar's stored frame.
class TOneCommandBar : public TAbstractToolBar {
 public:
  TOneCommandBar(TDBInputCustomBLOB* Input, TControl* View) : TAbstractToolBar(Input, View) {
    Build("{E2585488-43DA-4616-A29F-06E609BB534A}");
  }
  int executed = 0;

 protected:
  std::string GetKnownActions() override { return "\rEditRTF\r"; }
  void DoActionExecute(TCustomAction* Action) override {
    if (Action->Name() == "Action_EditRTF") ++executed;
  }
};

TEST_F(BLOBInputTest, AViewsToolbarJoinsTheFrameAndGoesWithTheView) {
  SetBytes(ds_.get(), "Скан", ImageBytes("PNG"));
  TDBInputCustomBLOB* input = Input(source_.get(), "Скан");
  Settle(input);
  TWinControl* view = input->InputControl();
  ASSERT_NE(view, nullptr);
  auto* bar = new TOneCommandBar(input, view);
  EXPECT_EQ(bar->ToolBar()->Parent(), input->Dock());
  EXPECT_GT(bar->ToolBar()->Left(), As<TControl>(input->FindComponent("TBXToolbar2"))->Left());
  TMenuItem* item = nullptr;
  ASSERT_TRUE(FindTbxItemByName(input->PopupMenu()->Items(), "TBXItem_EditRTF", item));
  EXPECT_EQ(item->Parent(), input->PopupMenu()->Items());
  item->Click();
  EXPECT_EQ(bar->executed, 1);
  EXPECT_EQ(input->FindComponent("ToolBarForRTF"), bar);  // named as its stored root
  input->SetInputControl(nullptr);                        // the view goes, and its toolbar with it
  EXPECT_EQ(input->FindComponent("ToolBarForRTF"), nullptr);
  EXPECT_FALSE(FindTbxItemByName(input->PopupMenu()->Items(), "TBXItem_EditRTF", item));
}

// ---- scanning -------------------------------------------------------------------

TEST_F(BLOBInputTest, AnyNameScansAndAClosedWindowGivesNothing) {
  SaneConfig sane(2);
  EXPECT_EQ(GetScannerNames(), (std::vector<std::string>{"frontend-tester", "frontend-tester"}));
  for (const char* name : {"", "Нет такого сканера", "frontend-tester"}) {
    ModalScript script({ScanStep(true)});
    Owned<TBitmap> bitmap;
    TwainCaptureByName(name, nullptr, {}, true, bitmap);
    EXPECT_EQ(script.Done(), 1u);
    ASSERT_NE(bitmap, nullptr) << name;
    EXPECT_EQ(bitmap->Width(), 157);
    EXPECT_EQ(bitmap->Height(), 196);
  }
  ModalScript script({ScanStep(false)});
  Owned<TBitmap> bitmap;
  EXPECT_NO_THROW(TwainCaptureByName("", nullptr, {}, true, bitmap));
  EXPECT_EQ(bitmap, nullptr);
}

TEST_F(BLOBInputTest, AFeederDeliversEveryPageToTheCallback) {
  SaneConfig sane(1);
  int pages = 0;
  ModalScript script({ScanStep(true, 1)});
  Owned<TBitmap> bitmap;
  TwainCaptureDefault(
      nullptr,
      [&](TBitmap* page) {
        ++pages;
        EXPECT_EQ(page->Width(), 157);
      },
      false, bitmap);
  EXPECT_EQ(pages, 10);  // the test feeder holds ten sheets
  EXPECT_EQ(bitmap, nullptr);
}

TEST_F(BLOBInputTest, WithoutAScannerTheUserIsTold) {
  SaneConfig sane(0);
  Owned<TBitmap> bitmap;
  try {
    TwainCaptureByName("", nullptr, {}, true, bitmap);
    FAIL() << "scanned";
  } catch (EError& e) {
    EXPECT_EQ(e.Message(), _SNoScannerInstalled);
  }
}

TEST_F(BLOBInputTest, TheChosenScannerIsTheDefault) {
  SaneConfig sane(2);
  ModalScript script({[](TCustomForm* form) {
    As<TListBox>(form->FindComponent("ListBox_Scanners"))->SetItemIndex(1);
    Shot(form, "select_scanner.png");
    As<TButton>(form->FindComponent("Button_OK"))->Click();
  }});
  std::string chosen;
  EXPECT_TRUE(TwainSelectSource(nullptr, &chosen));
  EXPECT_EQ(chosen, "frontend-tester");
  TStringList names;
  GetTwainSourceList(&names);
  EXPECT_EQ(names.Count(), 2);
}

TEST_F(BLOBInputTest, AScannedPageIsStoredAsAJpegOfTheConfiguredQuality) {
  SaneConfig sane(1);
  ASSERT_EQ(cnf_var_ScanJPEGQuality, 65);
  auto* surname = new TDBEditFrame(&form_);
  surname->SetParent(&form_);
  surname->SetBounds(0, 0, 780, 46);
  surname->SetCaption("Фамилия");
  surname->SetFieldName("Фамилия");
  surname->SetDataSource(source_.get());
  TDBInputCustomBLOB* input = Input(source_.get(), "Скан");
  input->Parent()->SetBounds(0, 50, 780, 360);
  QImage scanned;
  InstallEventHandler(
      input, kEvDBInputBLOBLoadBitmap,
      ProcToEventHandler(&scanned, [](void* out, TComEvent& event) {
        *static_cast<QImage*>(out) =
            static_cast<TEvent_DBInputBLOB_LoadBitmap*>(event.Data)->Bitmap->Image();
      }));
  ModalScript script({ScanStep(true)});
  ASSERT_TRUE(input->DoScan());
  const std::string stored = ds_->FieldByName("Скан")->AsString();
  QByteArray expected;
  QBuffer buffer(&expected);
  buffer.open(QIODevice::WriteOnly);
  scanned.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPEG", 65);
  EXPECT_EQ(stored, std::string(expected.constData(), static_cast<size_t>(expected.size())));
  QImage back;
  ASSERT_TRUE(back.loadFromData(reinterpret_cast<const uchar*>(stored.data()),
                                static_cast<int>(stored.size())));
  EXPECT_EQ(back.size(), QSize(157, 196));
  ds_->Post();
  // The guest's card with the page in its document frame.
  Settle(input);
  ASSERT_NE(input->InputControl(), nullptr);
  Shot(&form_, "guest_card_scan.png");
  // Full screen: the same field in a window of its own, closed by Esc.
  ModalScript full({[](TCustomForm* form) {
    for (int i = 0; i < 20; ++i) {
      GetIdleManager(nullptr)->Perform();
      QCoreApplication::processEvents();
    }
    Shot(form, "full_screen.png");
    form->SetModalResult(mrCancel);
  }});
  EXPECT_TRUE(Enabled(input, "FullScreen"));
  input->DoFullScreen();
  EXPECT_EQ(full.Done(), 1u);
}

}  // namespace
