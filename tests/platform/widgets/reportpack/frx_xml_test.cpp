/*
 * Builds report trees in memory, writes them as XML or gzip, reads them back and compares the
 * result with the source. Most checks rest on one idea: a tree that is read and written again must
 * give exactly the same text, so one string comparison covers the whole tree. The sample reports
 * come from the guest report of the fixture, and their objects are fetched by the names given
 * there. An outside dataset is not restored by reading, so the tests bind it again before they
 * compare. The last tests feed in damaged text and bytes, where EfrxReadError is the one accepted
 * failure.
 */
#include "platform/widgets/reportpack/frx_xml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "kalo_test_paths.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/reportpack/frx_gzip.h"
#include "tests/platform/widgets/reportpack/report_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

class FrxXmlTest : public WidgetsTest {};

// A report with an object of every class, each with values that differ
// from a new object's.
Owned<TfrxReport> MakeEveryClassReport(TDataSet* data) {
  // The casts below are unchecked: they rely on MakeGuestReport having made Page1, MasterData1 and
  // ID with exactly these classes.
  Owned<TfrxReport> report = MakeGuestReport(data);
  report->ReportOptions()->SetAuthor("Администратор");
  report->ReportOptions()->SetCompressed(true);
  report->EngineOptions()->SetDestroyForms(false);
  report->PreviewOptions()->SetButtons(PreviewButton(pbPrint) | PreviewButton(pbNavigator));
  report->PrintOptions()->SetCopies(2);
  auto* page = static_cast<TfrxReportPage*>(report->FindObject("Page1"));
  page->SetOrientation(poLandscape);
  page->SetLargeDesignHeight(true);
  page->SetLeftMargin(12.5);
  page->Frame()->SetTyp(ftTop);
  auto* master = static_cast<TfrxMasterData*>(report->FindObject("MasterData1"));
  auto* memo = static_cast<TfrxMemoView*>(report->FindObject("ID"));
  // The text holds what an XML attribute can lose: a quote, an ampersand, angle brackets, and a
  // line break and a tab, which an XML parser turns into spaces unless they are written as
  // character references.
  memo->SetText("Строка 1\r\nСтрока \"2\" & <3>\tконец");
  memo->Font()->SetName("DejaVu Serif");
  memo->Font()->SetColor(clRed);
  memo->Font()->SetStyle(fsItalic | fsUnderline);
  memo->Frame()->SetStyle(fsDashDot);
  // 1.25, like the margin 12.5 above, has an exact binary form, so the tests can compare it with
  // plain equality after reading.
  memo->Frame()->SetWidth(1.25);
  memo->Frame()->SetDropShadow(true);
  memo->Highlight()->SetCondition("<Guests.\"ID\"> > 5");
  memo->Highlight()->SetColor(clSilver);
  memo->Highlight()->Font()->SetStyle(fsBold);
  memo->SetSuppressRepeated(true);
  memo->SetRotation(90);
  memo->SetVAlign(vaCenter);
  memo->SetRestrictions(rfDontMove | rfDontDelete);
  auto* child = Add<TfrxChild>(page, "Child1", 300, 10);
  master->SetChild(child);
  auto* sys = Add<TfrxSysMemoView>(child, "SysMemo1");
  sys->SetText("[Date]");
  auto* line = Add<TfrxLineView>(child, "Line1", 2, 0);
  line->SetWidth(100);
  line->SetDiagonal(true);
  auto* shape = Add<TfrxShapeView>(child, "Shape1");
  shape->SetShape(skEllipse);
  shape->SetColor(clGreen);
  auto* picture = Add<TfrxPictureView>(child, "Picture1", 0, 16);
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::blue);
  // One red pixel in a blue image makes a lost, shifted or recoloured picture visible; the round
  // trip test looks at this very pixel.
  image.setPixel(1, 1, qRgb(255, 0, 0));
  picture->Picture()->SetImage(image);
  picture->SetImageIndex(report->PictureCache()->Add(image));
  // The page belongs to the report while the subreport only refers to it, so the link has to
  // survive as a reference between two separate branches of the tree.
  auto* subPage = Add<TfrxReportPage>(report.get(), "Page2", 0, 0);
  auto* sub = Add<TfrxSubreport>(child, "Subreport1");
  sub->SetPage(subPage);
  Add<TfrxDetailData>(subPage, "DetailData1");
  Add<TfrxSubdetailData>(subPage, "SubdetailData1", 30);
  Add<TfrxDataBand4>(subPage, "DataBand41", 60);
  for (auto* band : std::vector<TfrxBand*>{
           Add<TfrxReportSummary>(page, "ReportSummary1", 400),
           Add<TfrxPageHeader>(page, "PageHeader1", 1),
           Add<TfrxColumnHeader>(page, "ColumnHeader1", 2),
           Add<TfrxColumnFooter>(page, "ColumnFooter1", 500), Add<TfrxHeader>(page, "Header1", 60),
           Add<TfrxFooter>(page, "Footer1", 200), Add<TfrxOverlay>(page, "Overlay1", 600)}) {
    band->SetStretched(true);
  }
  auto* dialog = Add<TfrxDialogPage>(report.get(), "DialogPage1");
  dialog->SetCaption("Параметры");
  Add<TfrxDialogControl>(dialog, "DialogControl1")->SetCaption("Кнопка");
  auto* dmp = Add<TfrxDMPPage>(report.get(), "DMPPage1");
  Add<TfrxDMPMemoView>(dmp, "DMPMemo1");
  Add<TfrxDMPLineView>(dmp, "DMPLine1");
  Add<TfrxDMPCommand>(dmp, "DMPCommand1")->SetCommand("#27");
  return report;
}

