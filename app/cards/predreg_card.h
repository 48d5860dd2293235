// The card of a pre-registration ("PREDREG"): the routine that the program
// attaches to every such card assembles its validators, rules, choice
// lists and commands, in a fixed order. Creating the registration is the
// work of the handler registered as "TFHCreateRegistryRecord"; while
// nobody registered it, the card's button for it stays disabled.
#pragma once

class tCommonViewEditForm;

// Attaches the pre-registration card's handlers to Form; a frame without
// "Button_CreateRegistry" raises the look-up's error.
void AttachPreRegistrationCard(tCommonViewEditForm* Form);
