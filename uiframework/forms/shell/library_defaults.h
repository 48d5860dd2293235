// The framework library's own default answers of the visual layer, which
// its start installs on the application list and its end removes:
//   - errors that are hints are not shown as errors: a silent EError or an
//     EHintException counts as handled (asked last, so that a hint can be
//     shown first);
//   - an EHintException raised while a control is active is shown as a
//     hint message at that control; a hint at a grid points at the first
//     data cell of its current row, at a form at its bottom line, at a tab
//     sheet at its tab;
//   - a form that is closed is freed when it lives inside another control,
//     or when it is not modal and nobody chose another close action than
//     the "hide" a close starts with; a refused close stays refused;
//   - Enter in a multi-line memo of a modal form makes a new line instead
//     of closing the form;
//   - the login ("Логин" of "USERS") is typed in capitals;
//   - the card of a DB object may go to the record of a compound-key error
//     when the record is of the object's base table;
//   - a string grid's default row height and column width follow its font;
//   - before the program runs, the configuration is made and the program's
//     parameters read, unless a higher library answered for it.
#pragma once

// The answer to silent errors and hints ("EQQVLLL09").
void InstallQuietErrorsDefault(bool Install);
// The hint at the active control and where hints point ("J5QVKYEP5"), a
// string grid's font ("I2TOFTS2H"), the close action of closed forms
// ("1TZWJOIGQ"), Enter in memos ("2AGBUCP22"), the login's edit
// ("860UMJB6K") and going to a compound-key error's record ("51CN2IOBH").
void InstallFormDefaults(bool Install);
// The configuration before the program runs ("KQ57V87TC").
void InstallBeforeRunDefault(bool Install);
