/*
 * Tests NamedLocks, a set of named locks backed by one lock file, and NamedLockGuard, the scoped
 * holder that acquire returns. Threads in one process, and separate processes that open the same
 * file, must exclude each other per name, while other names stay free. isHeld also sees a name
 * held by another process through the file. A moved guard hands its hold over, and the name is
 * released when the guard that now owns it ends.
 */
#include "core/platform/named_lock.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace quillmark::platform {
namespace {

using namespace std::chrono_literals;

TEST(NamedLocks, ThreadsNeverInterleaveAReadModifyWriteOfOneName) {
  testing::TempFolder folder;
  NamedLocks locks(folder / "locks");
  int counter = 0;  // deliberately unsynchronised apart from the named lock
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // Reading the counter, yielding, then writing it invites lost updates. 4 threads × 200
      // rounds give exactly 800 only if no two threads are ever inside at once.
      for (int i = 0; i < 200; ++i) {
        const NamedLockGuard guard = locks.acquire("quillmark-page-b/p1");
        const int seen = counter;
        std::this_thread::yield();
        counter = seen + 1;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 800);
  // Once every guard is gone, no name is held.
  EXPECT_TRUE(locks.heldNames().empty());
}

TEST(NamedLocks, OtherNamesStayFreeAndMovedGuardsReleaseOnce) {
  testing::TempFolder folder;
  NamedLocks locks(folder / "locks");
  NamedLockGuard first = locks.acquire("quillmark-page-b/p1");
  const NamedLockGuard other = locks.acquire("quillmark-page-b/p2");  // must not block
  EXPECT_EQ(locks.heldNames(), (std::vector<std::string>{"quillmark-page-b/p1", "quillmark-page-b/p2"}));
  {
    // The hold moves with the guard: p1 stays held until moved ends, and destroying the emptied
    // first later changes nothing.
    NamedLockGuard moved = std::move(first);
    EXPECT_TRUE(locks.isHeld("quillmark-page-b/p1"));
  }
  EXPECT_FALSE(locks.isHeld("quillmark-page-b/p1"));
  EXPECT_TRUE(locks.isHeld("quillmark-page-b/p2"));
}

// The desktop app and quillmark-cli are separate processes sharing one lock file.
TEST(NamedLocks, AnotherProcessHoldingTheNameBlocksUntilItReleases) {
  testing::TempFolder folder;
  const auto lockFile = folder / "locks";
  // held carries the child's word that it has the lock; release carries the parent's word to let
  // go.
  int held[2];
  int release[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    NamedLocks childLocks(lockFile);
    const NamedLockGuard guard = childLocks.acquire("quillmark-page-b/p1");
    char byte = 'x';
    // Exit code 2 marks a failed pipe write or read, which the final status check then catches.
    if (::write(held[1], &byte, 1) != 1 || ::read(release[0], &byte, 1) != 1) ::_exit(2);
    ::_exit(0);
  }
  char byte = 0;
  // Blocks until the child holds the name, so the checks below cannot run before it.
  ASSERT_EQ(::read(held[0], &byte, 1), 1);

  NamedLocks locks(lockFile);
  // A new NamedLocks in this process sees the child's hold on p1 through the file, and none on p2.
  EXPECT_TRUE(locks.isHeld("quillmark-page-b/p1"));
  EXPECT_FALSE(locks.isHeld("quillmark-page-b/p2"));
  std::atomic<bool> acquired = false;
  std::thread waiter([&] {
    const NamedLockGuard guard = locks.acquire("quillmark-page-b/p1");
    acquired = true;
  });
  // 200 ms gives the waiter time to take the lock if it wrongly could.
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(acquired) << "took a name another process holds";
  // Once the child exits, its hold is gone and the waiter gets through.
  ASSERT_EQ(::write(release[1], &byte, 1), 1);
  waiter.join();
  EXPECT_TRUE(acquired);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quillmark::platform
