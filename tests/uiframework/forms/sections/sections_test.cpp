// Section lists of a record card: buttons and their statuses, the idle data
// check, modal and tab showing with the view modes, the arrow keys between
// the buttons, the section page control with its commands, and the tabs of
// a stored layout reopened one per idle tick; a picture of a card with two
// tabs open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "descriptions/components/component_utils.h"
#include "kalo_test_paths.h"
#include "platform/os/ticks.h"
#include "platform/rtl/exception.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/numbered_dataset.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/buttons/actions_button.h"
#include "uiframework/forms/buttons/flat_button.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/layouts/edit_form_layout.h"
#include "uiframework/forms/layouts/layout_manager.h"
#include "uiframework/forms/pictures/image_list.h"
#include "uiframework/forms/real_size.h"
#include "uiframework/forms/sections/section.h"
#include "uiframework/forms/sections/section_list.h"
#include "uiframework/forms/sections/section_page_control.h"
#include "uiframework/input/idle_vcl.h"

namespace {

// A section whose form is a small window with an edit, whose data and
// rights the test sets, and which counts its checks.
class TTestSection : public TSection {
  KALO_CLASS(TTestSection, TSection)
 public:
  using TSection::TSection;
  // What DataExists answers: true makes a successful check end in SECTION_CHECKED, false in
  // SECTION_UNCHECKED. Fails is tested before it, so with both set the check throws.
  bool HasData = false;
  bool Fails = false;
  bool Allowed = true;
  // Raised before a possible throw, so a failed check counts as well. The tests read it to tell a
  // skipped section from one that was looked at.
  int Checks = 0;
  int Modals = 0;
  // Runs inside the modal window, then the window closes.
  std::function<void(TTestSection*)> InModal;

  // The form is made without an owner; once it stands in a tab the tests expect the card to own
  // it. The edit is the form's first component, which the focus test relies on when it asks for
  // Components(0).
  TCustomForm* CreateForm() override {
    auto* form = new TForm(nullptr);
    form->SetCaption(Caption());
    form->SetBounds(0, 0, 300, 120);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 120, 21);
    return form;
  }
  // Visibility follows Allowed, so a test sets Allowed before ResetList, which is where the list
  // gives its visible sections their buttons.
  void CheckVisible() override { SetVisible(Allowed); }
  bool DataExists(bool) override {
    ++Checks;
    if (Fails) throw EError("нет доступа");
    return HasData;
  }
  // ShowModal blocks in its own event loop, so the closing step is queued first and runs inside
  // that loop. InModal may set a modal result itself; mrCancel is put in only while the result is
  // still mrNone, which keeps a chosen result and still ends the window when InModal does nothing.
  // The form's widget is the timer's context, so the call is dropped if the widget is gone.
  TModalResult DoShowModalForm() override {
    ++Modals;
    TCustomForm* form = Form();
    QTimer::singleShot(0, form->Widget(), [this, form] {
      if (InModal) InModal(this);
      if (form->ModalResult() == mrNone) form->SetModalResult(mrCancel);
    });
    return form->ShowModal();
  }
};

// Builds a card with a client-aligned panel and a section list on top of it, fed by a three-record
// dataset. The card owns the panel and the list, so region_ and list_ are plain pointers that are
// valid until card_ is reset.
class Sections : public WidgetsTest {
 protected:
  void SetUp() override {
    StartComponentLoader();
    InstallFormsLibrary(true);
    // From here the tick source is clock_, so time moves by Advance calls and not by how fast the
    // test runs. It is put in place before SetComeBackgroundTime and before the list exists.
    clockScope_ = std::make_unique<os::ScopedClock>(&clock_);
    SetComeBackgroundTime();
    data_ = MakeNumberedDataSet(3, "Гость ");
    source_.SetDataSet(data_.get());
    card_ = MakeOwned<TForm>();
    card_->SetBounds(0, 0, 520, 420);
    region_ = new TPanel(card_.get());
    region_->SetParent(card_.get());
    region_->SetAlign(alClient);
    list_ = new TSectionList(card_.get());
    list_->SetParent(region_);
    list_->SetAlign(alTop);
    list_->SetHeight(60);
    list_->SetDataSource(&source_);
  }
  // The card goes first because its list points at source_. The source then lets go of the dataset
  // before that is freed, and the clock, the forms library and the component loader are undone in
  // the reverse order of SetUp.
  void TearDown() override {
    card_.reset();
    source_.SetDataSet(nullptr);
    data_.reset();
    clockScope_.reset();
    InstallFormsLibrary(false);
    StopComponentLoader();
  }

