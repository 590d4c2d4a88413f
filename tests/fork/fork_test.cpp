// A process forked while one of its threads is inside a kernel read: the
// child must compute with the kernel it inherits, and get the parent's
// numbers. This program replaces the system's pread so that a chosen thread
// stops inside its next read until released; the fork then happens at the
// very moment a lock around the read, if there were one, would be held.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <thread>

#include "engine/astronomy/body_positions.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"

namespace {

std::atomic<bool> read_entered{false};
std::atomic<bool> read_released{false};
thread_local bool hold_in_read = false;

ssize_t held_pread(int fd, void* buffer, size_t count, off_t offset) {
  if (hold_in_read) {
    hold_in_read = false;
    read_entered.store(true);
    while (!read_released.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return static_cast<ssize_t>(::syscall(SYS_pread64, fd, buffer, count, offset));
}

}  // namespace

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  return held_pread(fd, buffer, count, offset);
}
extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
  return held_pread(fd, buffer, count, static_cast<off_t>(offset));
}

namespace pv {
namespace {

constexpr double kJd = 2460390.25;  // 2024-03-20T18:00 UT, inside the excerpt

bool same_positions(const BodyPositions& a, const BodyPositions& b) {
  if (a.bodies.size() != b.bodies.size() || a.gast_hours != b.gast_hours) return false;
  for (std::size_t i = 0; i < a.bodies.size(); ++i) {
    if (a.bodies[i].name != b.bodies[i].name ||
        std::bit_cast<std::uint64_t>(a.bodies[i].longitude) !=
            std::bit_cast<std::uint64_t>(b.bodies[i].longitude) ||
        a.bodies[i].speed != b.bodies[i].speed)
      return false;
  }
  return true;
}

// Waits up to `seconds` for the child; kills it past the deadline.
int wait_for(pid_t child, int seconds) {
  int status = 0;
  for (int waited = 0; waited < seconds * 100; ++waited) {
    if (::waitpid(child, &status, WNOHANG) == child) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return status;
}

TEST(ForkedChild, ComputesWhileAParentThreadIsInsideAKernelRead) {
  const KernelSet& kernels = testing::excerpt_kernel_set();
  const auto expected = body_positions(kernels, kJd, 0.0);
  ASSERT_TRUE(expected.has_value());

  std::thread reader([&] {
    hold_in_read = true;
    const auto got = body_positions(kernels, kJd, 0.0);
    EXPECT_TRUE(got && same_positions(*got, *expected));
  });
  while (!read_entered.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(5);  // a child that waits on a held lock ends here
    const auto got = body_positions(kernels, kJd, 0.0);
    ::_exit(got && same_positions(*got, *expected) ? 0 : 1);
  }
  const int status = wait_for(child, 10);
  read_released.store(true);
  reader.join();
  ASSERT_TRUE(WIFEXITED(status)) << "the child was ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's positions differ from the parent's";
}

}  // namespace
}  // namespace pv
