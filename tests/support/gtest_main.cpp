// The main of the test programs without Qt: GoogleTest's own, plus the choice
// of one source file's cases (see source_file_selection.h).
#include "support/source_file_selection.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!kiv::test::selectCasesOfSourceFile(argc, argv)) {
    return 1;
  }
  return RUN_ALL_TESTS();
}
