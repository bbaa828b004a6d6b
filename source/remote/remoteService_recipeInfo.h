#pragma once
// The recipe information transfer of the initialisation phase
// (CMD_SEND_RECIPE_INFO for every recipe and cup size and the copies).

// Begins the transfer at index 0.
void remote_startRecipeInfo();
// One step; run on every walk. True once the transfer has finished.
bool remote_recipeInfoStep();
