#pragma once

namespace kiv::test {

// Several test files compiled together share one program; each file stays a
// test of its own by running the program with `--source-file=NAME.cpp`,
// which keeps only the cases that file defines. Call after
// InitGoogleTest. Removes the argument from argv; returns false (having said
// why) when the argument names a file that defines no case, so a misspelt
// name cannot pass by running nothing.
bool selectCasesOfSourceFile(int& argc, char** argv);

}  // namespace kiv::test
