// RunBound: a module's state lasts for one program run. It keeps what a run
// wrote for the rest of that run, and the next run, on the same machine or
// another, finds it as T{} makes it.
#include "run/run_bound.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/machine.h"
#include "support/virtual_host.h"

namespace {

struct Counters {
  int value = 7;
  std::string text = "start";
};

zirconia::RunBound<Counters> counters;

// Changes the state and reads it back twice within one run.
int ChangeAndReadBack() {
  counters->value += 10;
  counters->text = "changed";
  EXPECT_EQ(counters->text, "changed");
  return counters->value;
}

TEST(RunBound, EachRunStartsFromTheInitialValue) {
  platform::Machine first({});
  zctest::VirtualHost host(first);
  {
    platform::MachineBinding binding(first);  // the machine as built counts as a run
    EXPECT_EQ(ChangeAndReadBack(), 17);
    EXPECT_EQ(ChangeAndReadBack(), 27);
  }
  // Two programs in turn on the one machine.
  for (int run = 0; run < 2; ++run) {
    int seen = 0;
    first.Run(host, [&] {
      EXPECT_EQ(counters->text, "start");
      seen = ChangeAndReadBack();
    });
    EXPECT_EQ(seen, 17);
  }
  // Another machine, built after the first ran.
  platform::Machine second({});
  platform::MachineBinding binding(second);
  EXPECT_EQ(counters->value, 7);
  EXPECT_EQ(counters->text, "start");
}

}  // namespace
