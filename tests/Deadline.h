#pragma once
// A deadline for code that may loop for ever: a fault there would otherwise
// hold the test until the runner's own time-out, with nothing said.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Ends the test program at once with exit status 1 and `what` on stderr when
// the scope is not left within `limit`. The code cannot be interrupted where
// it spins, so the program ends rather than the test alone.
class Deadline {
 public:
  Deadline(std::chrono::seconds limit, std::string what)
      : watch_([this, limit, what = std::move(what)] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!left_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "\nDEADLINE PASSED (%lld s): %s\n",
                         static_cast<long long>(limit.count()), what.c_str());
            std::fflush(stderr);
            std::_Exit(1);
          }
        }) {}
  ~Deadline() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    left_.notify_one();
    watch_.join();
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable left_;
  bool done_ = false;
  std::thread watch_;  // last: starts once the members it reads exist
};
