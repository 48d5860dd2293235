// Table rights on the commands of table browsers. A command whose action
// carries an identifier (TSAction::ID) needs the user's table right of that
// kind on the browser's table: without it the menu item is hidden, the
// action is disabled, so that its shortcut does nothing either, and its
// execution asks for the right once more and does nothing without it. The
// menu is brought up to date at idle time and whenever it pops up.
// Browsers of a connection without an authorization are left alone.
#pragma once

// The shell's start installs it (true), its end removes it (false).
void InstallBrowserTableRights(bool Install);
