// Both windows come from stored layouts of this library; the handler owns
// the window, the progress owns the handler, so freeing the progress is the
// one way a window goes.
#include "uiframework/forms/shell/progress_forms.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <algorithm>

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "lib/progress/progress_events.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/shell/progress_handler.h"

namespace {

const TObjectXMLClasses& ProgressClasses() {
  static const TObjectXMLClasses classes{"TFormProgress", "TFormProgressToStatusBar",
                                         "TPanel",        "TButton",
                                         "TSpeedButton",  "TStaticText",
                                         "TProgressBar"};
  return classes;
}

// Fills Form itself from the layout, then binds the three controls. A template, because the two
// window classes share the fields through TProgressWindowParts but have no common form class that
// carries them. A layout must keep these component names.
template <class Window>
void LoadWindow(Window* Form, const char* Layout) {
  LoadAllowedComponentFromResource(Form, FormsModule(), Layout, ProgressClasses());
  Form->ProgressBar = As<TProgressBar>(FindComponentByName(Form, "ProgressBar", true));
  Form->Button_Cancel = As<TControl>(FindComponentByName(Form, "Button_Cancel", true));
  Form->StaticText = As<TControl>(FindComponentByName(Form, "StaticText", true));
}

// A new progress shown by a new window of the class; both are freed when
// the wiring fails.
template <class Window>
Window* MakeProgressWindow(const tStandardProgressParams& Params, Owned<tProgress>& Progress) {
  Progress = MakeOwned<tProgress>();
  auto* form = new Window(nullptr);
  try {
    form->Progress = Progress.get();
    // The handler is not stored: it hooks itself to the events of the progress and the form and is
    // reached through them. From here on the form belongs to it.
    new tVCLProgressHandler(Progress.get(), Params, form, form->ProgressBar, form->StaticText,
                            form->Button_Cancel);
  } catch (...) {
    // A handler whose constructor throws never runs its destructor, so the form it would have
    // owned has to be freed here.
    FreeObject(form);
    Progress.reset();
    throw;
  }
  return form;
}

}  // namespace

TFormProgress::TFormProgress(TComponent* AOwner) : TForm(AOwner) {
  LoadWindow(this, kFormProgressLayout);
}

TFormProgressToStatusBar::TFormProgressToStatusBar(TComponent* AOwner) : TForm(AOwner) {
  LoadWindow(this, kFormProgressToStatusBarLayout);
  // The alignment is set on the Qt label directly; a text control built on another widget keeps
  // its own alignment.
  if (auto* label = qobject_cast<QLabel*>(StaticText->Widget()))
    label->setAlignment(Qt::AlignCenter);
  // The window keeps the size it is placed with: the font-size resizer
  // leaves it alone.
  SetResizeFlags(GetResizeFlags() & ~uint8_t{3});
  InstallEventHandler(this, kEvFormShow,
                      TComEventHandler::Bind<&TFormProgressToStatusBar::hnd_Show>(this));
}

void TFormProgressToStatusBar::hnd_Show(TComEvent& event) {
  // Placed anew at each show, since the main form may have been moved or resized in between, and
  // before the event is passed on, so later handlers meet the final bounds.
  PlaceAtStatusLine();
  PassEvent(event);
}

void TFormProgressToStatusBar::PlaceAtStatusLine() {
  TCustomForm* main = Application()->MainForm();
  if (main == nullptr) return;
  auto* panel = dynamic_cast<TControl*>(TryFindComponentByName(main, "PanelBottom", true));
  if (panel == nullptr) {
    // Client coordinates turned into screen ones: a client area of 1000 x 700 and a window of 300
    // x 40 give the point (700, 660) inside the main form.
    const QPoint corner = main->ClientWidget()->mapToGlobal(
        QPoint(main->ClientWidth() - Width(), main->ClientHeight() - Height()));
    SetBounds(corner.x(), corner.y(), Width(), Height());
    return;
  }
  // The panel's height sets the whole layout: at 40 the text gets the upper 20 and the cancel
  // button becomes 40 wide, as wide as the window is high.
  const int32_t height = panel->Height();
  StaticText->Font()->SetSize(main->Font()->Size());
  StaticText->SetHeight(height / 2);
  Button_Cancel->SetWidth(height);
  // Left edge in the panel's coordinates, with a gap of 3: a panel 800 wide and a window 300 wide
  // give 497. The width of the message bar, if found, is added to that.
  int32_t shift = panel->Width() - Width() - 3;
  if (auto* messages =
          dynamic_cast<TControl*>(TryFindComponentByName(main, "MessageServiceStatusBar", true)))
    shift += messages->Width();
  QPoint at = panel->Widget()->mapToGlobal(QPoint(shift, 0));
  // The work area leaves out the desktop's panels, wherever they stand.
  const QScreen* screen = main->Widget()->screen() != nullptr ? main->Widget()->screen()
                                                              : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect area = screen->availableGeometry();
    // QRect::right() is the last column inside, hence the + 1: with columns 0 to 1919 and a width
    // of 300 the largest x is 1620. The outer max wins for a window wider than the area, which
    // then starts at its left edge.
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - Width())));
    // Uses the new height, as Height() still gives the old one until SetBounds.
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - height)));
  }
  SetBounds(at.x(), at.y(), Width(), height);
}

void hnd_CreateProgressWindow(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_CreateProgress*>(event.Data);
  // Holds the progress until the window is wired; an exception leaves Result and Handled
  // untouched.
  Owned<tProgress> progress;
  MakeProgressWindow<TFormProgress>(*data->Params, progress);
  data->Result = progress.release();
  event.Handled = true;
}

TFormProgressToStatusBar* CreateProgressFormToStatusBar(const tStandardProgressParams& Params,
                                                        Owned<tProgress>& Progress) {
  return MakeProgressWindow<TFormProgressToStatusBar>(Params, Progress);
}

TFormProgress* FindMeridProgressForm(tProgress*& Progress) {
  Progress = nullptr;
  // An active progress dialog wins without a search; derived windows match the cast too.
  auto* found = dynamic_cast<TFormProgress*>(Screen()->ActiveForm());
  if (found == nullptr) {
    for (int i = 0; i < Screen()->FormCount(); ++i) {
      auto* form = dynamic_cast<TFormProgress*>(Screen()->Forms(i));
      if (form == nullptr) continue;
      // Remembered even when hidden, as a fallback. Hidden A, visible B, hidden C gives B; hidden
      // A and hidden C give C.
      found = form;
      if (form->Visible()) break;
    }
  }
  // Progress can be nil beside a found form: the field is set by MakeProgressWindow, not by the
  // form's constructor.
  if (found != nullptr) Progress = found->Progress;
  return found;
}

void InstallProgressWindows(bool Install) {
  SetupAppEventHandler(kEvCreateProgress, ProcToEventHandler(&hnd_CreateProgressWindow), Install);
}

KALO_WIDGET_CLASS(TFormProgress);
KALO_WIDGET_CLASS(TFormProgressToStatusBar);
