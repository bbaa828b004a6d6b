#pragma once
// The menu framework's shared flags.

// Model parameters no longer need to be sent to the controller again.
void menus_resetParameterResendNecessary();
