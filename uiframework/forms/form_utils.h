// Forms around controls: the form a component stands on, the container of
// a form's fields, sizing a form to a control or to the contents it is
// given, and the announcement of a new form window.
#pragma once

#include <string_view>

#include "platform/widgets/forms.h"

// A new form window was made (application list; data: the form; no
// default: the shell answers).
inline constexpr std::string_view kEvPrepareFormWindow = "FZ0P17K7T";

// For a control its form (with TopForm the outermost one, otherwise the
// nearest); for another component the same for the first control up its
// owner chain; nil when there is none.
TCustomForm* GetOwnerForm(TComponent* Component, bool TopForm);
// Among the other children of the control's parent the first scroll box
// or page control; when there is none, the same search one parent up; nil
// at the top.
TControl* GetFieldsContainer(TWinControl* Control);
// Keeps the form's place and sizes it so that its inside takes the
// control's width and height.
void AssignFormBounds(TForm* Form, TWinControl* Control);
// Puts Contents into Container, filling it: the container's top-level form
// takes Contents over (owner and font size), fits Contents to its texts
// within the work area (FitLayoutContents), widens when the container is
// narrower than Contents, takes Contents' height plus its own frame around
// the container, and a TForm is centred on the main form. Container must be
// on a form.
void SetFormContents(TWinControl* Container, TWinControl* Contents);
// Window updates of a shown control off while the lock lives (when asked),
// on again afterwards, also on failure: changes made meanwhile are drawn
// once.
class TUpdatesLock {
 public:
  TUpdatesLock(TControl* Control, bool Lock);
  ~TUpdatesLock();
  TUpdatesLock(const TUpdatesLock&) = delete;
  TUpdatesLock& operator=(const TUpdatesLock&) = delete;

 private:
  QWidget* widget_;
};

// Sends kEvPrepareFormWindow; callers call it after creating a form window.
void PrepareFormWindow(TForm* Form);
// Makes a form ready to be docked: it is not resized to its content
// automatically, stays above its explicit popup parent, has no minimize
// button, and is docked by dragging. A form that is no TForm raises
// EInvalidCast.
void MakeFormDockable(TCustomForm* Form);