  // The list owns the new section, so callers don't free it. The button doesn't come with it:
  // ClickControl is usable after the next ResetList.
  TTestSection* Add(const std::string& Caption) {
    auto* section = new TTestSection(list_);
    section->SetCaption(Caption);
    return section;
  }
  TSectionPageControl* Pages() { return list_->GetPageControl(); }
  // Captions in page order, so a comparison with a list checks both which tabs are open and where
  // they stand.
  std::vector<std::string> TabCaptions() {
    std::vector<std::string> captions;
    TPageControl* pc = Pages()->PageControl();
    for (int i = 0; i < pc->PageCount(); ++i) captions.push_back(pc->Pages(i)->Caption());
    return captions;
  }
  // One idle turn of the list's data check.
  void CheckTick() { list_->RefreshClient()->Execute(); }

  // Declared before clockScope_, which keeps its address; members are destroyed in reverse order,
  // so the clock outlives the scope.
  os::ManualClock clock_;
  std::unique_ptr<os::ScopedClock> clockScope_;
  Owned<TInMemoryDataSet> data_;
  TDataSource source_;
  Owned<TForm> card_;
  TPanel* region_ = nullptr;
  TSectionList* list_ = nullptr;
};

TEST_F(Sections, SectionsAllHiddenGiveAFivePixelListWithoutButtons) {
  for (const char* caption : {"Документы", "Заметки"}) Add(caption)->Allowed = false;
  // Reads the rights through CheckVisible. With both sections refused the list shrinks to its
  // hidden height and makes no click controls.
  list_->ResetList();
  EXPECT_EQ(list_->Height(), kHiddenSectionListHeight);
  for (TSection* section : list_->Sections()) EXPECT_EQ(section->ClickControl(), nullptr);
  EXPECT_EQ(list_->ScrollBox()->ControlCount(), 0);
  EXPECT_EQ(list_->GroupBox()->Caption(), "Разделы");
}

TEST_F(Sections, PlainClickShowsAWindowCtrlClickATabAndTheWindowMovesIntoATab) {
  TTestSection* notes = Add("Заметки");
  TTestSection* history = Add("История");
  list_->ResetList();
  ASSERT_NE(notes->ClickControl(), nullptr);
  // A plain click: a modal window, freed when it closes.
  notes->ClickControl()->ClickSection(0);
  // ClickSection returns after the modal loop has ended, so the count and the freed form can be
  // checked at once.
  EXPECT_EQ(notes->Modals, 1);
  EXPECT_FALSE(notes->ShowInTab());
  EXPECT_EQ(notes->Form(), nullptr);
  // Ctrl+click: straight into a tab, no window.
  history->ClickControl()->ClickSection(ssCtrl);
  EXPECT_EQ(history->Modals, 0);
  EXPECT_TRUE(history->ShowInTab());
  ASSERT_NE(history->Form(), nullptr);
  // Parent and owner differ here: the sheet shows the form, while the card owns it.
  EXPECT_EQ(history->Form()->Parent(), history->Sheet());
  EXPECT_EQ(history->Form()->Owner(), card_.get());
  // "Показать во вкладке" in the window closes it and reopens the section in a tab.
  notes->InModal = [](TTestSection* s) {
    // The button exists while the form does. Its hint names the other way of showing: in a window
    // it offers the tab, in a tab it offers the window.
    ASSERT_NE(s->ShowInTabButton(), nullptr);
    EXPECT_EQ(s->ShowInTabButton()->get_Hint(), "Показать во вкладке");
    s->ShowInTabButton()->get_OnClick()(nullptr);
  };
  notes->ClickControl()->ClickSection(0);
  // One click covers the whole move: the second modal window opens, the button ends it, and the
  // section is in a tab by the time ClickSection returns. The new tab goes after the one already
  // open.
  EXPECT_EQ(notes->Modals, 2);
  EXPECT_TRUE(notes->ShowInTab());
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"История", "Заметки"}));
  EXPECT_EQ(notes->ShowInTabButton()->get_Hint(), "Показать в отдельном окне");
  // Out of the tab towards a window and back to none.
  notes->InModal = nullptr;
  // Index 1 is the second tab opened, and true asks for a window in place of the tab. InModal had
  // to be cleared first, or the button would be pressed again in that window and send the section
  // straight back into a tab.
  Pages()->ClosePage(1, true);
  EXPECT_EQ(notes->Modals, 3);
  EXPECT_FALSE(notes->ShowInTab());
  EXPECT_EQ(notes->Form(), nullptr);
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"История"}));
}

