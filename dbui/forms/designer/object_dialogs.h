// The small dialogs of report objects that the property and component
// editors open: the lines of a text list, a picture, a frame, a data
// band's data and a group's condition. Each works on the caller's object
// (the editors hand in a copy where Cancel must leave the original) and
// returns true on OK. Fields carry object names, so that tests and
// scripts find them.
#pragma once

struct tfrDesignerDialogs;
class TStrings;
class TPicture;
class TfrxFrame;
class TfrxDataBand;
class TfrxGroupHeader;

// Field names: "Lines"; "Preview", "Load", "Clear"; "Left", "Right", "Top",
// "Bottom", "Style", "Width", "Color", "DropShadow"; "DataSet", "RowCount";
// "Condition", "KeepTogether"; the buttons "OK" and "Cancel".
bool frxEditStringsDialog(TStrings* Lines);
bool frxEditPictureDialog(TPicture* Picture);
bool frxEditFrameDialog(TfrxFrame* Frame);
bool frxEditDataBandDialog(TfrxDataBand* Band);
bool frxEditGroupDialog(TfrxGroupHeader* Band);

// Puts the dialogs above into the editors' entry points.
void InstallObjectDialogs(tfrDesignerDialogs& Dialogs);
