// The caller-driven parabolic maximizer.
#include "lib/maximizer/maximizer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Drives the maximizer with `f` until it proposes a move; returns the
// parameters asked for on the way, the proposal last.
std::vector<double> Round(tMaximizer& m, const std::function<double(double)>& f) {
  std::vector<double> asked;
  double x = 0;
  do {
    m.GetParm(x);
    asked.push_back(x);
    m.SetValue(f(x));
  } while (m.Phase() != -1);
  return asked;
}

TEST(Maximizer, StartIsClampedInsideTheInterval) {
  struct Case {
    double start, centre;
  } cases[] = {{-5, 1}, {0.5, 1}, {4, 4}, {9.5, 9}, {20, 9}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(tMaximizer(0, 10, 1, c.start).Centre(), c.centre) << c.start;
  }
}

TEST(Maximizer, ParabolaIsFoundAndKept) {
  tMaximizer m(0, 10, 1, 2);
  auto f = [](double x) { return -(x - 3) * (x - 3); };
  EXPECT_EQ(Round(m, f), (std::vector<double>{2, 1, 3, 3}));
  // The centre's value comes from the proposal; only the neighbours are asked.
  EXPECT_EQ(Round(m, f), (std::vector<double>{2, 4, 3}));
}

TEST(Maximizer, ProposalIsAskedAgainUntilItsValueArrivesAndSetParmRestarts) {
  tMaximizer m(0, 10, 1, 2);
  auto f = [](double x) { return -(x - 3) * (x - 3); };
  double x = 0;
  for (int i = 0; i < 3; ++i) {
    m.GetParm(x);
    m.SetValue(f(x));
  }
  m.GetParm(x);
  EXPECT_DOUBLE_EQ(x, 3);
  m.GetParm(x);  // no value yet: the same point again
  EXPECT_DOUBLE_EQ(x, 3);
  EXPECT_DOUBLE_EQ(m.Centre(), 2);

  m.SetParm(6);
  EXPECT_EQ(m.Flags(), 0);
  EXPECT_EQ(Round(m, [](double x) { return -(x - 6) * (x - 6); }),
            (std::vector<double>{6, 5, 7, 6}));
}

TEST(Maximizer, MovesAreLimitedToTheMaximumMove) {
  struct Case {
    const char* name;
    double (*f)(double);
    double proposal;
  } cases[] = {
      {"far hump", [](double x) { return -(x - 8) * (x - 8); }, 3},
      {"valley, left higher", [](double x) { return (x - 5) * (x - 5); }, 1},
      {"flat, the later point wins", [](double) { return 1.0; }, 3},
  };
  for (const Case& c : cases) {
    tMaximizer m(0, 10, 1, 2);
    EXPECT_DOUBLE_EQ(Round(m, c.f).back(), c.proposal) << c.name;
  }
}

TEST(Maximizer, RisingLineClimbsToTheUpperEnd) {
  tMaximizer m(0, 10, 1, 2);
  std::vector<double> proposals;
  for (int i = 0; i < 9; ++i) proposals.push_back(Round(m, [](double x) { return x; }).back());
  EXPECT_EQ(proposals, (std::vector<double>{3, 4, 5, 6, 7, 8, 9, 9, 9}));
}

}  // namespace