TEST_F(Sections, ViewModesKeepOrRefuseTheTab) {
  TTestSection* sheetOnly = Add("Только вкладка");
  TTestSection* clickOnly = Add("Только окно");
  list_->ResetList();
  sheetOnly->SetViewMode(svmOnlySheet);
  // Setting the mode to svmOnlySheet opens the tab by itself; nothing here calls SetShowInTab.
  ASSERT_TRUE(sheetOnly->ShowInTab());
  // The tab's close command leaves it; the menu does not offer it.
  Pages()->ClosePage(0, false);
  EXPECT_TRUE(sheetOnly->ShowInTab());
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"Только вкладка"}));
  EXPECT_EQ(Pages()->GetSectionByPage(0), sheetOnly);
  EXPECT_TRUE(Pages()->Visible());
  // A point two pixels inside the first tab's corner stands for the right click, so the popup must
  // pick page 0 and set its commands for that page's section.
  const TRect tab = Pages()->PageControl()->TabRect(0);
  Pages()->ContextPopupAt(tab.Left + 2, tab.Top + 2);
  EXPECT_EQ(Pages()->PopupPageIndex(), 0);
  EXPECT_FALSE(Pages()->ActClose()->Enabled());
  EXPECT_TRUE(Pages()->ActShowModal()->Enabled());
  // Moved to a window, it comes back into a tab when the window closes.
  Pages()->on_Close(Pages()->ActShowModal());
  // on_Close tells the commands apart by the action it is given; this one moves the page to a
  // window. The window closes with mrCancel and the section goes back to its tab, so the modal
  // count rises while the tab list stays the same.
  EXPECT_EQ(sheetOnly->Modals, 1);
  EXPECT_TRUE(sheetOnly->ShowInTab());
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"Только вкладка"}));

  clickOnly->SetViewMode(svmOnlyClick);
  clickOnly->SetShowInTab(true);
  // The request is dropped without an error in svmOnlyClick, and the Ctrl+click below falls back
  // to a modal window.
  EXPECT_FALSE(clickOnly->ShowInTab());
  clickOnly->ClickControl()->ClickSection(ssCtrl);
  EXPECT_EQ(clickOnly->Modals, 1);
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"Только вкладка"}));
  // Nor from a stored layout.
  TSectionListLayout layout;
  layout.SetHeight(80);
  // The child belongs to the layout on the stack and goes with it. Its caption is what ties it to
  // a section of the list.
  auto* stored = new TCustomSectionLayout(&layout);
  stored->SetCaption("Только окно");
  stored->SetPageIndex(0);
  list_->SetLayout(&layout);
  // The stored entry is valid, with a known caption and page 0, so the view mode is what keeps the
  // section out of a tab.
  Pages()->StartBuildForm();
  EXPECT_FALSE(clickOnly->ShowInTab());
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"Только вкладка"}));
}

