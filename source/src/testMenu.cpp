// Placeholder: the debug command pipe (the named pipe, its menus and
// commands) is not written yet.
#include "src/testMenu.h"

void test_initTestMenu() {}
void test_menuTask() {}
