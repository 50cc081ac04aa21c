/*
 * Keeps windows by id and commands by handler name in hashes, with separate lists that remember
 * the order of first registration. Registering a key again replaces its value but not its place.
 */
#include "WindowRegistry.h"

#include "startup/Session.h"

SharedState& WindowContext::state() const
{
    return session.state;
}

void WindowRegistry::addWindow(const WindowEntry& entry)
{
    // The id joins the order list only once, or windowIds would name it twice.
    if (!m_windows.contains(entry.id))
        m_windowOrder << entry.id;
    m_windows.insert(entry.id, entry);
}

void WindowRegistry::setOpener(const QString& id, WindowOpener open, const QString& caption)
{
    auto it = m_windows.find(id);
    if (it == m_windows.end()) {
        addWindow(WindowEntry{id, caption, std::move(open)});
        return;
    }
    it->open = std::move(open);
    if (!caption.isEmpty())
        it->caption = caption;
}

void WindowRegistry::addCommand(const Command& command)
{
    if (!m_commands.contains(command.handler))
        m_commandOrder << command.handler;
    m_commands.insert(command.handler, command);
}

// The pointer leads into the hash itself: use it at once and do not keep it across a registration.
// Null means an unknown id.
const WindowEntry* WindowRegistry::window(const QString& id) const
{
    auto it = m_windows.constFind(id);
    return it == m_windows.constEnd() ? nullptr : &*it;
}

Command* WindowRegistry::command(const QString& handler)
{
    auto it = m_commands.find(handler);
    return it == m_commands.end() ? nullptr : &*it;
}

const Command* WindowRegistry::command(const QString& handler) const
{
    auto it = m_commands.constFind(handler);
    return it == m_commands.constEnd() ? nullptr : &*it;
}