TEST_F(Sections, StatusChangesTouchTheButtonOnlyWhenItsLookChanges) {
  // The button keeps its caption and object through all the steps; what may change is its glyph
  // and the style of its font.
  TTestSection* section = Add("Документы");
  list_->ResetList();
  auto* button = static_cast<TSectionFlatButton*>(section->ClickControl())->Button();
  struct Step {
    TSectionStatus status;
    bool glyphChanges;
    bool struckOut;
  };
  const QImage unchecked = button->Glyph()->Image();
  QImage before = unchecked;
  for (Step s : {Step{SECTION_UNCHECKED, false, false}, Step{SECTION_UNDEFINED, false, false},
                 Step{SECTION_CHECKED, true, false}, Step{SECTION_UNCHECKED, true, false},
                 Step{SECTION_INACCESIBLE, false, true}, Step{SECTION_CHECKED, true, true}}) {
    // A glyph drawn by hand shows whether the button was touched.
    QImage marker(16, 16, QImage::Format_RGB32);
    marker.fill(Qt::blue);
    TBitmap mark;
    mark.SetImage(marker);
    button->SetGlyph(&mark);
    // Each step starts from the status the one before it left, so the order of the table matters.
    // SECTION_UNDEFINED after SECTION_UNCHECKED looks the same and leaves the blue marker,
    // SECTION_CHECKED replaces it, and SECTION_INACCESIBLE changes the font alone.
    section->SetStatus(s.status);
    EXPECT_EQ(button->Glyph()->Image() != marker, s.glyphChanges) << int(s.status);
    EXPECT_EQ((button->Font()->Style() & fsStrikeOut) != 0, s.struckOut) << int(s.status);
  }
  EXPECT_EQ(button->Caption(), "Документы");
}

// A pass goes through the visible sections in list order, one per tick, and needs one more tick to
// notice that nothing is left. That last tick sends the refreshed event and switches the idle
// client off.
TEST_F(Sections, TheIdleCheckWaitsForDataAndAPauseThenChecksOneSectionATick) {
  TTestSection* documents = Add("Документы");
  TTestSection* notes = Add("Заметки");
  TTestSection* hidden = Add("Скрытый");
  hidden->Allowed = false;
  documents->HasData = true;
  list_->ResetList();
  int passes = 0;
  const TComEventHandler count =
      ProcToEventHandler(&passes, [](void* n, TComEvent&) { ++*static_cast<int*>(n); });
  InstallEventHandler(list_, kEvSectionListRefreshed, count);
  // A closed dataset: nothing.
  data_->Close();
  // The tick does nothing on a closed dataset, and it doesn't use up the section either: the same
  // section is the first one checked later.
  CheckTick();
  EXPECT_EQ(documents->Checks + notes->Checks, 0);
  data_->Open();
  // The user typed less than 100 ms ago: nothing.
  NoteUserActivity();
  // 50 ms after the noted activity is below the 100 ms pause, so this tick is skipped. The next
  // advance brings the distance to 150 ms and the check runs.
  clock_.Advance(50);
  CheckTick();
  EXPECT_EQ(documents->Checks + notes->Checks, 0);
  clock_.Advance(100);
  CheckTick();
  EXPECT_EQ(documents->Checks, 1);
  EXPECT_EQ(notes->Checks, 0);
  EXPECT_EQ(documents->Status(), SECTION_CHECKED);
  CheckTick();
  EXPECT_EQ(notes->Checks, 1);
  EXPECT_EQ(notes->Status(), SECTION_UNCHECKED);
  // Both visible sections are done after two ticks, but the pass isn't over yet: the third tick
  // finds no section and reports it.
  EXPECT_EQ(passes, 0);
  CheckTick();
  EXPECT_EQ(passes, 1);
  EXPECT_FALSE(list_->RefreshClient()->Enabled);
  // A section without rights is left out of the pass and needs no tick of its own.
  EXPECT_EQ(hidden->Checks, 0);
  // A failing check marks the section and is not repeated.
  notes->Fails = true;
  // Puts this one section back in the queue and starts the client again. The throwing tick brings
  // notes to two checks, one from the first pass and one from now; the tick after it doesn't try
  // again but closes the pass, so passes becomes 2.
  list_->RefreshSection(notes);
  EXPECT_THROW(CheckTick(), EError);
  EXPECT_EQ(notes->Status(), SECTION_INACCESIBLE);
  CheckTick();
  EXPECT_EQ(notes->Checks, 2);
  EXPECT_EQ(passes, 2);
  // The handler holds the address of the local counter, so it has to go before the test returns.
  RemoveEventHandler(list_, kEvSectionListRefreshed, count);
}

