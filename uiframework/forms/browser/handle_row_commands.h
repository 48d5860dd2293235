// The framework's own answer to a browser's row command (the application
// event kEvPerformBrowserRowCommand): packages that install their handlers
// later come first. A read-only browser turns a change into a view and
// leaves its other commands to those handlers; a change asked by the
// in-place editor shows the editor; anything else runs the row command on
// the browser's dataset, with the record card.
#pragma once

// The framework's start installs it (true) and its end removes it (false).
void InstallHandleRowCommands(bool Install);