TEST_F(FrxXmlTest, NamesAreUniqueInTheWholeReportAndReferencesLetGoOfFreedObjects) {
  auto data = MakeGuests(3);
  Owned<TfrxReport> report = MakeGuestReport(data.get());
  auto* footer = report->FindObject("PageFooter1");
  auto* memo = new TfrxMemoView(footer);
  // Amount sits in MasterData1 and this memo in PageFooter1, so the clash shows that names are
  // compared across the whole report and not just among the children of one band.
  EXPECT_THROW(memo->SetName("Amount"), EComponentError);  // a memo of another band has it
  memo->CreateUniqueName();
  EXPECT_EQ(memo->Name(), "Memo1");
  // Memo1 is taken in the page footer, so the count goes on to Memo2 although this band has no
  // Memo1 of its own.
  auto* second = new TfrxMemoView(report->FindObject("MasterData1"));
  second->CreateUniqueName();
  EXPECT_EQ(second->Name(), "Memo2");

  auto* master = static_cast<TfrxMasterData*>(report->FindObject("MasterData1"));
  auto* connector = report->FindObject("frxDBDataset1");
  auto* bound = static_cast<TfrxMemoView*>(report->FindObject("ID"));
  // Gives the dataset a second user besides the band, so that freeing it has to clear two
  // references and its entry in the report's list.
  bound->SetDataSet(master->DataSet());
  FreeObject(connector);
  EXPECT_EQ(master->DataSet(), nullptr);
  EXPECT_EQ(bound->DataSet(), nullptr);
  EXPECT_EQ(report->DataSets()->Count(), 0);
  // Freeing the band frees its memos as well. From here on the pointers bound and second are dead,
  // which is why the checks go by name.
  FreeObject(master);
  EXPECT_EQ(report->FindObject("Amount"), nullptr);
  EXPECT_EQ(report->FindObject("Memo2"), nullptr);
}