TEST(SectionArrowKeys, MoveWithinAndAcrossTheRowsOfATwoRowStrip) {
  // Row one: 0 1 2; row two: 3 4 (4 cannot take the focus).
  const auto at = [](int left, int top, bool eligible) {
    return TSectionButtonCandidate{TRect{left, top, left + 50, top + 20}, eligible};
  };
  // Five buttons of 50 by 20 pixels; the rows are told apart by their tops, 0 and 20, and the
  // order in the vector is the strip's order.
  const std::vector<TSectionButtonCandidate> strip{
      at(0, 0, true), at(50, 0, true), at(100, 0, true), at(0, 20, true), at(50, 20, false)};
  struct Case {
    int from;
    uint16_t key;
    int to;
  };
  // Right at the end of a row goes to the button after the row's first;
  // past either end of the strip the row no longer counts; Up and Down
  // step through the strip's order and wrap at its ends.
  for (Case c : {Case{1, VK_HOME, 0}, Case{1, VK_END, -1}, Case{0, VK_RIGHT, 1},
                 Case{2, VK_RIGHT, 1}, Case{1, VK_LEFT, 0}, Case{0, VK_LEFT, 3},
                 Case{3, VK_RIGHT, -1}, Case{4, VK_RIGHT, 0}, Case{2, VK_DOWN, 3},
                 Case{3, VK_DOWN, -1}, Case{4, VK_DOWN, 0}, Case{0, VK_UP, 3}, Case{3, VK_UP, 2}}) {
    // A result of -1 means that no button takes the focus. End from 1 looks at button 4, which is
    // not eligible, and gives -1 without falling back to 3. Right from 2 is at the end of row one
    // and goes to 1, the button after that row's first.
    EXPECT_EQ(NextSectionButton(strip, c.from, c.key), c.to) << c.from << " key " << c.key;
  }
  std::vector<TSectionButtonCandidate> lastEligible = strip;
  lastEligible[4].Eligible = true;
  // Home and End look at the very first and last button: End gives 4 as soon as that button is
  // eligible, and Home gives -1 once button 0 is not, although button 1 could take the focus.
  EXPECT_EQ(NextSectionButton(lastEligible, 0, VK_END), 4);
  lastEligible[0].Eligible = false;
  EXPECT_EQ(NextSectionButton(lastEligible, 2, VK_HOME), -1);
}

