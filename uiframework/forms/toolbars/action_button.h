// A tool button that runs an action when pressed, with the action's
// caption and hint.
#pragma once

class TAction;
class TComponent;
class TToolBar;
class TToolButton;

TToolButton* AddActionButton(TComponent* Owner, TToolBar* Bar, TAction* Action);

// Makes the bar's buttons one width that shows the longest shown caption
// whole, and the bar as wide as its shown buttons.
void FitButtonsToCaptions(TToolBar* Bar);
