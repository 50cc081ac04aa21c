#include "dateedit/EditFeedback.h"

#include <QApplication>

namespace EditFeedback {

namespace {
std::function<void()>& handler()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void beep()
{
    if (handler())
        handler()();
    else
        QApplication::beep();
}

void setBeepHandler(std::function<void()> h)
{
    handler() = std::move(h);
}

namespace {
std::function<void(QWidget*, const QString&)>& refusalHandler()
{
    static std::function<void(QWidget*, const QString&)> h;
    return h;
}
} // namespace

void refuse(QWidget* edit, const QString& message)
{
    if (refusalHandler())
        refusalHandler()(edit, message);
    else
        beep();
}

void setRefusalHandler(std::function<void(QWidget*, const QString&)> h)
{
    refusalHandler() = std::move(h);
}

} // namespace EditFeedback
