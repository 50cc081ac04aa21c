#pragma once

#include "ListingReport.h"

#include <QVector>
#include <functional>
#include <memory>

// One listing window: the id the main window opens it by (its form name), its caption, and its
// declaration. A window that needs hooks beyond the declaration gives `make`, which builds its
// own class over the frame.
struct ListingWindow {
    QString id;
    QString caption;
    std::function<ListingDeclaration()> declare;
    std::function<std::unique_ptr<ListingReportWindow>(SharedState& state, const QString& connectionName, QWidget* owner)>
        make;
};

// The listing windows of one module (a menu's reports), registered together by one line of the
// window catalogue: registerListingModule(registry, contractListings()).
using ListingModule = QVector<ListingWindow>;

// The window of an entry, built from its declaration or by its own maker.
std::unique_ptr<ListingReportWindow> makeListingWindow(const ListingWindow& window, SharedState& state,
                                                       const QString& connectionName, QWidget* owner);

// Opens the window modally and frees it on return.
void openListingWindow(const ListingWindow& window, SharedState& state, const QString& connectionName, QWidget* owner);