TEST_F(Sections, ThePageControlShowsItsStripWithTabsAndKeepsTheActiveTab) {
  TTestSection* a = Add("Первый");
  TTestSection* b = Add("Второй");
  list_->ResetList();
  card_->Show();
  TSectionPageControl* pages = Pages();
  EXPECT_EQ(pages->Name(), "SectionPageControl");
  EXPECT_EQ(pages->Parent(), card_.get());
  // Without tabs the strip and its splitter stay hidden; the first tab shows both and closing the
  // last one hides both again.
  EXPECT_FALSE(pages->Visible());
  EXPECT_FALSE(pages->Splitter()->Visible());
  a->SetShowInTab(true);
  EXPECT_TRUE(pages->Visible());
  EXPECT_TRUE(pages->Splitter()->Visible());
  EXPECT_EQ(pages->Splitter()->Align(), alBottom);
  // Both are aligned to the bottom, so this checks that the splitter ended up above the strip,
  // where dragging it resizes the strip.
  EXPECT_LE(pages->Splitter()->Top() + pages->Splitter()->Height(), pages->Top());
  b->SetShowInTab(true);
  // A second tab is added behind the first and doesn't take over as the active one.
  EXPECT_EQ(pages->PageControl()->ActivePage(), a->Sheet());
  // Ctrl+W closes only with the focus inside the tab.
  card_->Widget()->activateWindow();
  auto* outside = new TEdit(card_.get());
  outside->SetParent(region_);
  outside->SetBounds(10, 200, 100, 21);
  QApplication::processEvents();
  // Focus depends on the platform's window system. Where it can't be had, the hot key part has
  // nothing to tell apart and the rest is skipped.
  if (!outside->CanFocus()) GTEST_SKIP() << "no keyboard focus on this platform";
  outside->SetFocus();
  // The hot key action is checked against the focus: with it in an edit on the panel, both tabs
  // stay.
  pages->on_Close(pages->ActCloseOnHotKey());
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"Первый", "Второй"}));
  // The edit that CreateForm put on the section's form, which lies inside the active tab.
  auto* edit = As<TEdit>(a->Form()->Components(0));
  ASSERT_NE(edit, nullptr);
  edit->SetFocus();
  QApplication::processEvents();
  if (!edit->Focused()) GTEST_SKIP() << "no keyboard focus on this platform";
  pages->on_Close(pages->ActCloseOnHotKey());
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"Второй"}));
  EXPECT_FALSE(a->ShowInTab());
  // The remaining tab has moved up to index 0 after the first one closed.
  pages->ClosePage(0, false);
  EXPECT_FALSE(pages->Visible());
  EXPECT_FALSE(pages->Splitter()->Visible());
}

TEST_F(Sections, AResizeResetTakesTheSectionsOutOfTheirTabs) {
  TTestSection* a = Add("Первый");
  list_->ResetList();
  a->SetShowInTab(true);
  ASSERT_TRUE(a->ShowInTab());
  // Sent to the card, not to the list: the page control lives on the card and has to give up its
  // sheets, so the section leaves its tab and the strip hides.
  SendResizeResetNotification(card_.get());
  EXPECT_FALSE(a->ShowInTab());
  EXPECT_TRUE(TabCaptions().empty());
  EXPECT_FALSE(Pages()->Visible());
}

TEST_F(Sections, APageControlOutsideASectionListIsRefused) {
  TForm other;
  try {
    // The constructor itself refuses an owner that is not a section list, so no half-made control
    // is left behind.
    TSectionPageControl pages(&other);
    FAIL() << "made";
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), _SSectionPageControlOwner);
  }
}

