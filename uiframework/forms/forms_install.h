// The start and end of the framework's visual library: installs (and
// removes) the application's default answers that its parts rely on: the
// input controller of an edit frame and the enable rules of a field
// (input/input_defaults.h) and the related-object chooser with its choice
// window (choice/db_object_choice_controller.h), the non-client and real sizes of controls
// (real_size.h), the record cards of row commands
// (cards/default_card_handlers.h) and of browsers' row commands
// (browser/handle_row_commands.h), the table rights on browsers' commands
// (shell/browser_rights.h), the layouts of table browsers and the desktop
// factory of their windows (browser/table_browser_forms.h), the hint windows
// of hint messages (hint_messages.h), the clearing of the desktops that a
// log-out asks for (shell/desktops.h), the forced shutdown of the
// application (shell/app_shutdown.h), the standard row-command checkers with
// their password prompt and the guards of record controllers
// (shell/row_command_guard.h), and the progress windows
// (shell/progress_forms.h) and the request designer
// (requests/req_tree_form.h). The program's start calls it with true after the
// visual layer starts, its end with false.
#pragma once

void InstallFormsLibrary(bool Install);
