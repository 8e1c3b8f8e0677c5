#include "host/desktop/main_queue.hpp"

#include <glib.h>

namespace tessaline::host {

bool MainQueue::post(Task task) {
  bool schedule = false;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    tasks_.push_back(std::move(task));
    schedule = !std::exchange(scheduled_, true);
  }
  if (schedule) {
    auto self = new std::shared_ptr<MainQueue>(shared_from_this());
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::shared_ptr<MainQueue>*>(data))->drain();
          return G_SOURCE_REMOVE;
        },
        self, [](gpointer data) { delete static_cast<std::shared_ptr<MainQueue>*>(data); });
  }
  return true;
}

void MainQueue::drain() {
  std::vector<Task> tasks;
  {
    std::lock_guard lock(mutex_);
    tasks.swap(tasks_);
    scheduled_ = false;
  }
  for (auto& task : tasks) task(true);
}

void MainQueue::close() {
  std::vector<Task> tasks;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    tasks.swap(tasks_);
  }
  for (auto& task : tasks) task(false);
}

}  // namespace tessaline::host
