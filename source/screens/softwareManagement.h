#pragma once
// Software management: the model and variant choice and the PIN for the
// file clean-up, as the update screen opens them.

// Opens the model choice with the back button disabled; false (nothing
// opened) when no model exists at all.
bool enterModelSelectionScreen();
// Opens the variant choice of the current model with the back button disabled.
void enterVariantSelectionScreen();
// Opens the PIN popup (service++ level, random number) that leads to the
// clean-up of all files.
void enterPinForFileCleanupScreen();
