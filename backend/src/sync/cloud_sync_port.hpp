#pragma once

// What the application's set-up step, its background tasks, its account-state listener and the
// profile commands need of cloud sync. The cloud-sync scheduler implements it.

#include "sync/profile_sync_queue.hpp"

namespace tessaline::sync {

class CloudSyncPort : public ProfileSyncQueue {
 public:
  // Whether sync is switched on (cloudSyncEnabled, through the service's settings view).
  virtual bool sync_enabled() = 0;
  // Pulls the synced profiles with the trigger "startup" and flushes the queue, when sync is on
  // and an account is signed in. Blocks until done.
  // Once per signed-in user: a second call for the user the last run served (the launch's task
  // and the answer to the restored or refreshed session) does nothing.
  virtual void run_startup_sync() = 0;
  // After a sign-out: the next sign-in runs the start-up sync again, whoever signs in.
  virtual void note_signed_out() = 0;
  // The start-up task: waits its delay, then runs the start-up sync once.
  virtual void run_startup_sync_task() = 0;
  // The scheduler's first status, sent as its task is started so that the interface has one
  // from the first moment.
  virtual void announce_status() = 0;
  // The scheduler: runs until the application stops.
  virtual void run_scheduler() = 0;
};

}  // namespace tessaline::sync
