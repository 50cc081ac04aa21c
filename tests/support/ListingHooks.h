#pragma once

#include "ListingReport.h"
#include "Prompter.h"
#include "ReadBack.h"
#include "ReportRenderer.h"
#include "SheetExport.h"
#include "startup/SharedState.h"

#include <QFile>
#include <QStringList>
#include <QTest>
#include <memory>

// What a listing window's test puts in place of the user's desktop: the prompter that answers its
// boxes, a private folder for the sheets and an opener that records each file instead of starting
// a spreadsheet program (every file it is handed counts as opened).
inline void installListingHooks(Prompter& prompter, const QString& sheetFolder, QStringList* opened = nullptr)
{
    Prompter::setInstance(&prompter);
    SheetExport::setFolder(sheetFolder);
    SheetExport::setOpener([opened](const QString& path) {
        if (opened)
            *opened << path;
        return true;
    });
}

// What an export that wrote `paths` (each taken by the opener) tells, one message each.
inline QStringList sheetsWritten(const QStringList& paths)
{
    QStringList told;
    for (const QString& path : paths)
        told << SheetExport::endMessage(path, true, {});
    return told;
}

inline void removeListingHooks()
{
    Prompter::setInstance(nullptr);
    SheetExport::setOpener({});
    SheetExport::setFolder({});
}

// The listing window `make` builds, shown over a fresh state of `user` of `type` ("A", "O", "C");
// null when it could not be built or shown.
template<typename Make>
std::unique_ptr<ListingReportWindow> showListingAs(SharedState& state, const QString& user, const QString& type, Make make)
{
    state = SharedState();
    state.UsuarioNome = user;
    state.UsuarioTipo = type;
    std::unique_ptr<ListingReportWindow> w = make();
    if (!w)
        return nullptr;
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    return w;
}

inline std::unique_ptr<ListingReportWindow> showListing(const ListingDeclaration& d, SharedState& state,
                                                        const QString& connection, const QString& type)
{
    return showListingAs(state, QStringLiteral("MARIA"), type,
                         [&] { return std::make_unique<ListingReportWindow>(d, state, connection); });
}

// The text of what the window prints, written to `path` as a PDF instead of a preview; empty when
// nothing was printed.
inline QString printedText(ListingReportWindow& w, const QString& path)
{
    QFile::remove(path);
    setReportPreviewHandler([path](ReportRenderer& r, QWidget*) { return r.writePdf(path); });
    w.Imprime();
    return QFile::exists(path) ? ReadBack::pdfText(path) : QString();
}
