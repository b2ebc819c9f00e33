#include "publish/ordered_work.hpp"

#include <system_error>

#include "os/process.hpp"
#include "os/signals.hpp"

namespace talovex {

int AvailableCores() { return os::AvailableCores(); }

OrderedWork::OrderedWork(int threads) : window_(4 * static_cast<std::size_t>(std::max(threads, 1))) {
  if (threads <= 1) return;
  // The workers take no signal: a signal's handler runs on the thread that
  // writes the outputs, which holds them back while it registers a file.
  const os::SignalsHeldBack held;
  try {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // The system gives no more threads (no memory, a process limit): the
    // work goes on with those it gave, or on this thread alone.
  }
}

OrderedWork::~OrderedWork() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  work_ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void OrderedWork::Add(std::function<void()> task, std::function<void()> then) {
  if (threads_.empty()) {
    task();
    then();
    return;
  }
  auto job = std::make_shared<Job>();
  job->task = std::move(task);
  job->then = std::move(then);
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(job);
    in_order_.push_back(std::move(job));
  }
  work_ready_.notify_one();
  while (in_order_.size() >= window_) TakeOldest();
}

void OrderedWork::Finish() {
  while (!in_order_.empty()) TakeOldest();
}

void OrderedWork::TakeOldest() {
  std::shared_ptr<Job> job;
  {
    std::unique_lock lock(mutex_);
    job_done_.wait(lock, [this] { return in_order_.front()->done; });
    job = std::move(in_order_.front());
    in_order_.pop_front();
  }
  if (job->error) std::rethrow_exception(job->error);
  job->then();
}

void OrderedWork::Work() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      job = std::move(waiting_.front());
      waiting_.pop_front();
    }
    try {
      job->task();
    } catch (...) {
      job->error = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      job->done = true;
    }
    job_done_.notify_all();
  }
}

}  // namespace talovex
