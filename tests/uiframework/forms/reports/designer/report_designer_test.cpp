// The report designer over hand-made reports and the demo guest list: the
// grid mirrors the report at every zoom, cells follow their fields, a
// missing file opens as a new report, saving replaces the file only with a
// whole report (a simulated crash at every step), and a report kept with
// its template saves as their archive and opens again.
#include "uiframework/forms/reports/designer/report_designer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/bus/bus.h"
#include "core/refs/safe_ref.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/components/factory.h"
#include "kalo_test_paths.h"
#include "platform/classes/actions.h"
#include "platform/classes/component_text.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/fault_fs.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/demo_root.h"
#include "tests/support/file_bytes.h"
#include "tests/support/modal_script.h"
#include "tests/support/tabbed_desktops.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/forms/input/edit_validators.h"
#include "uiframework/forms/reports/banded/ar_edit_rep.h"
#include "uiframework/reports/report_storage.h"
#include "uiframework/reports/report_template_archive.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

// The tests build reports from lists of FieldSpec, open them in designer windows, and compare the
// grid with the fields and the saved files with the bytes of the report writer. Dialogs and Boxes
// replace the file dialog and the message box for as long as an object of theirs lives, noting
// what was asked and giving the prepared answer. Forms made by CreateReportDesignerForm are owned
// by the test, while those from DesignReport live on the fixture's tabbed desktops. A closed form
// is deleted later, so Settle has to run before a test checks whether it is gone.
struct FieldSpec {
  std::string text;
  // The print length in grid steps, one byte wide, so at most 255. At full size a step is 8
  // pixels.
  uint8_t visLen;
  // With no flags the cell is aligned to the left.
  uint32_t flags = 0;
};

// A report of constant texts, one line per entry.
tFSCol* ReportOf(const std::vector<std::vector<FieldSpec>>& lines) {
  // The caller takes over the report, either in an Owned or by passing it on to a designer form.
  auto* report = NewEmptyReport();
  for (const auto& fields : lines) {
    tFFStr* line = report->AddLine(new tFFStr());
    for (const FieldSpec& f : fields) {
      auto* field = new tRFStr();
      field->StrData = f.text;
      field->VisLen = f.visLen;
      field->VisFlag = f.flags;
      line->AddField(field);
    }
  }
  return report;
}

