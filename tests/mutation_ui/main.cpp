/*
 * Hands the whole run to RunPictureWindowTests and returns its result.
 */
#include "picture_test_main.h"

int main(int argc, char** argv) { return zova::test::RunPictureWindowTests(argc, argv); }
