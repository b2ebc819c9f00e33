// The pseudo-random generator: seeded from the time of day, drawn uniformly.
#pragma once

#include <cstdint>
#include <random>

namespace talovex {

class Randomizer {
 public:
  virtual ~Randomizer() = default;
  virtual void SeedFromTimeOfDay() = 0;
  // A uniform integer in 0..n-1 (n >= 1).
  virtual int Draw(int n) = 0;
};

class TimeOfDayRandom : public Randomizer {
 public:
  void SeedFromTimeOfDay() override;
  int Draw(int n) override;
  void Seed(std::uint64_t seed) { engine_.seed(seed); }

 private:
  std::mt19937_64 engine_{0};
};

}  // namespace talovex