TEST_F(FrxXmlTest, PropertiesArePublishedUnderTheNamesEditorsLookFor) {
  // Each row is a lookup that has to succeed on exactly that class; the loop prints class and
  // property, so a failing row can be told from the others.
  struct Case {
    TClass cls;
    const char* name;
  } cases[] = {
      {TfrxMemoView::StaticClass(), "SuppressRepeated"},
      {TfrxSysMemoView::StaticClass(), "SuppressRepeated"},
      {TfrxMemoView::StaticClass(), "Memo"},
      {TfrxMemoView::StaticClass(), "DisplayFormat"},
      {TfrxMemoView::StaticClass(), "AllowExpressions"},
      {TfrxMemoView::StaticClass(), "StretchMode"},
      {TfrxMemoView::StaticClass(), "ShiftMode"},
      {TfrxMemoView::StaticClass(), "Font"},
      {TfrxView::StaticClass(), "DataField"},
      {TfrxReportPage::StaticClass(), "LargeDesignHeight"},
      {TfrxReportPage::StaticClass(), "PaperSize"},
      {TfrxDataBand::StaticClass(), "PrintIfDetailEmpty"},
      {TfrxGroupHeader::StaticClass(), "ResetPageNumbers"},
      {TfrxPageFooter::StaticClass(), "PrintOnLastPage"},
      {TfrxBand::StaticClass(), "KeepChild"},
      {TfrxPictureView::StaticClass(), "ImageIndex"},
      {TfrxSubreport::StaticClass(), "PrintOnParent"},
      {TfrxReport::StaticClass(), "ParentReport"},
      {TfrxFrame::StaticClass(), "Style"},
      {TfrxHighlight::StaticClass(), "Active"},
      {TfrxReportComponent::StaticClass(), "GroupIndex"},
      {TfrxPrintOptions::StaticClass(), "PrintOnSheet"},
  };
  for (const Case& c : cases)
    EXPECT_NE(GetPropInfo(c.cls, c.name), nullptr) << c.cls->name << "." << c.name;
  // The table above finds AllowExpressions on TfrxMemoView, but the system memo must not offer it.
  // The DMP memo likewise must not offer AllowHTMLTags.
  EXPECT_EQ(GetPropInfo(TfrxSysMemoView::StaticClass(), "AllowExpressions"), nullptr);
  EXPECT_EQ(GetPropInfo(TfrxDMPMemoView::StaticClass(), "AllowHTMLTags"), nullptr);
  EXPECT_EQ(GetPropInfo(TfrxMemoView::StaticClass(), "Name")->PropType->Name, "TComponentName");
  EXPECT_EQ(GetPropInfo(TfrxMemoView::StaticClass(), "DataSet")->PropType->ClassType,
            TfrxDataSet::StaticClass());

  // Stored forms and the DB-bound library create these by class name.
  for (const char* name : {"TfrxBand", "TfrxDataPage", "TfrxMasterData", "TfrxMemoView",
                           "TfrxReport", "TfrxDBDataset", "TfrxPreview", "TfrxGZipCompressor"}) {
    // A class has to be registered under this exact name for FindClass to give something to create
    // an instance from.
    Owned<TObject> made(FindClass(name)->CreateInstance());
    EXPECT_EQ(made->ClassName(), name);
  }
  EXPECT_EQ(GetPropInfo(TfrxMemoView::StaticClass(), "Font")->PropType->Name, "TFont");

  TfrxReportPage page;
  // Turning the page has to change the paper's sides too: the long side, 297, becomes the width
  // and 210 the height.
  page.SetOrientation(poLandscape);
  EXPECT_EQ(page.PaperWidth(), 297);
  EXPECT_EQ(page.PaperHeight(), 210);
}