TEST_F(Sections, StoredTabsReopenByPositionAndCaptionFilledOnePerTick) {
  struct Stored {
    const char* caption;
    int page;
  };
  struct Case {
    std::vector<Stored> stored;
    std::vector<std::string> tabs;
  };
  // In the first case the gap at page 1 closes up, so the section stored at page 2 becomes the
  // second tab, and the one stored at page 3 doesn't come back. The second case shows that the
  // page decides the order and not the order of the entries; the third, that a repeated caption
  // gives one tab.
  for (const Case& c :
       {Case{{{"А", 0}, {"Б", 2}, {"В", 3}}, {"А", "Б"}}, Case{{{"Б", 1}, {"А", 0}}, {"А", "Б"}},
        Case{{{"А", 0}, {"А", 1}}, {"А"}}}) {
    // Drops the sections of the round before, so each case starts from the same four, two of which
    // share a caption.
    for (TSection* s : list_->Sections()) FreeObject(s);
    TTestSection* a = Add("А");
    TTestSection* first = Add("Б");
    Add("В");
    TTestSection* twin = Add("Б");
    list_->ResetList();
    TSectionListLayout layout;
    for (Stored s : c.stored) {
      auto* child = new TCustomSectionLayout(&layout);
      child->SetCaption(s.caption);
      child->SetPageIndex(s.page);
    }
    list_->SetLayout(&layout);
    Pages()->StartBuildForm();
    EXPECT_EQ(TabCaptions(), c.tabs);
    // The caption fits two sections; the first in the list gets the tab and its twin stays without
    // a sheet.
    EXPECT_EQ(twin->Sheet(), nullptr);
    // The tabs stand empty until the idle ticks fill them, one a tick.
    EXPECT_EQ(a->Form(), nullptr);
    ASSERT_TRUE(Pages()->FillClient()->Enabled);
    Pages()->FillClient()->Execute();
    EXPECT_NE(a->Form(), nullptr);
    EXPECT_EQ(a->Form()->Parent(), a->Sheet());
    EXPECT_FALSE(a->DeferredBuild());
    if (c.tabs.size() > 1) {
      EXPECT_TRUE(first->DeferredBuild());
      Pages()->FillClient()->Execute();
      EXPECT_NE(first->Form(), nullptr);
    }
    // One tick more than there are tabs: it finds nothing to fill, sets the next index to -1 and
    // switches the client off.
    Pages()->FillClient()->Execute();
    EXPECT_FALSE(Pages()->FillClient()->Enabled);
    EXPECT_EQ(Pages()->NextFillIndex(), -1);
    // Closes the tabs before the sections are freed at the top of the next round.
    for (TSection* s : list_->Sections()) s->SetShowInTab(false);
  }
}

// A card of its own with a section list of three sections in its work
// space.
struct SectionCard {
  // Owns the panel, the list and through it the sections, so the plain pointers below are valid as
  // long as this struct lives.
  Owned<tViewForm> card = MakeOwned<tViewForm>(nullptr);
  TSectionList* list = nullptr;
  std::vector<TTestSection*> sections;
  explicit SectionCard(TDataSource* Source) {
    card->SetBounds(30, 40, 500, 400);
    auto* region = new TPanel(card.get());
    region->SetParent(card->WorkSpace);
    region->SetAlign(alTop);
    list = new TSectionList(card.get());
    list->SetParent(region);
    list->SetAlign(alTop);
    list->SetDataSource(Source);
    for (const char* caption : {"Документы", "Заметки", "История"}) {
      auto* section = new TTestSection(list);
      section->SetCaption(caption);
      sections.push_back(section);
    }
    list->ResetList();
    list->SetHeight(44);
    region->SetHeight(120);
  }
};

