// What Qt does not tell about the X server, asked over Qt's own connection.
#pragma once

typedef struct _XDisplay Display;

// Qt's X connection; nil where the program runs without X.
Display* QtXDisplay();

// Whether the window system blends windows, so that a window's opacity
// shows: under X only while a compositing manager owns the screen's
// "_NET_WM_CM_S<n>" selection (without one a translucent window is drawn
// opaque); other window systems composite, or draw nowhere to be seen.
bool WindowsBlend();
