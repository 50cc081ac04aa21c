#include "StatementDeadline.h"

#include "Database.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <ibase.h>

namespace Database {

namespace {

// How often a refused cancel is sent again while the work goes on.
constexpr std::chrono::milliseconds kResend{50};

// Takes back a cancel that is still pending on the attachment: disabling cancels drops it, and
// enabling them again leaves none behind.
void dropPendingCancel(quint64 attachment)
{
    isc_db_handle handle = isc_db_handle(attachment);
    ISC_STATUS_ARRAY status{};
    fb_cancel_operation(status, &handle, fb_cancel_disable);
    fb_cancel_operation(status, &handle, fb_cancel_enable);
}

} // namespace

bool runWithin(const QSqlDriver* driver, std::chrono::milliseconds limit, const std::function<void()>& work)
{
    const quint64 attachment = attachmentOf(driver);
    if (!attachment) {
        work();
        return false;
    }
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool sent = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (ended.wait_for(lock, limit, [&] { return done; }))
            return;
        // Sent while holding the lock: the work cannot be marked ended in between, so every cancel
        // goes out while it still runs.
        while (!done) {
            cancelRunningStatement(attachment);
            sent = true;
            ended.wait_for(lock, kResend, [&] { return done; });
        }
    });
    work();
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_all();
    watchdog.join();
    if (sent)
        dropPendingCancel(attachment);
    return sent;
}

} // namespace Database
