// The designer's clipboard: the text of a copied band with its cells, byte
// for byte; pasting it back as equal objects under new names; bands that a
// page holds once; foreign, damaged and non-model text.
#include "dbui/forms/designer/report_clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "dbui/forms/designer/designer_form.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "platform/widgets/reportpack/frx_xml.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/window_shot.h"

namespace {

// The tests need a connection to construct a designer but no tables, so the schema is left empty.
void DescribeNothing(TSchemaDef*) {}

// Each test gets a designer with an empty report, one master data band and two cells on it, named
// Memo1 and Memo2 in order of creation.
class ReportClipboardTest : public WidgetsTest {
 protected:
  void SetUp() override {
    designer_ = new tDesignerFormHandler(db_.Connection());
    designer_->SetReport(tDesignerFormHandler::CreateEmptyReport());
    page_ = designer_->CurrentPage();
    designer_->AddBand("Action_AddBand_MasterData");
    // AddBand leaves the new band selected, which is how the test gets hold of it.
    band_ = As<TfrxBand>(designer_->Selection().front());
    first_ = Memo(20, 2, "Фамилия");
    second_ = Memo(150, 4, "Имя");
    clipboard_ = designer_->Clipboard();
  }
  // The designer is freed here, before the members are destroyed, so the connection it was given
  // is still alive.
  void TearDown() override { FreeObject(designer_); }
  TfrxMemoView* Memo(double left, double top, const std::string& text) {
    TfrxMemoView* memo = CreateMemoView(band_);
    memo->SetLeft(left);
    memo->SetTop(top);
    memo->SetWidth(100);
    memo->SetHeight(18);
    memo->SetText(text);
    // The cell goes in front of the last two entries, which keep their place at the end of the
    // designer's list. The list must already hold at least those two.
    designer_->Objects().insert(designer_->Objects().end() - 2, memo);
    return memo;
  }
  // The element of an object without its name, for comparing copies.
  static std::string Look(TfrxComponent* c) { return TfrxXMLSerializer(nullptr).ObjToXML(c); }

  EngineConnection db_{DescribeNothing};
  tDesignerFormHandler* designer_ = nullptr;
  TfrxPage* page_ = nullptr;
  TfrxBand* band_ = nullptr;
  TfrxMemoView *first_ = nullptr, *second_ = nullptr;
  tReportClipboard* clipboard_ = nullptr;
};

// Positions are written relative to the selection, so the same cell yields different text
// depending on what is selected with it.
TEST_F(ReportClipboardTest, ABandTravelsWithItsCellsAtPositionsFromTheSelection) {
  designer_->Selection() = {band_};
  // The header ends in line feed, then carriage return, in that order. The elements follow one
  // another without a common root, the band before its cells. A cell's text gains a closing line
  // break, written as character references.
  const std::string golden =
      std::string("#FR3 clipboard#\n\r") +
      "<TfrxMasterData Name=\"MasterData1\" Width=\"718\" Height=\"22.677165354330704\"/>"
      "<TfrxMemoView Name=\"Memo1\" Left=\"20\" Top=\"2\" Width=\"100\" Height=\"18\" "
      "AllowExpressions=\"False\" Memo.Text=\"" +
      os::Cp1251ToUtf8("Фамилия") +
      "&#13;&#10;\"/>"
      "<TfrxMemoView Name=\"Memo2\" Left=\"150\" Top=\"4\" Width=\"100\" Height=\"18\" "
      "AllowExpressions=\"False\" Memo.Text=\"" +
      os::Cp1251ToUtf8("Имя") + "&#13;&#10;\"/>";
  EXPECT_EQ(clipboard_->CopyText(), golden);
  // With one of its cells selected the band brings only that one.
  designer_->Selection() = {band_, second_};
  std::string text = clipboard_->CopyText();
  // The band is still the origin here, so the cell keeps its offset of 150 and 4.
  EXPECT_NE(text.find("Name=\"Memo2\" Left=\"150\" Top=\"4\""), std::string::npos) << text;
  EXPECT_EQ(text.find("Memo1"), std::string::npos);
  // A cell alone counts from itself.
  designer_->Selection() = {second_};
  // Name followed directly by Width proves that neither position was written: measured from itself
  // the cell is at 150 - 150 = 0 and 4 - 4 = 0, and zeros are left out.
  EXPECT_NE(clipboard_->CopyText().find("Name=\"Memo2\" Width="), std::string::npos)
      << "left and top 0 are not written";
}

TEST_F(ReportClipboardTest, PastingBackMakesEqualObjectsUnderNewNamesAndSelectsThem) {
  designer_->Selection() = {band_};
  clipboard_->Copy();
  EXPECT_TRUE(clipboard_->GetPasteAvailable());
  size_t before = designer_->Objects().size();
  clipboard_->Paste();
  // The selection holds the pasted band alone; its cells come along as children and are not
  // selected themselves.
  ASSERT_EQ(designer_->Selection().size(), 1u);
  auto* band = As<TfrxMasterData>(designer_->Selection().front());
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->Name(), "MasterData2");
  ASSERT_EQ(band->Objects().size(), 2u);
  auto* memo = band->Objects()[0];
  // Memo1 and Memo2 are taken by the originals, so the first copy gets the next free number.
  EXPECT_EQ(memo->Name(), "Memo3");
  EXPECT_DOUBLE_EQ(memo->Top(), 2) << "inside the pasted band at the same offset";
  EXPECT_EQ(Look(memo), Look(first_));
  EXPECT_EQ(Look(band->Objects()[1]), Look(second_));
  // The designer's own list must grow by the band and its two cells, not just by the object
  // selected.
  EXPECT_EQ(designer_->Objects().size(), before + 3);
  EXPECT_EQ(band->GroupIndex(), 0);
}

