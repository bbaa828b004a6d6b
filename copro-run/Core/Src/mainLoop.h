#pragma once
// Start-up and one pass of the super-loop; main() is the two.
void main_init();
void main_loopPass();
