#pragma once

#include <QString>

namespace kiv::ui {

// Where the user interface draws its random numbers (the shown pings). The
// program draws from the system's secure generator; tests may fix it.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A whole number from `lowest` to `highest`, both included.
  virtual int between(int lowest, int highest) = 0;
};

class SystemRandom final : public RandomSource {
 public:
  int between(int lowest, int highest) override;
};

// The provider reports no latency for its lines; the lists show a drawn one,
// 30 to 98 ms.
QString drawnPing(RandomSource& random);

}  // namespace kiv::ui
