// The formatting commands of the report designer's window: alignment and
// sizes of objects against each other and their band, the text format of
// cells (alignment, font, rotation) and their frames and colours, with the
// rules by which the buttons show the selection's state, and the toolbar's
// font-name, font-size, width, style and colour controls.
#pragma once

class tDesignerFormHandler;

// Binds the formatting actions of the handler's action list by category.
void BindFormatActions(tDesignerFormHandler* Handler);