TEST_F(FrxXmlTest, EveryClassReadsBackAsTheTreeItWasWrittenFrom) {
  auto data = MakeGuests(3);
  Owned<TfrxReport> report = MakeEveryClassReport(data.get());
  std::string xml = ReportToXML(report.get());

  auto copy = MakeOwned<TfrxReport>();
  ReportFromXML(copy.get(), xml);
  // The outside dataset is the caller's to bind again.
  auto* connector = static_cast<TfrxDBDataset*>(copy->FindObject("frxDBDataset1"));
  EXPECT_EQ(connector->DataSet(), nullptr);
  connector->SetDataSet(data.get());
  // Equal texts show that reading lost nothing that was written. A value the writer itself leaves
  // out would be absent from both texts, so the checks below read single values from the objects.
  EXPECT_EQ(ReportToXML(copy.get()), xml);

  auto* memo = static_cast<TfrxMemoView*>(copy->FindObject("ID"));
  EXPECT_EQ(memo->Text(), "Строка 1\r\nСтрока \"2\" & <3>\tконец");
  EXPECT_EQ(memo->Font()->Color(), clRed);
  EXPECT_EQ(memo->Frame()->Width(), 1.25);
  EXPECT_EQ(memo->Highlight()->Font()->Style(), fsBold);
  auto* master = static_cast<TfrxMasterData*>(copy->FindObject("MasterData1"));
  // These compare pointers with objects found in the copy: a reference has to lead to the copy's
  // own object and not merely to one of the same name.
  EXPECT_EQ(master->DataSet(), copy->FindObject("frxDBDataset1"));
  EXPECT_EQ(master->Child(), copy->FindObject("Child1"));
  EXPECT_EQ(static_cast<TfrxSubreport*>(copy->FindObject("Subreport1"))->Page(),
            copy->FindObject("Page2"));
  auto* page = static_cast<TfrxReportPage*>(copy->FindObject("Page1"));
  EXPECT_EQ(page->Orientation(), poLandscape);
  // Setting the orientation swaps the sides, and the source was already swapped when it was
  // written. The width must still be 297 here, so reading may not end with the sides swapped back.
  EXPECT_EQ(page->PaperWidth(), 297);
  QImage image = static_cast<TfrxPictureView*>(copy->FindObject("Picture1"))->Picture()->Image();
  EXPECT_EQ(image.size(), QSize(4, 3));
  EXPECT_EQ(image.pixel(1, 1), qRgb(255, 0, 0));
  ASSERT_EQ(copy->DataSets()->Count(), 1);
  EXPECT_EQ(copy->DataSets()->Items(0).DataSet->UserName(), "Guests");

  // The clipboard's form of one object: its attributes and an element
  // read back into a band, the name left to the caller.
  TfrxXMLSerializer serializer(copy.get());
  // ObjToXML gives the attributes alone, starting with a space and without class or name, so the
  // tag and the name are put around them by hand.
  std::string element = "<TfrxMemoView Name=\"ID\"" + serializer.ObjToXML(memo) + "/>";
  std::string name;
  // The new memo goes into the band that already holds ID. Setting that name would raise an error
  // for the duplicate, so it comes back through the last argument and the object stays unnamed.
  auto* pasted = serializer.ReadComponentStr(master, element, &name);
  EXPECT_EQ(name, "ID");
  EXPECT_EQ(pasted->Name(), "");
  EXPECT_EQ(serializer.ObjToXML(pasted), serializer.ObjToXML(memo));
}

TEST_F(FrxXmlTest, ElementsOneAfterAnotherAreTakenOneByOne) {
  // The first element has "/>" inside a quoted value, so a scan for the closing characters must
  // skip quoted text. The second has a comment and a child, and has to be returned whole, up to
  // its own end tag.
  const std::string text =
      "\r\n<TfrxMemoView Name=\"A\" Memo.Text=\"a &gt; b/>\"/>\r\n"
      "<TfrxMasterData Name=\"B\"><!-- note --><TfrxMemoView Name=\"C\"/></TfrxMasterData>\r\n";
  size_t pos = 0;
  EXPECT_EQ(NextXMLElement(text, &pos), "<TfrxMemoView Name=\"A\" Memo.Text=\"a &gt; b/>\"/>");
  EXPECT_EQ(NextXMLElement(text, &pos),
            "<TfrxMasterData Name=\"B\"><!-- note --><TfrxMemoView Name=\"C\"/></TfrxMasterData>");
  // Only a line break is left: trailing blanks give an empty string and move the position to the
  // end, which tells a caller's loop to stop.
  EXPECT_EQ(NextXMLElement(text, &pos), "");
  EXPECT_EQ(pos, text.size());
  // In order: an open quote, an element never closed, an end tag without a start, bare text, a DTD
  // and an XML declaration. They must raise an error and not return an empty string, since that
  // means the end of the input.
  for (const char* bad : {"<TfrxMemoView Name=\"A", "<TfrxBand><TfrxMemoView/>", "</TfrxBand>",
                          "text", "<!DOCTYPE x>", "<?xml version=\"1.0\"?>"}) {
    size_t at = 0;
    EXPECT_THROW(NextXMLElement(bad, &at), EfrxReadError) << bad;
  }
  // Picture objects copied with their index alone keep their picture out
  // of the text, and a copy made by Assign writes the same.
  TfrxPictureView picture;
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  picture.Picture()->SetImage(image);
  picture.SetImageIndex(3);
  TfrxXMLSerializer serializer(nullptr);
  // By default the picture itself is written and its index is not, even though an index has been
  // set.
  EXPECT_NE(serializer.ObjToXML(&picture).find("Picture=\""), std::string::npos);
  EXPECT_EQ(serializer.ObjToXML(&picture).find("ImageIndex"), std::string::npos);
  picture.SetStorePicture(false);
  picture.SetStoreImageIndex(true);
  TfrxPictureView copy;
  copy.Assign(&picture);
  // Assign has to carry the two store flags along with the index. Without them the copy would go
  // back to the default and write its picture.
  EXPECT_EQ(serializer.ObjToXML(&copy), " ImageIndex=\"3\"");
}

