#pragma once

#include "AlertSelection.h"
#include "db/Database.h"

#include <QObject>
#include <memory>

class QThread;

// The alert selection on a thread of its own with a connection of its own, so that a program
// stays usable while the lists are read (the main program's start-up). The worker fills datasets
// of its own, made like the program's lists; the program takes their rows on its own thread once
// the worker let go of them (adoptInto). The worker never touches the program's datasets.
class AlertSelectionWorker : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString location;                   // the database, as the program's modules opened it
        DatabaseCredentials credentials;
        AlertSelectionOptions options;      // `log` and `proceed` are called on the worker's thread
        AlertThresholds thresholds;
        QDate today;
        bool lists = true;                  // mostravencido (with the apostilamentos when asked)
        bool paymentDays = true;            // GeraAlertaPagamento
        bool renewals = true;               // openRenewals
        // The memory tables the selection fills, as the program defines them.
        QVector<Field> anniversaryFields;
        QStringList anniversaryIndex;
        QVector<Field> paymentDayFields;
        QStringList paymentDayIndex;
    };
    // What the selection counted, step by step, for the program to add up as it does.
    struct Counts {
        int lists = 0;            // lists opened plus anniversaries kept
        int paymentDays = 0;      // payment-day rows kept
        bool renewalsOpened = false;
    };

    explicit AlertSelectionWorker(QObject* parent = nullptr);
    // Stops a selection still running (see stop()).
    ~AlertSelectionWorker() override;

    // Starts the selection; `finished` follows on this object's thread.
    void start(Request request);
    bool isRunning() const;
    // The worker ended and its result can be taken.
    bool isDone() const { return m_done; }
    // The selection ran to its end (not stopped, its connection opened): its lists are whole.
    bool completed() const;
    const Counts& counts() const;

    // Hands the finished lists over to the program's datasets (on this object's thread): each list
    // the worker opened replaces the rows of its counterpart, one that failed leaves it closed, as
    // a failed opening would. Nothing is handed over from a selection that did not complete.
    bool adoptInto(const AlertDatasets& target);

    // Asks the selection to stop: no further step starts and the statement running is cancelled;
    // waits at most `waitMs` for the worker to end. A worker that does not end in time is left to
    // finish on its own (it holds nothing of the program) and its result is dropped.
    void stop(int waitMs = 10000);

Q_SIGNALS:
    void finished();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    QThread* m_thread = nullptr;
    bool m_done = false;
};
