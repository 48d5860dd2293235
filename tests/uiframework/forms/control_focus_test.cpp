// Focusing controls through pages that are not shown, and the cases where
// nothing may change.
#include "uiframework/forms/control_focus.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"

namespace {

// A form with a page control of two sheets; the second holds a page
// control of its own with two sheets, the last of which holds the edit
// `deep`. A panel beside them holds `blocked`.
class ControlFocusTest : public WidgetsTest {
 protected:
  void SetUp() override {
    pages = New<TPageControl>(&form);
    first = Sheet(pages);
    second = Sheet(pages);
    near = New<TEdit>(first);
    inner = New<TPageControl>(second);
    innerFirst = Sheet(inner);
    innerSecond = Sheet(inner);
    deep = New<TEdit>(innerSecond);
    label = New<TLabel>(innerSecond);
    panel = New<TPanel>(&form);
    blocked = New<TEdit>(panel);
    pages->SetActivePage(first);
    inner->SetActivePage(innerFirst);
  }

  template <class T>
  T* New(TWinControl* parent) {
    auto* c = new T(&form);
    c->SetParent(parent);
    return c;
  }
  TTabSheet* Sheet(TPageControl* owner) {
    auto* sheet = new TTabSheet(&form);
    sheet->SetPageControl(owner);
    return sheet;
  }
  void ShowForm() {
    form.Show();
    QApplication::setActiveWindow(form.Widget());
  }

  TForm form;
  TPageControl *pages, *inner;
  TTabSheet *first, *second, *innerFirst, *innerSecond;
  TEdit *near, *deep, *blocked;
  TLabel* label;
  TPanel* panel;
};

TEST_F(ControlFocusTest, HiddenPagesAreBroughtForwardInnermostFirst) {
  ShowForm();
  EXPECT_FALSE(SCanFocus(deep));
  EXPECT_TRUE(ControlCanBeSelected(deep));
  EXPECT_EQ(pages->ActivePage(), first);  // asking changes nothing

  EXPECT_TRUE(SelectControl(deep));
  EXPECT_EQ(pages->ActivePage(), second);
  EXPECT_EQ(inner->ActivePage(), innerSecond);
  EXPECT_TRUE(deep->Focused());
  EXPECT_TRUE(SCanFocus(deep));
  EXPECT_TRUE(IsFocusedOrContainsFocus(second));
  EXPECT_FALSE(IsFocusedOrContainsFocus(first));

  // A control without a window stands for its parent, which takes no
  // focus here.
  EXPECT_FALSE(SelectControl(label));
  EXPECT_TRUE(SelectControl(near));
  EXPECT_EQ(pages->ActivePage(), first);
  EXPECT_TRUE(near->Focused());
  EXPECT_THROW(IsFocusedOrContainsFocus(nullptr), ESContractViolated);
}

TEST_F(ControlFocusTest, AnyOtherHiddenOrDisabledControlOnTheWayRefuses) {
  ShowForm();
  near->SetFocus();
  panel->SetEnabled(false);
  EXPECT_FALSE(ControlCanBeSelected(blocked));
  EXPECT_FALSE(SelectControl(blocked));
  panel->SetEnabled(true);
  inner->SetVisible(false);
  EXPECT_FALSE(SelectControl(deep));
  EXPECT_EQ(pages->ActivePage(), first);  // nothing changed
  EXPECT_EQ(inner->ActivePage(), innerFirst);
  EXPECT_TRUE(near->Focused());
  EXPECT_FALSE(SelectControl(nullptr));
}

TEST_F(ControlFocusTest, AFormNotShownAndAnApplicationHandlerAreRespected) {
  EXPECT_FALSE(ControlCanBeSelected(near));
  EXPECT_FALSE(SelectControl(near));
  EXPECT_FALSE(SCanFocus(near));
  ShowForm();
  struct Refuse {
    void hnd(TComEvent& event) { event.Handled = true; }
  } refuse;
  auto h = TComEventHandler::Bind<&Refuse::hnd>(&refuse);
  InstallAppEventHandler(kEvSelectControl, h);
  EXPECT_FALSE(SelectControl(deep));
  EXPECT_EQ(pages->ActivePage(), first);
  RemoveAppEventHandler(kEvSelectControl, h);
}

}  // namespace
