#pragma once
// The debug command pipe.
void test_initTestMenu();
void test_menuTask();
