// The application's default answers for edit frames, installed by the
// library's start (forms_install.h) and removed at its end; other packages
// answer first by installing their own handlers later:
//   kEvCreateInputController: a Boolean controller for a Boolean field, the
//     document controller for a binary one, the common controller for any
//     other (when no handler made one);
//   the picture detector of the document frames' content types;
//   kEvDBFieldEnableRules: from the field's schema description: editable
//     when the schema lets the field be edited, or lets it be input while
//     it is required and still empty; insertable when it lets it be input.
//     A field without a description keeps both rules.
#pragma once

void InstallInputDefaults(bool Install);
