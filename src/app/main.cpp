/*
 * Passes the command line to RunKorvaneApp, whose result becomes the exit code.
 */
#include "AppMain.h"

int main(int argc, char** argv) { return korvane::RunKorvaneApp(argc, argv); }
