#include <csignal>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "standin.h"

// Runs the stand-in until SIGINT or SIGTERM. Exit status 2 means bad flags or an address
// that can't be served; the reason goes to standard error.
int main(int argc, char** argv) {
  using namespace kiv::standin;
  // Blocked before any thread starts, so that only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  CommandLine commandLine;
  try {
    commandLine = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::cerr << "standin: " << error.what() << "\n";
    return 2;
  }
  if (commandLine.help) {
    std::cout << usageText();
    return 0;
  }

  const auto& accounts = commandLine.options.accounts;
  if (accounts.size() == 1 && accounts.front().user == kDemoUser) {
    std::cerr << "standin: accepting the demo account " << kDemoUser << "\n";
  }

  Standin standin(std::move(commandLine.options));
  try {
    standin.start();
  } catch (const std::exception& error) {
    std::cerr << "standin: " << error.what() << "\n";
    return 2;
  }
  nlohmann::ordered_json ready{{"event", "ready"}};
  ready.update(standin.boundPorts());
  std::cout << ready.dump() << std::endl;

  int received = 0;
  sigwait(&stopSignals, &received);
  standin.stop();
  return 0;
}
