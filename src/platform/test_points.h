#pragma once
// Named moments of a run that end-to-end tests wait for or act at, so that a test never guesses
// how long the program takes to get somewhere. NUBO_TEST_MARKS=1 writes "nubo-test: <name>" to
// stderr as each is passed; NUBO_TEST_SIGNAL_AT=<name> makes the program send itself SIGTERM the
// first time it passes that one, as if the desktop session ended at that very moment. Without
// either variable a point costs one look at the environment.
namespace nubo {

void TestPoint(const char* name);

}  // namespace nubo