TEST_F(ReportClipboardTest, TheWindowsClipboardActionsCopyCutAndPaste) {
  // Update recomputes whether the action is enabled and must come first, since the selection and
  // the clipboard change between calls. A disabled action is not executed, and the result says
  // which case it was.
  auto run = [&](const char* suffix) {
    TAction* action = designer_->Action(std::string("Action_ReportClipboard_") + suffix);
    action->Update();
    if (action->Enabled()) action->Execute();
    return action->Enabled();
  };
  // Puts foreign text on the system clipboard, so that Paste starts out disabled whatever an
  // earlier test left there.
  QGuiApplication::clipboard()->setText(QStringLiteral("чужой текст"));
  designer_->Selection().clear();
  EXPECT_FALSE(run("Copy"));
  EXPECT_FALSE(run("Paste"));
  designer_->Selection() = {second_};
  EXPECT_TRUE(run("Cut"));
  EXPECT_EQ(band_->Objects().size(), 1u) << "cut: copied, then deleted";
  EXPECT_TRUE(run("Paste"));
  ASSERT_EQ(designer_->Selection().size(), 1u);
  EXPECT_EQ(designer_->Selection().front()->Name(), "Memo2") << "the freed name comes back";
  EXPECT_TRUE(designer_->Workspace()->Pressed()) << "the pasted cell hangs on the mouse";
  // Releasing the button drops the cell and ends the drag before Delete runs.
  designer_->Workspace()->MouseUp(mbLeft, 0, 0, 0);
  EXPECT_TRUE(run("Delete"));
  EXPECT_EQ(page_->FindObject("Memo2"), nullptr);
}

TEST_F(ReportClipboardTest, FreeNamesAreKeptAndSecondSingleBandsDropped) {
  designer_->Selection() = {first_};
  // The text must be taken while the cell exists. Once it is freed the name Memo1 is unused again,
  // and the paste keeps it instead of numbering on.
  std::string text = clipboard_->CopyText();
  FreeObject(first_);
  designer_->Objects().erase(
      std::find(designer_->Objects().begin(), designer_->Objects().end(), first_));
  clipboard_->PasteText(text);
  ASSERT_EQ(designer_->Selection().size(), 1u);
  EXPECT_EQ(designer_->Selection().front()->Name(), "Memo1");
  // A page footer once; the second one is dropped silently.
  designer_->AddBand("Action_AddBand_PageFooter");
  // AddBand has selected the footer, so this copies the footer and nothing else.
  std::string footer = clipboard_->CopyText();
  clipboard_->PasteText(footer);
  int footers = 0;
  for (TfrxComponent* c : page_->Objects()) footers += c->Is<TfrxPageFooter>();
  EXPECT_EQ(footers, 1);
  // When a paste creates nothing, the selection falls back to the page rather than staying on the
  // footer.
  EXPECT_EQ(designer_->Selection(), tDesignObjects{page_}) << "nothing pasted: the page";
}

