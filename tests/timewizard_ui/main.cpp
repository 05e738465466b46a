/*
 * Hands the command line to RunWindowTests and exits with its result.
 */
#include "qt_test_main.h"

int main(int argc, char** argv) { return zova::test::RunWindowTests(argc, argv); }
