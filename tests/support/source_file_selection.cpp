/*
 * Narrows a test program to the cases one source file defines, by taking the file name out of
 * argv, gathering the matching registered cases and setting them as GoogleTest's filter.
 */
#include "support/source_file_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace kiv::test {
namespace {

constexpr std::string_view kArgument = "--source-file=";

// Removes the first `--source-file=` argument and returns its value.
std::string takeSourceFileArgument(int& argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!argument.starts_with(kArgument)) {
      continue;
    }
    std::string value(argument.substr(kArgument.size()));
    // Copying through argv[argc] moves the closing null along: {prog, --source-file=a.cpp, -v,
    // null} becomes {prog, -v, null}.
    std::copy(argv + i + 1, argv + argc + 1, argv + i);
    --argc;
    return value;
  }
  return {};
}

// A GoogleTest filter naming every case written in `fileName`.
std::string filterOfSourceFile(std::string_view fileName) {
  std::string filter;
  const auto& unit = *testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const auto& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const auto& info = *suite.GetTestInfo(t);
      // The recorded path may carry directories, so just its last part is compared.
      if (std::filesystem::path(info.file()).filename() != fileName) {
        continue;
      }
      if (!filter.empty()) {
        filter += ':';
      }
      filter += std::string(suite.name()) + '.' + info.name();
    }
  }
  return filter;
}

}  // namespace

bool selectCasesOfSourceFile(int& argc, char** argv) {
  const std::string fileName = takeSourceFileArgument(argc, argv);
  // An absent argument and an empty value both leave the filter alone.
  if (fileName.empty()) {
    return true;
  }
  const std::string filter = filterOfSourceFile(fileName);
  if (filter.empty()) {
    std::fprintf(stderr, "no test case is written in a file named %s\n", fileName.c_str());
    return false;
  }
  // This replaces a filter given by --gtest_filter, which InitGoogleTest has already read.
  GTEST_FLAG_SET(filter, filter);
  return true;
}

}  // namespace kiv::test