TEST_F(ReportClipboardTest, ForeignDamagedAndNonModelTextCreatesNothing) {
  QGuiApplication::clipboard()->setText(QStringLiteral("просто текст"));
  EXPECT_FALSE(clipboard_->GetPasteAvailable());
  // Counts the whole tree below the page, so an object created at a deeper level would show up as
  // well.
  size_t objects = page_->AllObjects().size();
  // The first three are well formed but name a class that may not be pasted on a page: a form, a
  // whole report, a dialog control. The fourth breaks off inside an attribute, and the fifth
  // carries a document type declaration.
  const char* cases[] = {
      "#FR3 clipboard#\n\r<TForm Name=\"Evil\"/>",
      "#FR3 clipboard#\n\r<TfrxReport Name=\"Inner\"/>",
      "#FR3 clipboard#\n\r<TfrxDialogControl Name=\"Control1\"/>",
      "#FR3 clipboard#\n\r<TfrxMemoView Name=\"Cut\" Left=\"1",
      "#FR3 clipboard#\n\r<!DOCTYPE x [<!ENTITY a \"b\">]><TfrxMemoView/>",
  };
  for (const char* text : cases) {
    clipboard_->PasteText(text);
    EXPECT_EQ(page_->AllObjects().size(), objects) << text;
    EXPECT_EQ(designer_->Selection(), tDesignObjects{page_}) << text;
  }
  // What came before a damaged element stays.
  clipboard_->PasteText(
      "#FR3 clipboard#\n\r<TfrxMemoView Name=\"Good\" Left=\"5\" Top=\"700\"/><TfrxMemoView Lef");
  // Exactly one more: the complete first element is kept, the one that breaks off is not.
  EXPECT_EQ(page_->AllObjects().size(), objects + 1);
  EXPECT_NE(page_->FindObject("Good"), nullptr);
}

// A picture object keeps its picture through the clipboard, pasted into
// the same report and into the report of another designer; a copied
// object whose picture lives only in the report's cache brings it too.
TEST_F(ReportClipboardTest, APastedPictureObjectKeepsItsPicture) {
  QImage image(48, 32, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The painter lives in its own block because it must be finished before the image is used. Two
    // different rectangles make a mixed-up or blank picture easy to tell from the right one.
    QPainter painter(&image);
    painter.fillRect(4, 4, 20, 24, QColor(200, 30, 30));
    painter.fillRect(26, 10, 18, 16, QColor(30, 90, 200));
  }
  auto* picture = new TfrxPictureView(band_);
  picture->CreateUniqueName();
  picture->SetLeft(300);
  picture->SetWidth(48);
  picture->SetHeight(32);
  picture->Picture()->SetImage(image);
  designer_->Objects().insert(designer_->Objects().end() - 2, picture);
  designer_->Selection() = {picture};
  const std::string text = clipboard_->CopyText();
  // Since the bytes are not in the text, each paste below has to get the picture from somewhere
  // else than the clipboard string.
  EXPECT_EQ(text.find("Picture."), std::string::npos) << "the text carries no picture bytes";

  auto pasted = [](tDesignerFormHandler* into) {
    EXPECT_EQ(into->Selection().size(), 1u);
    return As<TfrxPictureView>(into->Selection().front());
  };
  clipboard_->PasteText(text);
  TfrxPictureView* same = pasted(designer_);
  ASSERT_NE(same, nullptr);
  EXPECT_NE(same, picture);
  // Both sides are brought to one pixel format first, because the comparison of images takes the
  // format into account.
  EXPECT_EQ(same->Picture()->Image().convertToFormat(QImage::Format_RGB32), image);

  // A second designer with its own report and picture cache. It is a local, so it is gone before
  // TearDown frees the first one.
  tDesignerFormHandler other(db_.Connection());
  other.SetReport(tDesignerFormHandler::CreateEmptyReport());
  other.Clipboard()->PasteText(text);
  TfrxPictureView* there = pasted(&other);
  ASSERT_NE(there, nullptr);
  EXPECT_EQ(there->Picture()->Image().convertToFormat(QImage::Format_RGB32), image);
  TfrxPictureCache* cache = other.GetReport()->PictureCache();
  // The index must be valid in the receiving report's own cache; an index carried over from the
  // source report would mean nothing there.
  EXPECT_EQ(cache->Get(there->ImageIndex()).convertToFormat(QImage::Format_RGB32), image);
  other.DoShow(false);
  WindowShot(other.Form(), "pasted_picture.png");
  other.Form()->Hide();

  // Only in the cache: the picture is found there by its index.
  picture->Picture()->SetImage(QImage());
  picture->SetImageIndex(designer_->GetReport()->PictureCache()->Add(image));
  designer_->Selection() = {picture};
  const std::string fromCache = clipboard_->CopyText();
  other.Clipboard()->PasteText(fromCache);
  there = pasted(&other);
  ASSERT_NE(there, nullptr);
  EXPECT_EQ(there->Picture()->Image().convertToFormat(QImage::Format_RGB32), image);
}

}  // namespace
