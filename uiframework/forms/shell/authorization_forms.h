// The special record cards of the rights tables, answered ahead of the
// framework's default cards: a role ("RTROLES") gets the role card with its
// TFHRole. Nothing is installed while the program uses the older rights
// scheme.
#pragma once

void InstallAuthorizationForms(bool Install);