// Returns the whole content wherever the position stood, and leaves the position at the end; a
// later reader has to rewind first.
std::string Bytes(TStream& stream) {
  std::string bytes(static_cast<size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

// Gives the bytes a plain save of this report should put into a file, for comparison with what the
// designer wrote.
std::string ReportBytes(tFSCol* report) {
  TMemoryStream stream;
  SaveReportToStream(report, stream);
  return Bytes(stream);
}

// Replaces the content of an existing file. The stream is a temporary, so the file is closed when
// the statement ends and can be opened right after.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// What the save and open dialogs were asked, and the answer they give.
struct Dialogs {
  // The hook lambda captures nothing and finds the live object through this pointer. A second
  // Dialogs at the same time would take the first one's place.
  static Dialogs*& Current() {
    static Dialogs* current = nullptr;
    return current;
  }
  Dialogs() : saved_(OpenSaveDialogProc) {
    Current() = this;
    OpenSaveDialogProc = [](TOpenSaveDialog& d) {
      Dialogs* self = Current();
      // The request is noted before the answer is looked at, so cancelled dialogs are counted too.
      self->asked.push_back(d);
      if (self->answer.empty()) return false;
      d.FileName = self->answer;
      return true;
    };
  }
  ~Dialogs() {
    OpenSaveDialogProc = saved_;
    Current() = nullptr;
  }
  std::vector<TOpenSaveDialog> asked;
  std::string answer;  // empty: cancelled

 private:
  TOpenSaveDialogProc saved_;
};

struct Boxes {
  // The answer is static and outlives a Boxes object. The constructor clears the texts but not
  // this, so a test sets it before the step that asks.
  static int& Answer() {
    static int answer = kMbResultCancel;
    return answer;
  }
  static std::vector<std::string>& Texts() {
    static std::vector<std::string> texts;
    return texts;
  }
  Boxes() : saved_(MessageBoxWindowProc) {
    Texts().clear();
    MessageBoxWindowProc = [](const std::string& text, int, int) {
      Texts().push_back(text);
      return Answer();
    };
  }
  ~Boxes() { MessageBoxWindowProc = saved_; }

 private:
  TMessageBoxWindowProc saved_;
};

class ReportDesigner : public WidgetsTest, public TabbedDesktopsHost {
 protected:
  void SetUp() override {
    InstallReportFactoryAnswer();
    OpenDesktops();
  }
  void TearDown() override { CloseDesktops(); }
  static void Settle() {
    // Handling one event may post others, hence several rounds.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    // Outside a running event loop processEvents leaves deferred deletions in the queue, so they
    // are sent explicitly; without this a closed form would still exist.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static TAREditRep* Grid(TReportDesignerForm* form) { return form->Designer->EditGrid; }
  // The second panel shows the selected cell as band and cell, both counted from 1.
  static std::string Status(TReportDesignerForm* form) {
    return form->Designer->StatusPanel()->PanelText(1);
  }
  TempDir dir_;
};

TEST_F(ReportDesigner, AMissingFileOpensAsANewReportAndClosingAsksToSaveIt) {
  Dialogs dialogs;
  Boxes boxes;
  const std::string file = dir_.path() + "/GUESTS.rwf";
  TReportDesignerForm* form = DesignReport(file, nullptr, false);
  tReportDesigner* designer = form->Designer;
  // There is nothing on disk yet, so the new report counts as modified from the start and closing
  // it asks.
  EXPECT_TRUE(designer->Modified);
  EXPECT_EQ(form->Caption(), "Редактор отчетов: \"GUESTS.rwf\"");
  EXPECT_EQ(Grid(form)->GetBandCount(), 0) << "no lines, no bands";
  EXPECT_EQ(Status(form), "1:1");
  EXPECT_EQ(container_->GetActiveDesktop()->GetWindowCount(), 1);

  Owned<TSafeRef> alivePtr = MakeOwned<TSafeRef>();
  TSafeRef& alive = *alivePtr;
  // The form may be deleted by a Close, after which its pointer must not be used; the safe
  // reference can still tell whether it exists.
  alive.set_Instance(form);
  // Yes asks for the file (preset with the bare name); cancelled, the
  // window stays. Cancel keeps it too; No closes without saving.
  Boxes::Answer() = kMbResultYes;
  form->Close();
  Settle();
  // The answer of Dialogs is still empty here, so this dialog was cancelled, and the close along
  // with it.
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].FileName, "GUESTS.rwf");
  EXPECT_EQ(dialogs.asked[0].DefaultExt, ".rwf");
  EXPECT_TRUE(dialogs.asked[0].Save);
  EXPECT_EQ(boxes.Texts().back(), "Отчет изменен. Сохранить его?");
  EXPECT_TRUE(alive.Assigned());
  Boxes::Answer() = kMbResultCancel;
  form->Close();
  Settle();
  EXPECT_TRUE(alive.Assigned());
  EXPECT_FALSE(std::filesystem::exists(file));
  Boxes::Answer() = kMbResultNo;
  form->Close();
  Settle();
  EXPECT_FALSE(alive.Assigned());
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ReportDesigner, CellsMirrorTheFieldsAtEveryZoom) {
  tFSCol* report = ReportOf(
      {{{"Гость", 0}, {"Фамилия", 10}, {"Номер", 4, fvCenter}}, {{"Итого", 6, fvRightTrim}}});
  tARField* wide = report->Line(0)->Field(1);
  TReportDesignerForm* form = CreateReportDesignerForm(report, "", "", false, nullptr);
  // The form is not placed on a desktop, so the test frees it, and the report with it.
  Owned<TReportDesignerForm> owned(form);
  tReportDesigner* d = form->Designer;
  TARRep* rep = Grid(form)->Rep();
  ASSERT_EQ(rep->BandCount(), 2);
  EXPECT_EQ(rep->Font().Charset, 255);
  struct Cell {
    int band, cell;
    int width;
    THAlign align;
    std::string value;
  };
  // Widths are steps of 8 pixels: 10 gives 80, 4 gives 32, 6 gives 48. A length of 0 still gets
  // one step, 8 pixels, so the cell does not vanish from the grid.
  for (const Cell& c : {Cell{0, 0, 8, ahLeft, "Гость"}, Cell{0, 1, 80, ahLeft, "Фамилия"},
                        Cell{0, 2, 32, ahCenter, "Номер"}, Cell{1, 0, 48, ahRight, "Итого"}}) {
    TARCell* cell = rep->GetCell(c.band, c.cell);
    EXPECT_EQ(cell->Width(), c.width) << c.value;
    EXPECT_EQ(cell->HAlign(), c.align) << c.value;
    EXPECT_EQ(cell->Value(), c.value);
    EXPECT_EQ(cell->FontName(), "Courier New");
    EXPECT_EQ(cell->FontSize(), 10);
    EXPECT_FALSE(cell->WordWrap());
    EXPECT_EQ(cell->FrameStyle(), 0);
    EXPECT_EQ(d->FieldOfCell(cell), report->Line(c.band)->Field(c.cell));
  }
  EXPECT_EQ(rep->GetBand(0)->Height(), 18);
  EXPECT_EQ(Status(form), "1:1");
  // The handler gets positions counted from 0, the status shows them from 1: band 1, cell 0 reads
  // "2:1".
  d->OnSelectCell(Grid(form), 1, 0);
  EXPECT_EQ(Status(form), "2:1");

  // A dragged width keeps whole grid steps; a print length is one byte.
  TARCell* cell = rep->GetCell(0, 1);
  // The remainder is dropped: 87 / 8 gives 10 and 7 / 8 gives 0. A width of 2400 would be 300
  // steps and is held at 255, where a plain cast to a byte would give 44. The last pair restores
  // length 10 for the zoom checks below.
  for (auto [width, visLen] : {std::pair{87, 10}, {7, 0}, {300 * 8, 255}, {80, 10}}) {
    cell->SetWidth(width);
    d->OnEditRepResizeCell(Grid(form), 0, 1);
    EXPECT_EQ(wide->VisLen, visLen) << width;
  }
  EXPECT_FALSE(d->Modified);

  // 50 %: the width of ten steps is 40 pixels, the font 5 points.
  EXPECT_TRUE(d->SetZoomPercent(50));
  // The cell is sized from its field again: 10 steps of 8 pixels at half size are 40. The band
  // height goes from 18 to 9 in the same way.
  EXPECT_EQ(cell->Width(), 40);
  EXPECT_EQ(cell->FontSize(), 5);
  EXPECT_EQ(rep->GetBand(0)->Height(), 9);
  // 77 is a width no refresh would produce. If setting the same zoom refreshed the grid, the cell
  // would be back at 40.
  cell->SetWidth(77);
  EXPECT_FALSE(d->SetZoomPercent(50)) << "no change, no refresh";
  EXPECT_EQ(cell->Width(), 77);

  // The zoom dialog: 1001 and 24 are refused, 200 is taken.
  std::vector<bool> valid;
  std::string shown;
  ModalScript script({[&](TCustomForm* dialog) {
    auto* edit = As<TEdit>(FindComponentByName(dialog, "Zoom", true));
    shown = edit->Text();
    // The four texts lie on both sides of the limits, so 25 and 1000 themselves are shown to be
    // allowed. The validator returns an error text, and an empty one means valid.
    for (const char* text : {"1001", "24", "25", "1000"}) {
      edit->SetText(text);
      valid.push_back(GetFormValidator(dialog)->Validate().empty());
    }
    // The factor becomes 2.0, and the cell of 10 steps is then 10 * 8 * 2 = 160 pixels wide.
    edit->SetText("200");
    dialog->SetModalResult(mrOk);
  }});
  As<TAction>(FindComponentByName(form, "Zoom", true))->Execute();
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(shown, "50");
  EXPECT_EQ(valid, (std::vector<bool>{false, false, true, true}));
  EXPECT_DOUBLE_EQ(d->ZoomFactor, 2.0);
  EXPECT_EQ(cell->Width(), 160);
  EXPECT_FALSE(d->Modified) << "zoom changes no report";
}

TEST_F(ReportDesigner, ACellGoesWithItsFieldAndFollowsAReplacement) {
  tFSCol* report = ReportOf({{{"A", 2}, {"B", 3}}, {{"C", 4}}});
  TReportDesignerForm* form = CreateReportDesignerForm(report, "", "", false, nullptr);
  Owned<TReportDesignerForm> owned(form);
  TARRep* rep = Grid(form)->Rep();
  tARField* a = report->Line(0)->Field(0);
  tARField* c = report->Line(1)->Field(0);
  // Freeing a field removes its cell from the band, and "B" moves up to index 0.
  report->FreeField(a);
  ASSERT_EQ(rep->GetBand(0)->CellCount(), 1);
  EXPECT_EQ(rep->GetCell(0, 0)->Value(), "B");
  // The only cell of a band leaves the band empty (no default cell).
  auto* other = new tRFStr();
  other->StrData = "D";
  // The old field sends the event and the new one travels in it. This has to come before the old
  // field is freed, because the cell must already be bound to the new field by then to survive.
  TEvent_ReportFieldReplaced replaced{other};
  SendEvent(c, kEvReportFieldReplaced, &replaced);
  report->FreeField(c);
  ASSERT_EQ(rep->GetBand(1)->CellCount(), 1) << "the cell follows the replacement";
  EXPECT_EQ(form->Designer->FieldOfCell(rep->GetCell(1, 0)), other);
  // The replacement was not added to the report, so the test frees it itself; the cell bound to it
  // goes at that moment.
  FreeObject(other);
  EXPECT_EQ(rep->GetBand(1)->CellCount(), 0);
}

TEST_F(ReportDesigner, SavingReplacesTheFileOnlyWithAWholeReport) {
  Dialogs dialogs;
  const std::string file = dir_.path() + "/LIST.rwf";
  const std::string old = "the old report";
  TReportDesignerForm* form =
      CreateReportDesignerForm(ReportOf({{{"Гость", 8}}}), file, "LIST", true, nullptr);
  Owned<TReportDesignerForm> owned(form);
  tReportDesigner* d = form->Designer;
  // Taken before the first save: the report does not change during the loop, so one copy serves as
  // the expected content for all passes.
  const std::string fresh = ReportBytes(d->Report);

  // A crash before each change of the file system: the report file is the
  // old one or the new one, whole.
  for (uint64_t n = 1;; ++n) {
    // Each pass starts from the old file without a backup. This is done before the fault file
    // system is in place, so it does not count among the changes of the save.
    WriteFile(file, old);
    std::filesystem::remove(BakFileName(file));
    os::FaultFileSystem fs;
    bool crashed = false;
    {
      os::ScopedFileSystem scope(&fs);
      fs.DropUnsyncedEntries(true);
      // Pass n crashes before the n-th change. If a save made five changes, passes 1 to 5 would
      // crash and pass 6 would run through and end the loop.
      fs.BeforeChange(n, [&] {
        crashed = true;
        fs.SimulateCrash();
      });
      dialogs.answer = file;
      try {
        d->SaveToFile();
      } catch (const Exception&) {
        // The save may fail with an exception just when the crash was triggered; an exception
        // without a crash is an error of its own.
        EXPECT_TRUE(crashed) << n;
      }
    }
    // The scope has ended, so the file is read through the normal file system, as after a restart.
    const std::string now = testsupport::ReadFile(file);
    EXPECT_TRUE(now == old || now == fresh) << "crash before change " << n;
    // No crash means the save made fewer than n changes, so the crash points are used up. This
    // pass is an undisturbed save, and the new content is required, with no backup left behind.
    if (!crashed) {
      EXPECT_EQ(now, fresh);
      EXPECT_FALSE(d->Modified);
      EXPECT_EQ(form->Caption(), file);
      EXPECT_FALSE(std::filesystem::exists(BakFileName(file)));
      break;
    }
    // Keeps the loop from running forever if a crash came in each pass.
    ASSERT_LT(n, 100u);
  }
  EXPECT_EQ(dialogs.asked.back().FileName, "LIST.rwf");
  EXPECT_EQ(dialogs.asked.back().InitialDir, dir_.path() + "/");

  // A cancelled dialog changes nothing; a name ending in ".bak" is written
  // as it is.
  d->Modified = true;
  // An empty answer cancels the dialog: SaveToFile returns false, and the report stays modified so
  // that the changes are still asked about.
  dialogs.answer.clear();
  EXPECT_FALSE(d->SaveToFile());
  EXPECT_TRUE(d->Modified);
  dialogs.answer = dir_.path() + "/COPY.BAK";
  EXPECT_TRUE(d->SaveToFile());
  EXPECT_EQ(testsupport::ReadFile(dir_.path() + "/COPY.BAK"), fresh);
}

TEST_F(ReportDesigner, AReportKeptWithItsTemplateSavesAsTheirArchiveAndOpensAgain) {
  Dialogs dialogs;
  const std::string tmpl = "{\\rtf1 template}";
  TReportWithTemplateContainer source;
  {
    // The report and both streams are gone at the end of this block, before the archive is
    // written, so the container has to hold its own copies.
    Owned<tFSCol> stored(ReportOf({{{"Старый", 6}}}));
    TMemoryStream report, templ;
    SaveReportToStream(stored.get(), report);
    // Writing leaves the position at the end, and the container reads from the current position,
    // so each stream is rewound before it is loaded.
    report.SetPosition(0);
    source.LoadReportFromStream(&report);
    templ.Write(tmpl.data(), static_cast<int32_t>(tmpl.size()));
    templ.SetPosition(0);
    source.LoadTemplateFromStream(&templ, "T.rtf");
  }
  TMemoryStream archive;
  source.SaveArchiveToStream(&archive);
  reporttest::Hotel hotel;
  TCustomConnection* db = &hotel.connection;
  TReportDesignerForm* form = OpenReportWithTemplate(&archive, "", "Архив", db);
  EXPECT_FALSE(form->Designer->Modified);
  EXPECT_EQ(Grid(form)->Rep()->GetCell(0, 0)->Value(), "Старый");
  // The change makes the saved report differ from the one in the archive, so the comparison below
  // shows that the edited report was written and not the original bytes. It also gives the width
  // checked after reopening.
  form->Designer->Report->Line(0)->Field(0)->VisLen = 9;
  const std::string fresh = ReportBytes(form->Designer->Report);
  const std::string file = dir_.path() + "/KEPT.rwf";
  dialogs.answer = file;
  ASSERT_TRUE(form->Designer->SaveToFile());
  {
    // The block closes the file again before the designer opens it and later writes over it.
    TFileStream saved(file, fmOpenRead);
    ASSERT_TRUE(IsSevenZipArchive(saved));
    TReportWithTemplateContainer back(&saved);
    EXPECT_EQ(back.Report(), fresh);
    EXPECT_EQ(back.Template(), tmpl);
    // The name given on loading, "T.rtf", is not kept; the template comes back under a fixed one.
    EXPECT_EQ(back.TemplateName(), "TEMPLATE.rtf");
  }

  // Opened from that file it is the archive again: the same report, and
  // saving keeps the template.
  TReportDesignerForm* again = DesignReport(file, db, false);
  EXPECT_FALSE(again->Designer->Modified);
  // The length of 9 set before the first save, at 8 pixels a step.
  EXPECT_EQ(Grid(again)->Rep()->GetCell(0, 0)->Width(), 72);
  // The dialog still answers with the same file, so this save replaces the archive the report was
  // opened from.
  ASSERT_TRUE(again->Designer->SaveToFile());
  TFileStream resaved(file, fmOpenRead);
  TReportWithTemplateContainer back(&resaved);
  EXPECT_EQ(back.Template(), tmpl);

  // A plain report saves as the report file writer's bytes.
  TMemoryStream plain;
  // The temporary report lives until the end of the statement, long enough for the writer.
  SaveReportToStream(Owned<tFSCol>(ReportOf({{{"Простой", 7}}})).get(), plain);
  plain.SetPosition(0);
  TReportDesignerForm* flat = DesignReport("", "Простой", &plain, db, false);
  dialogs.answer = dir_.path() + "/PLAIN.rwf";
  ASSERT_TRUE(flat->Designer->SaveToFile());
  // Nothing was edited, so reading and writing the report must give the same bytes back. Bytes
  // rewinds the stream the designer has read.
  EXPECT_EQ(testsupport::ReadFile(dialogs.answer), Bytes(plain));
}

TEST_F(ReportDesigner, AStreamThatHoldsNoReportFailsAsABadCast) {
  TMemoryStream empty;
  // With no bytes at all the reader fails before a class is known, so just the common base of the
  // exceptions is asked for.
  EXPECT_THROW(GetExistingReport(nullptr, &empty), Exception);
  // Another component's stream: the root is no report.
  TMemoryStream other;
  Owned<TComponent> component = MakeOwned<TComponent>();
  TWriter writer(&other);
  writer.WriteRootComponent(component.get());
  // The writer buffers its output; without the flush the stream could be read before the component
  // is completely in it.
  writer.FlushBuffer();
  other.SetPosition(0);
  EXPECT_THROW(GetExistingReport(nullptr, &other), EReadError) << "a class no report file holds";
  // A report file's class, but not a report at the root: the bad cast.
  TMemoryStream tree;
  // This class can be read from a report file, so the reading itself succeeds and the failure
  // comes afterwards, when the root turns out not to be a report.
  Owned<factory::tSComponent> node = MakeOwned<factory::tSComponent>(nullptr);
  TWriter treeWriter(&tree);
  treeWriter.WriteRootComponent(node.get());
  treeWriter.FlushBuffer();
  tree.SetPosition(0);
  EXPECT_THROW(GetExistingReport(nullptr, &tree), EInvalidCast);
  const int before = container_->GetDesktopCount();
  // The failed attempt has read the stream, so it is rewound. Otherwise the next call would start
  // behind the component and fail for another reason.
  tree.SetPosition(0);
  EXPECT_THROW(DesignReport("", "", &tree, nullptr, false), EInvalidCast);
  // The stream is read before a desktop is made for the window, so a bad one leaves no empty
  // desktop behind.
  EXPECT_EQ(container_->GetDesktopCount(), before) << "nothing is shown";
}

TEST_F(ReportDesigner, TheDemoGuestListRendersToAPicture) {
  reporttest::TestDb demo(&DemoSchema);
  // The demo report is kept as UTF-8 text, while its strings are wanted in code page 1251, so the
  // text is converted before it is turned into the binary form.
  const std::string form = os::Utf8ToCp1251(testsupport::ReadFile(
      std::string(KALO_RESOURCES_DIR) + "/demo/reports/GUESTLIST.rwf.component"));
  TMemoryStream text;
  text.Write(form.data(), static_cast<int32_t>(form.size()));
  text.SetPosition(0);
  const std::string file = dir_.path() + "/GUESTLIST.rwf";
  {
    // The block closes the file, so the binary report is complete on disk when the designer opens
    // it.
    TFileStream report(file, fmCreate);
    ObjectTextToBinary(text, report);
  }
  TReportDesignerForm* designer = DesignReport(file, &demo.connection, false);
  EXPECT_FALSE(designer->Designer->Modified);
  EXPECT_EQ(Grid(designer)->GetBandCount(), designer->Designer->Report->Count());
  // The comparison above would also hold for an empty report; this one makes sure that the demo
  // lines were really loaded.
  EXPECT_GT(Grid(designer)->GetBandCount(), 3);
  main_->SetBounds(0, 0, 900, 520);
  // Lets the new size and the layout take effect before the window is drawn.
  Settle();
  QImage image(main_->Widget()->size(), QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so the parts the window does not paint need a background.
  image.fill(Qt::white);
  main_->Widget()->render(&image);
  const std::string png = dir_.path() + "/report_designer.png";
  ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
  if (const char* out = std::getenv("KALO_PNG_DIR")) {
    std::filesystem::copy_file(png, std::string(out) + "/report_designer.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace
