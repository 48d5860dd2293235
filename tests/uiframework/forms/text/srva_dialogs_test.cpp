// The framework's find and replace dialogs, and spelling over a real
// Hunspell with a small dictionary of the test's own.
#include "uiframework/forms/text/srva_dialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <fstream>

#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/os/dynlib.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"
#include "uiframework/forms/text/hunspell_speller.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/text/spell_checker.h"

namespace {

// Drives the find and replace dialogs and the spell checker through their own controls and
// handlers, then reads back options, texts and menu captions. The dialog test registers the
// framework's classes itself and passes this struct's methods as callbacks, so a button click
// shows up as a count. The spelling tests share a fixture that writes a dictionary to a temporary
// folder, points the global folder list at it and reloads the speller before a checker is built.
// That order matters, because the folder list and the loaded dictionaries outlive a single test.
struct Counter {
  int finds = 0, replaces = 0;
  void Find(TObject*) { ++finds; }
  void Replace(TObject*) { ++replaces; }
};

TEST(SrvaDialogsTest, OptionsShowOnTheFormAndButtonsSetTheRequest) {
  StartWidgets();
  TarqCommon_Registration(true);
  TSrvaFindDialog find(nullptr);
  // frMatchCase together with frDisableMatchCase must give a box that is ticked yet greyed, while
  // frHideUpDown takes the direction group away altogether.
  find.SetOptions(frDown | frHideUpDown | frDisableMatchCase | frMatchCase);
  find.SetFindText("Иванов");
  find.Execute();
  const TSrvaControls& c = find.Controls();
  ASSERT_NE(c.Form, nullptr);
  EXPECT_FALSE(c.rgOrientation->Visible());
  EXPECT_FALSE(c.rgStartPosition->Visible());
  EXPECT_TRUE(c.chCaseSensitive->Visible());
  EXPECT_FALSE(c.chCaseSensitive->Enabled());
  EXPECT_TRUE(c.chCaseSensitive->Checked());
  EXPECT_TRUE(c.chWholeWord->Visible());
  EXPECT_EQ(c.cbText->Text(), "Иванов");
  WindowShot(c.Form, "find_dialog.png");
  Counter counter;
  find.SetOnFind(TNotifyEvent::Bind<&Counter::Find>(&counter));
  c.chWholeWord->SetChecked(true);
  c.cbText->SetText("Петров");
  // The click has to copy the controls into the dialog before the handler's result is read: the
  // whole-word tick becomes frWholeWord and the typed text becomes FindText().
  As<TButton>(c.Form->FindComponent("btOk"))->Click();
  EXPECT_EQ(counter.finds, 1);
  EXPECT_EQ(find.FindText(), "Петров");
  EXPECT_TRUE(find.Options() & frWholeWord);
  EXPECT_TRUE(find.Options() & frFindNext);
  // Closing forgets the form; the next Execute makes a fresh one.
  c.Form->Close();
  EXPECT_EQ(find.Controls().Form, nullptr);
  EXPECT_FALSE(find.Options() & frFindNext);
  find.Execute();
  EXPECT_NE(find.Controls().Form, nullptr);

  TSrvaReplaceDialog replace(nullptr);
  // frFindNext and frReplace are set beforehand so that the mask checked after the click proves
  // they were cleared, not just that frReplaceAll was added.
  replace.SetOptions(frDown | frFindNext | frReplace);
  replace.Execute();
  Counter replaced;
  replace.SetOnReplace(TNotifyEvent::Bind<&Counter::Replace>(&replaced));
  replace.Controls().cbText->SetText("1");
  replace.Controls().cbNewText->SetText("2");
  As<TButton>(replace.Controls().Form->FindComponent("btReplaceAll"))->Click();
  EXPECT_EQ(replaced.replaces, 1);
  EXPECT_EQ(replace.Options() & (frReplaceAll | frReplace | frFindNext), frReplaceAll);
  EXPECT_EQ(replace.ReplaceText(), "2");
  TarqCommon_Registration(false);
}

// A Hunspell dictionary of a few words (UTF-8).
class SpellingTest : public WidgetsTest {
 protected:
  // Saves the global folder list first, since TearDown puts it back. The output streams are
  // temporaries that close at the end of their statements, so both files are complete when Reload
  // reads them.
  void SetUp() override {
    saved_ = SpellDictionaryFolders;
    // The test's texts are 1251; the dictionary says it is UTF-8.
    std::ofstream(dir_ / "test.aff")
        << os::Cp1251ToUtf8("SET UTF-8\nTRY оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфёъ\n");
    // A .dic file begins with its word count, here 3. The words carry no affix flags, so an
    // inflected form such as "завтраки" is unknown.
    std::ofstream(dir_ / "test.dic") << os::Cp1251ToUtf8("3\nгостиница\nномер\nзавтрак\n");
    SpellDictionaryFolders = {dir_.path()};
    THunspellSpeller::Reload();
    editor_ = new TMemo(&form_);
    editor_->SetParent(&form_);
    check_ = new TAction(&form_);
    enable_ = new TAction(&form_);
    // Ticked before a checker exists: live spelling is then on from the start, and the test
    // without dictionaries can see the tick being removed.
    enable_->SetChecked(true);
    popup_ = new TPopupMenu(&form_);
    // An item of the menu's own, to show that the checker puts its items above it and later
    // removes just those.
    auto* own = new TMenuItem(&form_);
    own->SetCaption("Копировать");
    popup_->Items()->Add(own);
  }
  // The list is restored before Reload, otherwise the speller would read this test's temporary
  // folder again.
  void TearDown() override {
    SpellDictionaryFolders = saved_;
    THunspellSpeller::Reload();
  }
  static bool HunspellThere() {
    std::string error;
    return os::LoadLibraryByName(kHunspellLibrary, &error) != nullptr;
  }
  QPlainTextEdit* Edit() const { return static_cast<QPlainTextEdit*>(editor_->Widget()); }
  // textCursor() returns a copy, so the moved cursor has to be set back. Positions count
  // characters, one for a Cyrillic letter.
  void CaretIn(int Position) {
    QTextCursor c = Edit()->textCursor();
    c.setPosition(Position);
    Edit()->setTextCursor(c);
  }
  // Separators come out as "-", so the result shows the grouping as well as the order.
  std::vector<std::string> Captions() const {
    std::vector<std::string> out;
    for (int i = 0; i < popup_->Items()->Count(); ++i) out.push_back(popup_->Items()->Items(i)->Caption());
    return out;
  }