// Templates by name, as the report layer answers a report's parent.
struct TTemplates {
  // The text handed out for any name that is asked for; Asked keeps the names in order, so a test
  // can count the loads as well as check them.
  std::string Xml;
  std::vector<std::string> Asked;
  void Load(TfrxReport* Report, const std::string& ParentName) {
    Asked.push_back(ParentName);
    auto parent = MakeOwned<TfrxReport>();
    ReportFromXML(parent.get(), Xml);
    // The parent is freed when this method returns, so AssignAll has to leave nothing in Report
    // that still points into it.
    Report->AssignAll(parent.get());
  }
};

TEST_F(FrxXmlTest, AReportThatNamesAParentTakesItsContentAndKeepsItsOwnChanges) {
  auto data = MakeGuests(3);
  Owned<TfrxReport> parent = MakeGuestReport(data.get());
  TTemplates templates{ReportToXML(parent.get()), {}};

  auto child = MakeOwned<TfrxReport>();
  // The handler has to be in place first, because SetParentReport loads the template at once, as
  // the next check shows.
  child->SetOnLoadTemplate(TfrxLoadTemplateEvent::Bind<&TTemplates::Load>(&templates));
  child->SetParentReport("База=BuiltIn:///Simple");
  ASSERT_EQ(templates.Asked, std::vector<std::string>{"База=BuiltIn:///Simple"});
  // The name must outlive the AssignAll that runs inside the load, although the parent copied over
  // it names no parent of its own.
  EXPECT_EQ(child->ParentReport(), "База=BuiltIn:///Simple");
  // The copy's references point into the copy, not into the parent.
  auto* master = static_cast<TfrxMasterData*>(child->FindObject("MasterData1"));
  EXPECT_EQ(master->DataSet(), child->FindObject("frxDBDataset1"));
  ASSERT_EQ(child->DataSets()->Count(), 1);
  EXPECT_EQ(child->DataSets()->Items(0).DataSet, child->FindObject("frxDBDataset1"));
  // Makes both kinds of change a child can have: a new value in an inherited object, and an object
  // the parent lacks.
  static_cast<TfrxMemoView*>(child->FindObject("Title"))->SetText("Свой заголовок");
  AddMemo(master, "Extra", "добавлено");
  std::string childXml = ReportToXML(child.get());

  auto read = MakeOwned<TfrxReport>();
  // Reading the child's text asks for the parent again, so this report needs the handler before
  // ReportFromXML.
  read->SetOnLoadTemplate(TfrxLoadTemplateEvent::Bind<&TTemplates::Load>(&templates));
  ReportFromXML(read.get(), childXml);
  // One request came from SetParentReport and one from this read; writing the child asked for
  // nothing.
  EXPECT_EQ(templates.Asked.size(), 2u);
  EXPECT_EQ(static_cast<TfrxMemoView*>(read->FindObject("Title"))->Text(), "Свой заголовок");
  EXPECT_NE(read->FindObject("Extra"), nullptr);
  // The inherited bands must be changed in place. If they were added a second time, the page would
  // hold more objects than the parent's; Extra does not count here, as it lies inside MasterData1.
  EXPECT_EQ(read->FindObject("Page1")->Objects().size(),
            parent->FindObject("Page1")->Objects().size());
  EXPECT_EQ(ReportToXML(read.get()), childXml);
}

TEST_F(FrxXmlTest, SmallReportIsWrittenAsTheGoldenFile) {
  auto data = MakeGuests(3);
  Owned<TfrxReport> report = MakeGuestReport(data.get());
  // The comparison is byte for byte, so a change in the order of attributes, in line breaks or in
  // which values count as defaults shows up here, even when a round trip would still succeed.
  std::string golden =
      testsupport::ReadFile(std::string(KALO_FIXTURES_DIR) + "/reportpack/guest_report.xml");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(ReportToXML(report.get()), golden);
}

// Packs the bytes with the system's gzip command, to have data that our own compressor did not
// make. The option -c sends the result to the pipe and leaves the input file alone.
std::string Gzip(const TempDir& dir, const std::string& bytes) {
  std::string in = dir / "in.xml";
  testsupport::WriteFile(in, bytes);
  std::string command = "gzip -c '" + in + "'";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  pclose(pipe);
  return out;
}

