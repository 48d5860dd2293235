// The program speaks Russian whatever the process locale: Qt's own texts
// (file dialogs, context menus of edits, standard buttons) come from Qt's
// Russian translation, loaded when the visual layer starts, and the buttons
// of the boxes built on Qt's dialogs carry the program's own captions, so
// they read the same where the translation is not installed.
#pragma once

class QDialogButtonBox;
class QMessageBox;

// Loads Qt's Russian translation from Qt's translations folder (once; false
// when it is not there, the program then runs with Qt's English texts).
bool InstallQtTranslations();
void RemoveQtTranslations();

// Gives every standard button of the box the program's caption ("&Да",
// "&Нет", "OK", "Отмена", ...); buttons added with a text keep theirs. Call
// after the buttons are set.
void SetOwnButtonTexts(QMessageBox& Box);
void SetOwnButtonTexts(QDialogButtonBox& Box);