  std::vector<std::string> saved_;
  TempDir dir_;
  TForm form_;
  TMemo* editor_;
  TAction* check_;
  TAction* enable_;
  TPopupMenu* popup_;
};

TEST_F(SpellingTest, TheMenuOverAMisspelledWordOffersSuggestionsOnce) {
  if (!HunspellThere()) GTEST_SKIP() << "the Hunspell library is not installed";
  TSRVSpellChecker checker(&form_, {editor_, popup_, check_, enable_});
  ASSERT_TRUE(checker.HasDictionaries());
  EXPECT_TRUE(check_->Enabled());
  EXPECT_TRUE(checker.LiveSpelling());
  editor_->SetText("Наша гостинеца рядом");
  // "гостинеца" takes positions 5 to 14, so 7 is inside the word.
  CaretIn(7);
  EXPECT_EQ(FromQString(checker.MisspelledAtCaret()), "гостинеца");
  popup_->OnPopup()(popup_);
  const std::vector<std::string> once = Captions();
  // Opening the menu again must replace the previous suggestions, not add a second set.
  popup_->OnPopup()(popup_);
  EXPECT_EQ(Captions(), once);
  // Six is one suggestion plus the five fixed entries: separator, ignore, add, separator and the
  // menu's own item. The checks counted from the end rely on it.
  ASSERT_GE(once.size(), 6u);
  EXPECT_EQ(once[0], "гостиница");
  EXPECT_TRUE(popup_->Items()->Items(0)->QtAction()->font().bold());  // a suggestion
  EXPECT_FALSE(popup_->Items()->Items(int(once.size()) - 1)->QtAction()->font().bold());
  EXPECT_EQ(once[once.size() - 5], "-");
  EXPECT_EQ(once[once.size() - 4], _SSpellIgnoreAll);
  EXPECT_EQ(once[once.size() - 3], _SSpellAddToDictionary);
  EXPECT_EQ(once[once.size() - 2], "-");
  EXPECT_EQ(once.back(), "Копировать");
  // A suggestion whose caption has an accelerator puts in the bare word.
  TMenuItem* first = popup_->Items()->Items(0);
  first->SetCaption("гости&ница");
  first->Click();
  EXPECT_EQ(editor_->Text(), "Наша гостиница рядом");
  // A right word adds nothing; the items of the last popup go.
  CaretIn(7);
  popup_->OnPopup()(popup_);
  EXPECT_EQ(Captions(), std::vector<std::string>{"Копировать"});
  // Ignored words are taken from then on.
  editor_->SetText("завтраки");
  CaretIn(2);
  popup_->OnPopup()(popup_);
  // The menu's own item accounts for one, so more than one means the word was marked as wrong.
  ASSERT_GT(popup_->Items()->Count(), 1);
  for (int i = 0; i < popup_->Items()->Count(); ++i)
    if (popup_->Items()->Items(i)->Caption() == _SSpellIgnoreAll) popup_->Items()->Items(i)->Click();
  // The caret has not moved out of the word, so an empty result comes from ignoring it.
  EXPECT_TRUE(checker.MisspelledAtCaret().isEmpty());
}

// Needs no skip: an empty folder yields no dictionary whether or not Hunspell is installed.
TEST_F(SpellingTest, WithoutDictionariesSpellingIsOff) {
  TempDir empty;
  SpellDictionaryFolders = {empty.path()};
  THunspellSpeller::Reload();
  TSRVSpellChecker checker(&form_, {editor_, popup_, check_, enable_});
  EXPECT_FALSE(checker.HasDictionaries());
  EXPECT_FALSE(check_->Enabled());
  EXPECT_FALSE(enable_->Enabled());
  EXPECT_FALSE(enable_->Checked());
  EXPECT_FALSE(checker.LiveSpelling());
  editor_->SetText("гостинеца");
  popup_->OnPopup()(popup_);
  EXPECT_EQ(Captions(), std::vector<std::string>{"Копировать"});
  // Every part is needed.
  EXPECT_THROW(TSRVSpellChecker(&form_, {editor_, nullptr, check_, enable_}), ESContractViolated);
}

}  // namespace