TEST_F(FrxXmlTest, CompressedFormRoundTripsAndReadsWhatGzipWrote) {
  TempDir dir;
  auto data = MakeGuests(3);
  Owned<TfrxReport> report = MakeEveryClassReport(data.get());
  std::string xml = ReportToXML(report.get());
  // This setting is shared by the whole process, so it is taken back right after saving. The load
  // further down therefore has to recognise gzip data with no compressor class set.
  SetfrxCompressorClass(TfrxGZipCompressor::StaticClass());
  TMemoryStream stream;
  report->SaveToStream(stream);
  SetfrxCompressorClass(nullptr);
  std::string stored(stream.Memory(), static_cast<size_t>(stream.Size()));
  ASSERT_TRUE(IsGZipData(stored));
  EXPECT_LT(stored.size(), xml.size());

  auto copy = MakeOwned<TfrxReport>();
  // Saving left the position at the end of the stream; loading starts from the current position.
  stream.SetPosition(0);
  copy->LoadFromStream(stream);
  static_cast<TfrxDBDataset*>(copy->FindObject("frxDBDataset1"))->SetDataSet(data.get());
  EXPECT_EQ(ReportToXML(copy.get()), xml);

  // The command by default also stores the file name in the header, an optional field that the
  // reader has to step over.
  std::string byCommand = Gzip(dir, xml);
  ASSERT_TRUE(IsGZipData(byCommand));
  TfrxGZipCompressor gzip;
  EXPECT_EQ(gzip.Decompress(byCommand), xml);
  // Two members one after the other read as their joined content.
  EXPECT_EQ(gzip.Decompress(byCommand + gzip.Compress("tail")), xml + "tail");

  // The same round trip through a file, now that no compressor class is set.
  report->SaveToFile(dir / "r.xml");
  auto fromFile = MakeOwned<TfrxReport>();
  fromFile->LoadFromFile(dir / "r.xml");
  static_cast<TfrxDBDataset*>(fromFile->FindObject("frxDBDataset1"))->SetDataSet(data.get());
  EXPECT_EQ(ReportToXML(fromFile.get()), xml);
}

