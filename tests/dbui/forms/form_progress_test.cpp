/*
 * Binds progress objects to the two progress windows and checks that text and compression totals
 * sent to the progress turn up in the window's labels. The progress is the side that is driven and
 * the form follows it, until SetProgress binds the form to another one.
 */
#include "dbui/forms/form_progress.h"

#include <gtest/gtest.h>

#include <QImage>

#include "core/bus/bus.h"
#include "dbui/archive/archiver.h"
#include "dbui/forms/vcl_progress_handler.h"
#include "lib/progress/progress.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class FormProgressTest : public WidgetsTest {
 protected:
  // The form must be shown before it is grabbed; a picture that cannot be saved fails the test.
  std::string Shot(TForm* form, const std::string& name) {
    form->Show();
    std::string path = dir_ / name;
    EXPECT_TRUE(form->Widget()->grab().toImage().save(QString::fromStdString(path)));
    return path;
  }
  TempDir dir_;
};

TEST_F(FormProgressTest, PlainFormFollowsItsProgress) {
  auto* form = new TfmProgress;
  EXPECT_EQ(form->ClientWidth(), 450);
  EXPECT_EQ(form->ClientHeight(), 100);
  Owned<tProgress> progress = CreateProgress("Восстановление базы", form);
  EXPECT_EQ(form->GetProgress(), progress.get());
  EXPECT_EQ(form->Caption(), "Восстановление базы");
  progress->SetText("Таблица GUESTS");
  // The ratio is not compared with anything here; it shows in the picture alone.
  progress->SetRatio(0.4f);
  EXPECT_EQ(Find<TStaticText>(form, "control_Label")->Caption(), "Таблица GUESTS");
  Shot(form, "progress.png");
  progress.reset();  // the window goes with its progress
}

TEST_F(FormProgressTest, CompressionTotals) {
  auto* form = new TfmCompressionProgress;
  Owned<tProgress> progress = CreateProgress("", form);
  // Looks the label up by name at each call, so it returns the text of that moment.
  auto caption = [&](const char* name) { return Find<TLabel>(form, name)->Caption(); };
  struct Step {
    uint64_t original, compressed;
    const char* processedText;
    const char* compressedText;
    const char* ratioText;
  } steps[] = {
      {0, 40, "0", "40", ""},             // no processed bytes: the ratio stays as it was
      {1000, 333, "1000", "333", "33%"},  //
      {3000000, 1500000, "3000000", "1500000", "50%"},
  };
  // The ratio is compressed to original in whole percent: 333 of 1000 gives 33%. With an original
  // of 0 there is nothing to divide by, and the label keeps its empty text while the other two
  // change.
  for (const Step& s : steps) {
    tEvent_Archiver_Progress totals{s.original, s.compressed};
    SendEvent(progress.get(), kEvProgressCompressionTotals, &totals);
    EXPECT_EQ(caption("control_ProcessedBytes"), s.processedText);
    EXPECT_EQ(caption("control_CompressedBytes"), s.compressedText);
    EXPECT_EQ(caption("control_CompressionRatio"), s.ratioText);
  }
  progress->SetText("Архивирование таблиц");
  progress->SetRatio(0.5f);
  Shot(form, "compression.png");
  // A new progress: the old one no longer reaches the window.
  Owned<tProgress> second = MakeOwned<tProgress>();
  form->SetProgress(second.get());
  tEvent_Archiver_Progress stale{7, 7};
  // Sent to the first progress after the form has moved to the second, so the 7 must not replace
  // the 3000000 of the last step.
  SendEvent(progress.get(), kEvProgressCompressionTotals, &stale);
  EXPECT_EQ(caption("control_ProcessedBytes"), "3000000");
  progress.reset();
  second.reset();
}

}  // namespace
