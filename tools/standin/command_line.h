#pragma once

#include <string>
#include <vector>

#include "standin_options.h"

namespace kiv::standin {

// The standin program's flags, parsed into options. Throws std::invalid_argument with a
// message for the user on a malformed or unknown flag.
struct CommandLine {
  StandinOptions options;
  bool help = false;
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text printed by --help.
std::string usageText();

}  // namespace kiv::standin