TEST_F(FrxXmlTest, DamagedOrForeignContentIsRefusedAndLeavesTheReportEmpty) {
  // Most cases start with this valid opening, so that the part after it is what gets refused.
  const std::string head = "<?xml version=\"1.0\"?><TfrxReport>";
  std::string many = head + "<TfrxReportPage Name=\"P\">";
  // The page counts as an object too, so with kFrxMaxObjects memos the report holds one more than
  // the limit.
  for (int i = 0; i < kFrxMaxObjects; ++i) many += "<TfrxMemoView/>";
  many += "</TfrxReportPage></TfrxReport>";
  std::string deep = head;
  // The names C0, C1 and so on differ, so that a duplicate name cannot be the cause of the
  // refusal.
  for (int i = 0; i < kFrxMaxNesting + 2; ++i)
    deep += "<TfrxChild Name=\"C" + std::to_string(i) + "\">";
  // Some rows turn on a detail. 1e999 is too large for a double. Four frame sides fill the values
  // 0 to 15, so 16 is the first outside the set. The band M names itself as its child and is
  // found, but has the wrong class. Of the two characters in the memo's text, Windows-1251 has the
  // euro sign and lacks the other.
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"unknown class", head + "<TShellCommand Name=\"X\"/></TfrxReport>"},
      {"a class outside the model", head + "<TMemoryStream/></TfrxReport>"},
      {"a nested report", head + "<TfrxReport/></TfrxReport>"},
      {"malformed", head + "<TfrxReportPage Name=\"P\"></TfrxReport>"},
      {"not a report", "<?xml version=\"1.0\"?><Other/>"},
      {"a DTD with an entity",
       "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x \"y\">]><TfrxReport Name=\"&x;\"/>"},
      {"an outside entity", head + "<TfrxReportPage Name=\"&ext;\"/></TfrxReport>"},
      {"unknown property", head + "<TfrxReportPage Name=\"P\" Cmd=\"rm\"/></TfrxReport>"},
      {"bad number", head + "<TfrxReportPage Name=\"P\" PaperWidth=\"1e999\"/></TfrxReport>"},
      {"bad enumeration", head + "<TfrxMemoView Name=\"M\" HAlign=\"haMiddle\"/></TfrxReport>"},
      {"set out of range", head + "<TfrxMemoView Name=\"M\" Frame.Typ=\"16\"/></TfrxReport>"},
      {"bad picture", head + "<TfrxPictureView Name=\"P\" Picture=\"ZZ\"/></TfrxReport>"},
      {"missing reference", head + "<TfrxMasterData Name=\"M\" DataSet=\"Nobody\"/></TfrxReport>"},
      {"reference of a wrong class",
       head + "<TfrxMasterData Name=\"M\" Child=\"M\"/></TfrxReport>"},
      {"duplicate name",
       head + "<TfrxReportPage Name=\"P\"/><TfrxDataPage Name=\"P\"/></TfrxReport>"},
      {"text outside Windows-1251",
       head + "<TfrxReportPage Name=\"P\"><TfrxMemoView Name=\"M\" "
              "Memo.Text=\"\xE2\x82\xAC\xF0\x9F\x98\x80\"/></TfrxReportPage></TfrxReport>"},
      {"too deep", deep},
      {"too many objects", many},
      {"version", "<?xml version=\"1.0\"?><TfrxReport Version=\"9\"/>"},
  };
  for (const Case& c : cases) {
    auto report = MakeOwned<TfrxReport>();
    // Without old content an empty report would prove nothing: the count of 0 below shows that a
    // failed read also clears what was there before.
    Add<TfrxReportPage>(report.get(), "Old");
    EXPECT_THROW(ReportFromXML(report.get(), c.text), EfrxReadError) << c.what;
    EXPECT_EQ(report->Objects().size(), 0u) << c.what;
  }

  // A gzip member that unpacks beyond the limit.
  TfrxGZipCompressor gzip;
  // One byte more than allowed. Equal characters pack very well, so the size of the packed data
  // gives no hint, and the limit has to be applied to the unpacked bytes.
  std::string bomb = gzip.Compress(std::string(kFrxMaxDecompressedBytes + 1, ' '));
  TMemoryStream stream;
  stream.WriteBuffer(bomb.data(), static_cast<int32_t>(bomb.size()));
  stream.SetPosition(0);
  auto report = MakeOwned<TfrxReport>();
  EXPECT_THROW(report->LoadFromStream(stream), EfrxReadError);
  // Half a member lacks its end and checksum, and must raise an error instead of returning the
  // part that could be unpacked.
  EXPECT_THROW(gzip.Decompress(bomb.substr(0, bomb.size() / 2)), EfrxReadError);
}

TEST_F(FrxXmlTest, TruncatedAndMutatedInputNeverCrashes) {
  auto data = MakeGuests(3);
  Owned<TfrxReport> source = MakeEveryClassReport(data.get());
  std::string xml = ReportToXML(source.get());
  TfrxGZipCompressor gzip;
  std::string packed = gzip.Compress(xml);
  // A fixed seed gives the same damaged inputs on each run, so a failure can be repeated.
  std::mt19937 random(118);
  // Loading may succeed or raise EfrxReadError, and both are fine. Another exception leaves the
  // lambda and fails the test.
  auto tryLoad = [](const std::string& bytes) {
    TMemoryStream stream;
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream.SetPosition(0);
    auto report = MakeOwned<TfrxReport>();
    try {
      report->LoadFromStream(stream);
    } catch (EfrxReadError&) {
    }
  };
  // Damage to the plain text reaches the XML reader, while damage to the packed bytes mainly tries
  // the unpacker.
  for (const std::string* input : {&xml, &packed}) {
    // The step keeps the number of cuts to 300 or fewer: 6000 bytes give a step of 21 and 286
    // cuts. The first cut is empty input.
    for (size_t cut = 0; cut < input->size(); cut += 1 + input->size() / 300)
      tryLoad(input->substr(0, cut));
    for (int round = 0; round < 300; ++round) {
      std::string bytes = *input;
      // A position can be drawn twice or get the value it already had, so a round may change fewer
      // than four bytes.
      for (int k = 0; k < 4; ++k) bytes[random() % bytes.size()] = static_cast<char>(random());
      tryLoad(bytes);
    }
  }
}

}  // namespace