// Writes the component into memory and copies it by size, since the stream is binary and may hold
// zero bytes.
std::string Bytes(TComponent* Component) {
  TMemoryStream stream;
  WriteComponentToStream(&stream, Component);
  return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

TEST_F(Sections, ACardSavedWithTwoTabsGetsThemBackFilledOnePerTick) {
  std::string stored;
  {
    SectionCard first(&source_);
    // Opened in the reverse of the list's order, so the restored tabs show that the stored order
    // counts and not the order of the sections.
    first.sections[2]->SetShowInTab(true);
    first.sections[0]->SetShowInTab(true);
    first.list->GetPageControl()->SetHeight(90);
    // The card grew by its strip; the user gives it its size back.
    first.card->SetBounds(30, 40, 500, 400);
    TCommonViewEditFormLayout layout(first.card.get());
    layout.SetCaption("GUESTS");
    layout.SetFontSize(8);
    stored = Bytes(&layout);
  }
  // The stream equals its golden file, and a damaged copy is the reader's
  // error, never a crash.
  Owned<TMemoryStream> golden = FormStream(
      testsupport::ReadFile(std::string(KALO_FIXTURES_DIR) + "/card_layout_sections.txt"));
  EXPECT_EQ(testsupport::Hex(stored),
            testsupport::Hex(
                std::string(static_cast<const char*>(golden->Memory()), size_t(golden->Size()))));
  // Cuts inside the first bytes, in the middle and one byte before the end. Wrapping the result in
  // Owned frees the component should the reader return one after all.
  for (size_t cut : {size_t(4), stored.size() / 2, stored.size() - 1}) {
    TMemoryStream damaged;
    damaged.WriteBuffer(stored.data(), int32_t(cut));
    damaged.SetPosition(0);
    EXPECT_ANY_THROW(Owned<TComponent>(ReadStoredLayout(damaged))) << cut;
  }
  TMemoryStream bytes;
  bytes.WriteBuffer(stored.data(), int32_t(stored.size()));
  bytes.SetPosition(0);
  auto* read = As<TCommonViewEditFormLayout>(ReadStoredLayout(bytes));
  ASSERT_NE(read, nullptr);

  SectionCard second(&source_);
  read->Apply(second.card.get());  // the card owns the layout from now on
  TSectionPageControl* pages = second.list->GetPageControl();
  std::vector<std::string> tabs;
  for (int i = 0; i < pages->PageControl()->PageCount(); ++i)
    tabs.push_back(pages->PageControl()->Pages(i)->Caption());
  // The tabs are there as soon as the layout is applied, with their captions but still without
  // forms.
  EXPECT_EQ(tabs, (std::vector<std::string>{"История", "Документы"}));
  EXPECT_EQ(pages->Height(), 90);
  EXPECT_EQ(second.list->Parent()->Height(), 120);
  TTestSection* history = second.sections[2];
  TTestSection* documents = second.sections[0];
  EXPECT_EQ(history->Form(), nullptr);
  // Filling follows the tab order, so the third section gets its form before the first one does.
  pages->FillClient()->Execute();
  EXPECT_NE(history->Form(), nullptr);
  EXPECT_EQ(documents->Form(), nullptr);
  pages->FillClient()->Execute();
  ASSERT_NE(documents->Form(), nullptr);
  EXPECT_EQ(documents->Form()->Owner(), second.card.get());
  EXPECT_EQ(documents->Status(), SECTION_UNCHECKED);
  pages->FillClient()->Execute();
  EXPECT_FALSE(pages->FillClient()->Enabled);
}

TEST_F(Sections, ACardWithItsSectionListAndTwoTabsIsDrawn) {
  TTestSection* documents = Add("Документы");
  Add("Заметки");
  TTestSection* history = Add("История перемещений");
  Add("Оплаты");
  documents->HasData = true;
  list_->SetFixedHeight(true);
  list_->SetHeight(64);
  list_->ResetList();
  documents->SetShowInTab(true);
  history->SetShowInTab(true);
  // Checks the sections at once, without idle ticks, so the status pictures are in place before
  // the card is drawn.
  list_->ForceRefreshAll();
  card_->Show();
  QApplication::processEvents();
  TempDir dir;
  const std::string path = dir.path() + "/section_card.png";
  const QImage image = card_->Widget()->grab().toImage();
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
  // The temporary directory goes away with the test; this variable names a directory for a second
  // copy to look at.
  if (const char* keep = std::getenv("KALO_KEEP_PNG"))
    image.save(QString::fromStdString(std::string(keep) + "/section_card.png"));
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"Документы", "История перемещений"}));
  // The tab carries its section's status picture: this section has data, so its sheet shows the
  // tick.
  EXPECT_EQ(documents->Sheet()->ImageIndex(),
            Pages()->ImageList()->ResourceIds()->IndexOf("im_Tick"));
  // The buttons stand in one row in their order.
  std::vector<int32_t> lefts;
  for (TSection* s : list_->Sections()) lefts.push_back(s->ClickControl()->GetControl()->Left());
  EXPECT_TRUE(std::is_sorted(lefts.begin(), lefts.end()));
}

}  // namespace
