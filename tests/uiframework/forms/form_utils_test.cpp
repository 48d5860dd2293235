// Forms found from components, the container of a form's fields, and forms
// sized to a control or to the contents they take.
#include "uiframework/forms/form_utils.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "core/bus/bus.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"

namespace {

class FormUtilsTest : public WidgetsTest {};

template <class T>
T* New(TComponent* owner, TWinControl* parent) {
  auto* c = new T(owner);
  c->SetParent(parent);
  return c;
}

TEST_F(FormUtilsTest, TheOwnerFormIsFoundFromControlsAndOtherComponents) {
  TForm outer;
  auto* inner = New<TForm>(&outer, &outer);  // a form shown inside another
  auto* edit = New<TEdit>(inner, inner);
  auto* source = new TDataSource(edit);  // no control: its owner's form
  EXPECT_EQ(GetOwnerForm(edit, false), inner);
  EXPECT_EQ(GetOwnerForm(edit, true), &outer);
  EXPECT_EQ(GetOwnerForm(source, false), inner);
  auto loose = MakeOwned<TComponent>();
  EXPECT_EQ(GetOwnerForm(loose.get(), true), nullptr);
  EXPECT_EQ(GetOwnerForm(nullptr, true), nullptr);
}

TEST_F(FormUtilsTest, TheFieldsContainerIsASiblingScrollBoxOrPageControlFurtherUp) {
  TForm form;
  auto* top = New<TPanel>(&form, &form);
  auto* fields = New<TScrollBox>(&form, &form);
  auto* buttons = New<TPanel>(&form, top);
  auto* ok = New<TButton>(&form, buttons);
  EXPECT_EQ(GetFieldsContainer(ok), fields);  // none beside ok or buttons, one beside top
  auto* pages = New<TPageControl>(&form, top);
  EXPECT_EQ(GetFieldsContainer(buttons), pages);
  EXPECT_EQ(GetFieldsContainer(fields), nullptr);  // a form has no parent
}

TEST_F(FormUtilsTest, FormsTakeTheSizeOfAControlOrOfTheirContents) {
  TForm form;
  form.SetBounds(40, 50, 300, 200);
  auto* panel = New<TPanel>(&form, &form);
  panel->SetBounds(0, 0, 120, 90);
  AssignFormBounds(&form, panel);
  EXPECT_EQ(form.ClientWidth(), 120);
  EXPECT_EQ(form.ClientHeight(), 90);
  EXPECT_EQ(form.Left(), 40);
  EXPECT_EQ(form.Top(), 50);

  TForm host;
  host.SetBounds(0, 0, 300, 200);
  auto* area = New<TPanel>(&host, &host);
  area->SetBounds(10, 10, 200, 100);
  TComponent keeper;
  auto* contents = new TFrame(&keeper);
  contents->SetBounds(0, 0, 260, 150);
  contents->Font()->SetSize(12);
  SetFormContents(area, contents);
  EXPECT_EQ(contents->Owner(), &host);
  EXPECT_EQ(contents->Parent(), area);
  EXPECT_EQ(contents->Align(), alClient);
  EXPECT_EQ(host.Width(), 360);   // widened by 60
  EXPECT_EQ(host.Height(), 250);  // 150 plus the 100 around the area
  EXPECT_EQ(host.Font()->Size(), 12);
  EXPECT_EQ(host.Position(), poMainFormCenter);
}

TEST_F(FormUtilsTest, ANewFormWindowIsAnnounced) {
  struct Seen {
    TObject* form = nullptr;
    void hnd(TComEvent& event) { form = static_cast<TObject*>(event.Data); }
  } seen;
  auto h = TComEventHandler::Bind<&Seen::hnd>(&seen);
  InstallAppEventHandler(kEvPrepareFormWindow, h);
  TForm form;
  PrepareFormWindow(&form);
  RemoveAppEventHandler(kEvPrepareFormWindow, h);
  EXPECT_EQ(seen.form, &form);
}

TEST_F(FormUtilsTest, ADockableFormKeepsItsSizeAndLosesItsMinimizeButton) {
  TForm form;
  MakeFormDockable(&form);
  EXPECT_EQ(form.GetResizeFlags(), kResizeRealSize);
  EXPECT_EQ(form.PopupMode(), pmExplicit);
  EXPECT_EQ(form.BorderIcons(), (1 << biSystemMenu) | (1 << biMaximize));
  EXPECT_FALSE(form.Widget()->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(form.Widget()->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(form.DragMode(), dmAutomatic);
  EXPECT_EQ(form.DragKind(), dkDock);

  TCustomForm plain;
  EXPECT_THROW(MakeFormDockable(&plain), EInvalidCast);
}

}  // namespace
