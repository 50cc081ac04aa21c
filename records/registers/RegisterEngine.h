#pragma once

#include "RegisterDeclaration.h"

#include <QSqlDatabase>
#include <QVariant>

#include <functional>

class Dataset;
class Prompter;
struct SharedState;

// What a register window reaches outside its register: the shared state of the main window and
// the contract in hand, whose values a rename may move.
struct RegisterContext {
    SharedState* state = nullptr;
    std::function<void()> storeContract;   // before the references move
    std::function<void()> reloadContract;  // after they moved (or failed to)
};

// The rules of a register window, apart from its widgets: key capture and rename, the guarded
// delete, new rows, the close-time post and the incremental search.
class RegisterEngine {
public:
    using KeyOutcome = RegisterKeyOutcome;

    RegisterEngine(const RegisterDeclaration& declaration, Dataset* table, QSqlDatabase db, Prompter* prompter);

    const RegisterDeclaration& declaration() const { return m_decl; }
    Dataset* table() const { return m_table; }
    QSqlDatabase database() const { return m_db; }
    void setContext(RegisterContext context) { m_context = std::move(context); }
    const RegisterContext& context() const { return m_context; }

    // The key edit got the focus: the key as it stands is the old key.
    void keyEntered();
    // The key edit was left (its text already in the row). A changed key of a stored row moves
    // with every reference in one transaction; a key that another row holds is refused and
    // nothing moves; "Não" to the member's question leaves the row and its references on the
    // old key; an unchanged key leaves the row's other edits alone.
    KeyOutcome keyLeft();

    // "Nova": a new row with the member's defaults.
    bool newRow();
    // "Exclui": asks, checks the guard, deletes; false when nothing was deleted.
    bool removeCurrent();
    // Closing: stores a pending row and reads the list again in key order.
    void closePost();
    // "Localiza ->": moves to the first row whose key contains `text` (or that the member's
    // search statement finds first).
    bool locateContaining(const QString& text);

    static QString guardFailedMessage();
    // The refusal of a delete whose key other tables still hold.
    static QString inUseMessage(const QVariant& key);
    // Said when "Não" to moving the references leaves the row on its old key.
    static QString keptKeyMessage(const QVariant& key);
    Prompter* prompter() const;

private:
    KeyOutcome handleKeyLeft();
    QVariant normalised(const QVariant& v) const;
    bool isEmptyKey(const QVariant& v) const;

    RegisterDeclaration m_decl;
    Dataset* m_table;
    QSqlDatabase m_db;
    Prompter* m_prompter;
    RegisterContext m_context;
    QVariant m_oldKey;
    // A box shown while the key is handled moves the focus; that must not start it again.
    bool m_busy = false;
};
