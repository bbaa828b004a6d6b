/*
 * Hands the command line to main_application and returns its exit status.
 */
#include "main_application.h"

int main(int argc, char** argv) { return main_application(argc, argv); }
