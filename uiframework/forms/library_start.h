// The start and end of the framework library: three units run in this
// order at the start and undone in the reverse order at the end.
//   TarqCommon_cnstr0        the default answers to the data layer's
//                            questions (data services, field validators,
//                            data-link extraction, DB-object handlers, the
//                            log-size limit);
//   TarqCommon_Registration  the streamable classes by name, so that stored
//                            forms, layouts, requests, reports and desktops
//                            load, and the report factories' answer;
//   TarqCommon_cnstr         the default answers of the visual layer and
//                            the installers of the other parts (forms,
//                            date presets, duplicate control, rights
//                            guards, configuration and its dialog, About
//                            box at start, help viewer stub, the file
//                            dialogs, input box and table picker of the
//                            framework's questions), the wait
//                            cursor of the data layer, the action update
//                            delay, rich-text commands kept to their own
//                            editor, and the check of unfinished
//                            transactions.
// Each unit counts its starts: a second start only counts, and only the
// stop matching the first start undoes it, removing every application
// handler the unit installed. Higher libraries install newer handlers for
// the same events, which run first. Nothing of the class registry is
// undone, nor the process-wide settings that the visual layer keeps for
// the rest of the run (the parameter providers, the wait cursor, the
// action update delay, the rich-text editor look-up, the transactions
// checker, which goes with its application). The clipboard viewer and
// the capitalization need the application's window system, so the program
// starts them once its application exists.
#pragma once

// Start (true) or stop (false) one unit.
void TarqCommon_cnstr0(bool Start);
void TarqCommon_Registration(bool Start);
void TarqCommon_cnstr(bool Start);

// The three units in their order (start) or in the reverse order (stop).
void StartTarqCommon();
void StopTarqCommon();
