// Work spread over several threads whose results are taken up in order: each
// task runs on a worker, and what it leaves is handed on, on the thread that
// gave the tasks, in the order they were given. Few tasks wait at once, so
// the memory stays the same however many there are.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace talovex {

// The cores this process may run on.
int AvailableCores();

class OrderedWork {
 public:
  // One thread: each task and its follow-up run at once on the caller's.
  explicit OrderedWork(int threads);
  ~OrderedWork();  // the tasks not taken up are dropped
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // `task` runs on a worker; `then` later on this thread, after the
  // follow-ups of every task given before. A task's exception is thrown
  // here in its turn, in place of its follow-up.
  void Add(std::function<void()> task, std::function<void()> then);
  // Every follow-up done.
  void Finish();

 private:
  struct Job {
    std::function<void()> task;
    std::function<void()> then;
    bool done = false;
    std::exception_ptr error;
  };
  void Work();
  void TakeOldest();

  std::size_t window_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable job_done_;
  std::deque<std::shared_ptr<Job>> waiting_;   // not started
  std::deque<std::shared_ptr<Job>> in_order_;  // not taken up
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace talovex
