#pragma once

#include <chrono>
#include <functional>

class QSqlDriver;

namespace Database {

// Runs `work` (statements on the connection of `driver`, on the thread that uses it) and, should
// it still be running when `limit` has passed, has Firebird cancel it: the statement then fails
// with "operation was cancelled" and its transaction can be rolled back as after any error. A
// lock wait is bounded this way, since the driver starts every transaction with Firebird's
// default (wait without end).
//
// A cancel that reaches the attachment between two of the work's calls is refused, so it is sent
// again until the work ends. A cancel accepted while the work's last call was ending stays
// pending on the attachment and would fail whatever statement checks it next: the work's end and
// the sending are serialized, and once the work has ended nothing more is sent and the pending
// cancel is taken back before this returns. Whether a cancel was sent.
bool runWithin(const QSqlDriver* driver, std::chrono::milliseconds limit, const std::function<void()>& work);

} // namespace Database
