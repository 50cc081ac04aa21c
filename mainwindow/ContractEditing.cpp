/*
 * Runs the editing of one contract on the edit page: locking, creating, saving, changing its key,
 * deleting it, and the rules that fire as fields gain or lose the focus. attach() needs the page's
 * controls to exist, because it finds them by object name. Entering a key field stores the key in
 * m_snapshot; leaving it compares that with the row, and a changed key goes to Altera, which moves
 * the contract through ContractKeyService. writable() combines the lock, the user type and the
 * presence of a row, and the rules ask it before they change data. m_inExit stops a key or
 * reference rule from starting inside another.
 */
#include "ContractEditing.h"

#include "Prompter.h"
#include "binders/FieldBinders.h"
#include "binders/RichTextBinder.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "data/DM3.h"
#include "dateedit/DBDateEdit.h"
#include "db/SqlExec.h"
#include "display/ContractDisplay.h"
#include "display/ContractStatus.h"
#include "display/RegisterFilters.h"
#include "keys/ContractKeyService.h"
#include "numedit/DBNumEdit.h"
#include "startup/Session.h"
#include "startup/WaitWindow.h"
#include "values/Clock.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTextEdit>

using namespace ContractEditRules;

namespace {

const QString kNoPermission = QStringLiteral("Sem permissão para acessar este módulo");
const QString kAno = QStringLiteral("ANO");
const QString kContrato = QStringLiteral("CONTRATO");
const QString kEntidade = QStringLiteral("ENTIDADE");
const QString kUnidade = QStringLiteral("UNIDADENEGOCIO");

const QString kDeleteQuestion = QStringLiteral(
    "Realmente deseja excluir ?\r\r"
    "Serão excluídos todas as informações:\r"
    "Aditivos, avaliações, contatos, eventos,\r"
    "garantias, gestores, fiscais, multas,\r"
    "pagamentos, reajustes, recursos, renovações,\r"
    "programações e o próprio registro.");

// Buttons that follow the lock: off while locked, on once unlocked (the register buttons only
// for users who may keep the registers).
const char* const kLockedButtons[] = {"SpeedButton1", "SpeedButton5", "SpeedButton6", "SpeedButton7", "SpeedButton8",
                                      "SpeedButton9", "SpeedButton10", "SpeedButton11", "SpeedButton20",
                                      "SpeedButton25", "SpeedButton30", "sButton1", "sButton2"};
const char* const kRegisterButtons[] = {"SpeedButton23", "SpeedButton24", "SpeedButton26",
                                        "SpeedButton27", "SpeedButton28", "SpeedButton29"};

// Runs the page's handlers when a control gets the focus and after it has handled losing it
// (so that the value typed is already in the row when the exit rule reads it).
class FocusHooks : public QObject {
public:
    // The control is the parent, so the hook is destroyed with it and nobody has to keep the
    // pointer.
    FocusHooks(QWidget* control, std::function<void()> enter, std::function<void()> exit)
        : QObject(control)
        , m_enter(std::move(enter))
        , m_exit(std::move(exit))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return false;
        // A pop-up of the control (list, calendar, calculator) or another window taking the
        // focus for a while is not entering or leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        // The entry handler runs before the control has handled the event, and the false returned
        // below lets that handling go on.
        if (event->type() == QEvent::FocusIn && m_enter) {
            m_enter();
        } else if (event->type() == QEvent::FocusOut && m_exit && !m_busy) {
            // Calling event() directly hands the focus-out to the control without passing the
            // filters again. m_busy covers a further focus-out that arrives while the control is
            // still storing its value.
            m_busy = true;
            // The control stores its value in its own focus-out handling; the rule runs after it.
            static_cast<QObject*>(watched)->event(event);
            m_busy = false;
            m_exit();
            // The control has already handled the event, so it is stopped here; passing it on
            // would make the control handle the loss of focus twice.
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_enter, m_exit;
    bool m_busy = false;
};

// Enter moves to the next control of the main window, except in the multi-line texts.
class EnterAsTab : public QObject {
public:
    EnterAsTab(QWidget* pages, QObject* parent)
        : QObject(parent)
        , m_pages(pages)
        , m_window(pages->window())
    {
        // Installed on the application, this filter sees the key presses of every window, which is
        // why eventFilter has to narrow them down to the pages.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier and is accepted. Shift, Ctrl or Alt with Enter
        // passes through untouched.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
            return false;
        QWidget* focus = QApplication::focusWidget();
        // One key press can be offered to several objects, so only the delivery to the focused
        // control counts. While a pop-up is open Enter belongs to it, for instance to choose an
        // item.
        if (!m_pages || !focus || watched != focus || !m_pages->isAncestorOf(focus) || QApplication::activePopupWidget())
            return false;
        if (!takesEnter(focus))
            return false;
        QWidget* next = focus->nextInFocusChain();
        // The focus chain is a ring: the walk ends when it comes back to its start, which happens
        // if no other control is visible, enabled and reachable by Tab in this window.
        while (next && next != focus
               && (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() || !next->isEnabled()
                   || next->window() != m_window))
            next = next->nextInFocusChain();
        if (next && next != focus)
            next->setFocus(Qt::TabFocusReason);
        // The key is swallowed even when no other control was found, so the field itself does not
        // react to it.
        return true;
    }

private:
    static bool takesEnter(QWidget* w)
    {
        // A push button keeps Enter for itself, while check boxes and radio buttons let it move
        // on.
        if (qobject_cast<QAbstractButton*>(w) && !qobject_cast<QAbstractButton*>(w)->isCheckable())
            return false;
        if (qobject_cast<QAbstractItemView*>(w))
            return false;
        // What matters is the bound field, not the widget class: a text box keeps Enter for line
        // breaks when a binder directly under it serves one of multiLineFields(). Other text boxes
        // behave like single-line fields.
        if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
            for (const FieldBinder* b : w->findChildren<FieldBinder*>(Qt::FindDirectChildrenOnly))
                if (multiLineFields().contains(b->fieldName().toUpper()))
                    return false;
        }
        return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)
            || qobject_cast<QAbstractButton*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
    }

    // These pointers turn null when the widgets are destroyed, and the filter then leaves key
    // presses alone, since it can outlive the pages.
    QPointer<QWidget> m_pages;
    QPointer<QWidget> m_window;
};

void paintPanel(QWidget* w, const Rgb& c)
{
    w->setStyleSheet(QStringLiteral("background-color: rgb(%1, %2, %3);").arg(c.r).arg(c.g).arg(c.b));
}

} // namespace

ContractEditing::ContractEditing(QStackedWidget* notebook, Session& session, ContractDisplay& display, QObject* parent)
    : QObject(parent)
    , m_notebook(notebook)
    , m_session(session)
    , m_display(display)
{
}

Dataset* ContractEditing::contract() const
{
    return m_session.DM()->tblRegistros;
}

QWidget* ContractEditing::editPage() const
{
    // The edit page is index 1 of the notebook, the same index that a new contract switches to.
    return m_notebook->widget(1);
}

// Searches the whole notebook by object name and gives null when there is no such child or it is
// of another class, so callers test the result.
template <class W>
W* ContractEditing::control(const char* name) const
{
    return m_notebook->findChild<W*>(QLatin1String(name));
}

void ContractEditing::attach()
{
    installHooks();
    new EnterAsTab(m_notebook, this);
    // The page starts locked, its buttons too.
    setControlsWritable(false);
}

void ContractEditing::installHooks()
{
    auto hook = [this](const char* name, std::function<void()> enter, std::function<void()> exit) {
        // A name that is not on the page is skipped. The hook needs no owner here because its
        // constructor makes the control its parent.
        if (auto* w = control<QWidget>(name))
            new FocusHooks(w, std::move(enter), std::move(exit));
    };
    // The year, number, entity and unit fields share one entry handler, so that whichever is left,
    // its exit rule has the key as it was on entry.
    auto keyEnter = [this] { keyFieldEnter(); };
    hook("DBEdit2", keyEnter, [this] { DBEdit2Exit(); });
    hook("DBEdit1", keyEnter, [this] { DBEdit1Exit(); });
    hook("DBEdit10", keyEnter, [this] { DBEdit10Exit(); });
    hook("DBEdit11", keyEnter, [this] { DBEdit11Exit(); });
    // An empty function stands for no handler; the filter tests for it before calling.
    hook("DBEdit3", {}, [this] { DBEdit3Exit(); });
    hook("DBEdit4", {}, [this] { DBEdit4Exit(); });
    hook("RxDBLookupCombo1", {}, [this] { RxDBLookupCombo1Exit(); });
    hook("RxDBLookupCombo3", {}, [this] { RxDBLookupCombo3Exit(); });
    hook("DBDateEdit3", [this] { DBDateEdit3Enter(); }, [this] { DBDateEdit3Exit(); });
    hook("XDBDateEdit7", {}, [this] { XDBDateEdit2Exit(); });
    hook("XDBNumEdit4", [this] { XDBNumEdit4Enter(); }, {});
    hook("DBEdit7", [this] { DBEdit7Enter(); }, [this] { DBEdit7Exit(); });

    // A type picked from the list is written at once and runs the type's rule.
    auto pick = [this](const char* name, const QString& field, std::function<void()> after) {
        auto* combo = control<QComboBox>(name);
        if (!combo)
            return;
        connect(combo, &QComboBox::activated, this, [this, combo, field, after](int index) {
            Dataset* r = contract();
            // If the row may not be changed or refuses to go into edit, the combo's text is put
            // back to the stored value, so the screen does not show a choice that was not taken.
            if (writable() && (r->isEditing() || r->edit()))
                r->setValue(field, combo->itemText(index));
            else if (auto* edit = combo->lineEdit())
                edit->setText(r->asString(field));
            if (after)
                after();
        });
    };
    pick("RxDBLookupCombo1", QStringLiteral("TIPO"), [this] { RxDBLookupCombo1Click(); });
    pick("RxDBLookupCombo3", QStringLiteral("NATUREZADESP"), {});
}

bool ContractEditing::writable() const
{
    Dataset* r = contract();
    // This says that the row may be changed, not that it is in edit state, so callers add
    // isEditing() or edit() before they set a value.
    return !m_locked && m_session.state.UsuarioTipo != QLatin1String("C") && r->isOpen() && !r->isEmpty();
}

ContractKeyValues ContractEditing::currentKey() const
{
    Dataset* r = contract();
    // Without a row the result is a default key, which lets the snapshot calls run without a check
    // of their own.
    if (!r->isOpen() || r->isEmpty())
        return {};
    return {int(r->asInteger(kAno)), r->asString(kContrato), r->asString(kEntidade)};
}

QString ContractEditing::unidade() const
{
    Dataset* r = contract();
    return r->isOpen() && !r->isEmpty() ? r->asString(kUnidade) : QString();
}

void ContractEditing::say(const QString& text)
{
    if (Prompter* p = Prompter::instance())
        p->information(text);
}

// ---- lock, unlock, save -----------------------------------------------------------------------

bool ContractEditing::postRow()
{
    // True means that no save failed, not that something was saved: it is also the answer with no
    // row, with nothing modified, or with a new row whose key is incomplete.
    m_saveFailed = false;
    Dataset* r = contract();
    if (!r->isOpen() || r->isEmpty())
        return true;
    // A row still missing its key (a new contract) stays as it is, editable, until it is complete.
    const ContractKeyValues k = currentKey();
    if (r->state() == Dataset::State::Insert && (r->isNull(kAno) || k.contrato.isEmpty() || k.entidade.isEmpty()))
        return true;
    // Any other failure is told (the database's reason, translated) and the edit stays.
    if ((r->state() == Dataset::State::Insert || r->isModified()) && !r->post())
        m_saveFailed = true;
    return !m_saveFailed;
}

void ContractEditing::editRow()
{
    Dataset* r = contract();
    // A consultation user's row is never put in edit, so nothing is saved on his behalf.
    if (r->isOpen() && !r->isEmpty() && !r->isEditing() && m_session.state.UsuarioTipo != QLatin1String("C"))
        r->edit();
}

void ContractEditing::setControlsWritable(bool on)
{
    QWidget* page = editPage();
    for (FieldBinder* b : page->findChildren<FieldBinder*>()) {
        // The balance options belong to their panel's own command, not to the lock.
        if (!qobject_cast<RadioGroupBinder*>(b))
            b->setReadOnly(!on);
    }
    for (TXDBNumEdit* e : page->findChildren<TXDBNumEdit*>())
        e->setDataReadOnly(!on);
    for (TXDBDateEdit* e : page->findChildren<TXDBDateEdit*>())
        e->setDataReadOnly(!on);
    for (const char* name : kLockedButtons)
        for (QAbstractButton* b : m_notebook->findChildren<QAbstractButton*>(QLatin1String(name)))
            b->setEnabled(on);
    // Any permission other than "N", an empty one included, opens the register buttons once the
    // page is unlocked.
    const bool registers = on && m_session.state.PermissaoCGS != QLatin1String("N");
    for (const char* name : kRegisterButtons)
        for (QAbstractButton* b : m_notebook->findChildren<QAbstractButton*>(QLatin1String(name)))
            b->setEnabled(registers);
    const bool consultation = m_session.state.UsuarioTipo == QLatin1String("C");
    // The two buttons trade places: sBitBtn3 shows while the page is unlocked and sBitBtn2 while
    // it is locked. A consultation user sees the one for the current state, but disabled.
    if (auto* trava = control<QAbstractButton>("sBitBtn3")) {
        trava->setVisible(on);
        trava->setEnabled(!consultation);
    }
    if (auto* destrava = control<QAbstractButton>("sBitBtn2")) {
        destrava->setVisible(!on);
        destrava->setEnabled(!consultation);
    }
    m_display.setUnlocked(on);
}

void ContractEditing::fillCombos()
{
    const QList<std::pair<const char*, QString>> lists{
        {"RxDBLookupCombo1", QStringLiteral("SELECT TIPO FROM TIPO ORDER BY TIPO")},
        {"RxDBLookupCombo3", QStringLiteral("SELECT NATUREZADESP FROM NATUREZADESPESA ORDER BY NATUREZADESP")},
    };
    for (const auto& [name, sql] : lists) {
        auto* combo = control<QComboBox>(name);
        if (!combo)
            continue;
        QStringList items;
        QSqlQuery q(m_session.DM2()->database());
        q.setForwardOnly(true);
        if (Database::exec(q, sql))
            while (q.next())
                items << q.value(0).toString();
        // Clearing the list would lose the text on screen, so it is saved and put back with no
        // item selected. This also keeps a value that is missing from the list. Signals are
        // blocked so that the refill is not taken for a change.
        const QString text = combo->currentText();
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    }
}

void ContractEditing::SomenteLeitura()
{
    postRow();
    // The row may go back into edit even though the page is being locked: the lock lies in
    // m_locked and in the controls, not in the dataset's state.
    editRow();
    m_locked = true;
    setControlsWritable(false);
    m_display.CalculaTotaisEmpenho();
}

void ContractEditing::PermiteGravar()
{
    postRow();
    editRow();
    // A consultation user never gets a writable contract.
    if (m_session.state.UsuarioTipo == QLatin1String("C"))
        return;
    // m_locked is cleared after the user check above, so for a consultation user both the flag and
    // the controls stay as they were. The lists are read again at each unlock and thus pick up
    // entries added since.
    m_locked = false;
    fillCombos();
    setControlsWritable(true);
    m_display.CalculaTotaisEmpenho();
}

bool ContractEditing::GravaRegistro()
{
    if (closeSummaryQueries)
        closeSummaryQueries();
    Dataset* r = contract();
    if (!r->isOpen() || r->isEmpty())
        return false;
    const ContractKeyValues k = currentKey();
    // An incomplete key skips the save but is no failure. A new contract with year 2024 and no
    // number goes straight to editRow() and returns true; false is left for no row or a refused
    // save.
    if (!r->isNull(kAno) && !k.contrato.isEmpty() && !k.entidade.isEmpty()) {
        if (!postRow())
            return false;
        m_display.AbreDetalhesContrato();
    }
    editRow();
    return true;
}

// ---- new contract -----------------------------------------------------------------------------

void ContractEditing::sBitBtn4Click()
{
    // Locking comes first because it posts the contract on screen before another row is appended.
    SomenteLeitura();
    SharedState& s = m_session.state;
    if (s.UsuarioTipo == QLatin1String("C")) {
        say(kNoPermission);
        return;
    }
    if (closeSummaryQueries)
        closeSummaryQueries();
    m_notebook->setCurrentIndex(1);
    PermiteGravar();
    Dataset* r = contract();
    // PermiteGravar does not open the dataset, so a closed one is opened by showing the contract.
    // If it is still closed, or refuses the append, there is no new row to fill.
    if (!r->isOpen())
        m_display.MostraContrato();
    if (!r->isOpen() || !r->append())
        return;
    // The defaults are set on the row in insert state and reach the database with its first
    // successful post.
    const QVariantMap defaults = newContractDefaults(s, Clock::today());
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        r->setValue(it.key(), it.value());
    for (const char* name : {"ComboBox1", "ComboBox3"})
        if (auto* combo = control<QComboBox>(name)) {
            // The combos are emptied with their signals blocked, so that this is not taken for a
            // change made by the user.
            const QSignalBlocker block(combo);
            combo->clear();
            combo->setEditText(QString());
        }
    if (auto* phase = control<QLabel>("sPanel17")) {
        paintPanel(phase, phaseColour(0));
        QSqlQuery q(m_session.DM()->database());
        q.prepare(QStringLiteral("Select FASE From FASES where Numero = :numero "));
        q.bindValue(QStringLiteral(":numero"), 0);
        // If the phase name cannot be read, the panel takes the colour of phase 0 and keeps its
        // former text.
        if (Database::exec(q) && q.next())
            phase->setText(q.value(0).toString());
    }
    // Its post fails while the key is incomplete, so the new row stays in insert state.
    PermiteGravar();
    if (auto* ano = control<QWidget>("DBEdit2"))
        ano->setFocus(Qt::OtherFocusReason);
}

// ---- key fields -------------------------------------------------------------------------------

void ContractEditing::keyFieldEnter()
{
    m_snapshot.enter(currentKey());
}

bool ContractEditing::keyTaken(const ContractKeyValues& key) const
{
    QSqlQuery q(m_session.DM()->database());
    // The question goes to the REGISTRO table itself, so a contract that the open dataset does not
    // hold is found too.
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select CONTRATO, ANO, ENTIDADE from REGISTRO where (ANO = :vAno) and "
                             "(CONTRATO = :vContrato) and (ENTIDADE = :vEntidade)"));
    q.bindValue(QStringLiteral(":vAno"), key.ano);
    q.bindValue(QStringLiteral(":vContrato"), key.contrato);
    q.bindValue(QStringLiteral(":vEntidade"), key.entidade);
    return Database::exec(q) && q.next();
}

void ContractEditing::restoreKeyColumn(int column)
{
    Dataset* r = contract();
    if (!r->isEditing() && !r->edit())
        return;
    // One column goes back to its value on entry; the other key columns and the rest of the
    // pending edits stay. If the number went from 10 to a taken 12, the number becomes 10 again
    // and nothing else moves.
    switch (column) {
    case KeyAno:
        r->setValue(kAno, m_snapshot.AnoAntes);
        break;
    case KeyContrato:
        r->setValue(kContrato, m_snapshot.ContratoAntes);
        break;
    case KeyEntidade:
        r->setValue(kEntidade, m_snapshot.EntidadeAntes);
        break;
    default:
        break;
    }
    // The snapshot is read again so that its later values match the restored row.
    m_snapshot.leave(currentKey(), unidade());
}

void ContractEditing::DBEdit2Exit()
{
    if (m_inExit)
        return;
    if (!writable()) {
        // Even without a rule to run, the snapshot has to follow the row, because other exit
        // handlers read its values.
        m_snapshot.leave(currentKey(), unidade());
        return;
    }
    QScopedValueRollback guard(m_inExit, true);
    // leaveKey records the key on leaving and tells whether this column changed, which is what
    // Altera later reads from ChaveAlterada.
    if (m_snapshot.leaveKey(KeyAno, currentKey(), unidade()))
        Altera();
}

void ContractEditing::numberFromUnit(ContractNumbering::Variant variant)
{
    Dataset* r = contract();
    // A number is drawn only for a contract that has none and whose year is known, so an existing
    // number is not replaced.
    if (!r->asString(kContrato).isEmpty() || r->isNull(kAno))
        return;
    Dataset* units = m_session.DM2()->dataset(QStringLiteral("TblUnidade"));
    if (!units)
        return;
    if (!units->isOpen())
        FiltraUnidadesUsuario(*m_session.DM2(), m_session.state.UsuarioNome);
    // UnidadeDepois must be current, so callers refresh the snapshot first. A unit that is not in
    // the list gets no number.
    if (!units->isOpen() || !units->locate(QStringLiteral("UNIDADE"), m_snapshot.UnidadeDepois))
        return;
    const auto outcome = ContractNumbering::next(m_session.DM2()->database(), m_snapshot.UnidadeDepois,
                                                 int(r->asInteger(kAno)), variant);
    if (outcome.numbered) {
        if (r->isEditing() || r->edit())
            r->setValue(kContrato, outcome.number);
        // The unit row on screen follows the sequence just used.
        units->refresh();
    } else if (!outcome.message.isEmpty()) {
        if (Prompter* p = Prompter::instance())
            p->warning(outcome.message);
    }
}

void ContractEditing::DBEdit1Exit()
{
    if (m_inExit)
        return;
    if (!writable()) {
        m_snapshot.leave(currentKey(), unidade());
        return;
    }
    QScopedValueRollback guard(m_inExit, true);
    // The order matters: leave() supplies the unit that numberFromUnit reads, and leaveKey() comes
    // last so that a number just drawn counts as a change of key, like a typed one.
    m_snapshot.leave(currentKey(), unidade());
    numberFromUnit(ContractNumbering::Variant::NumberField);
    if (m_snapshot.leaveKey(KeyContrato, currentKey(), unidade()))
        Altera();
}

void ContractEditing::DBEdit11Exit()
{
    if (m_inExit)
        return;
    m_snapshot.leave(currentKey(), unidade());
    if (!writable())
        return;
    QScopedValueRollback guard(m_inExit, true);
    TDM2& dm2 = *m_session.DM2();
    // The user's filter is applied again before the search, so locate can find a unit only among
    // those the filter lets through.
    FiltraUnidadesUsuario(dm2, m_session.state.UsuarioNome);
    Dataset* units = dm2.dataset(QStringLiteral("TblUnidade"));
    const bool granted = units && units->isOpen() && units->locate(QStringLiteral("UNIDADE"), m_snapshot.UnidadeDepois);
    if (granted)
        numberFromUnit(ContractNumbering::Variant::UnitField);
    else
        applyPlaceholder(kUnidade, true);   // also a unit that exists but is not the user's
    // The unit or the number may have changed since the first leave(), so the snapshot is taken
    // once more.
    m_snapshot.leave(currentKey(), unidade());
}

void ContractEditing::DBEdit10Exit()
{
    if (m_inExit)
        return;
    m_snapshot.leave(currentKey(), unidade());
    if (!writable())
        return;
    QScopedValueRollback guard(m_inExit, true);
    SharedState& s = m_session.state;
    // The shared state gets the entity as typed, and the entity filter follows it before the name
    // is checked against the register.
    s.EntidadeAtual = m_snapshot.EntidadeDepois;
    filtroentidade(*m_session.DM2(), s.EntidadeAtual);
    // An unregistered name becomes the placeholder, and the key change follows the placeholder.
    applyPlaceholder(kEntidade);
    if (!m_snapshot.leaveKey(KeyEntidade, currentKey(), unidade()))
        return;
    const ContractKeyValues to = m_snapshot.after();
    // Here an existing key is not an error, as it is in Altera: the edit is dropped, its key goes
    // into the shared state, and onLocalizaContrato is called to bring that contract up.
    if (keyTaken(to)) {
        contract()->cancel();
        s.AnoAtual = to.ano;
        s.ContratoAtual = to.contrato;
        s.EntidadeAtual = to.entidade;
        if (onLocalizaContrato)
            onLocalizaContrato();
        return;
    }
    Altera();
}

// Carries a change of key through to the tables filed under it. True means that the key in the row
// stands, either moved or with nothing to move; false means that there was no key change to handle
// or that it was undone.
bool ContractEditing::Altera()
{
    Dataset* r = contract();
    if (!r->isOpen() || r->isEmpty())
        return false;
    const int column = m_snapshot.ChaveAlterada;
    if (column < KeyAno || column > KeyEntidade)
        return false;
    const ContractKeyValues to = currentKey();
    const bool stored = r->state() != Dataset::State::Insert;
    // The starting key is the one stored in the database, not the one in the snapshot, because the
    // related rows are filed under it. A new row has no stored key.
    const ContractKeyValues from = stored ? ContractKeyValues{int(r->oldValue(kAno).toLongLong()), r->oldValue(kContrato).toString(),
                                                  r->oldValue(kEntidade).toString()}
                                    : ContractKeyValues{};
    // A key typed back to its stored value needs no move.
    if (stored && from == to)
        return true;
    // Never onto the key of another contract: its rows and these would be merged for good.
    if (!to.contrato.isEmpty() && !to.entidade.isEmpty() && keyTaken(to)) {
        if (Prompter* p = Prompter::instance())
            p->warning(ContractKeyService::takenKeyMessage(to));
        restoreKeyColumn(column);
        return false;
    }
    if (!stored)
        return true;   // a new contract has no rows anywhere yet

    WaitWindow wait(m_notebook->window());
    wait.show();
    wait.MostraMensagem(QStringLiteral("Aguarde, alterando nas tabelas correspondentes ..."));

    // The row's other pending changes stay in the row: the key moves everywhere in one
    // transaction first, and they are put back on the row read under its new key. Only the
    // columns this edit changed: the others are as another workstation may have saved them since.
    struct Pending {
        QString name;
        QVariant read, edited;
    };
    QList<Pending> pending;
    for (const Field& f : r->fields()) {
        // Calculated and lookup fields are not stored with the row, and the key columns are moved
        // by the service, so none of these are set aside.
        if (f.calculated || f.lookup || f.shadowsColumn || f.name == kAno || f.name == kContrato || f.name == kEntidade)
            continue;
        const QVariant edited = r->value(f.name);   // first: reads a large column the row left unread
        const QVariant read = r->oldValue(f.name);
        // The value read is kept beside the edited one, so that a change saved by someone else can
        // be recognised after the reread.
        if (edited != read)
            pending.append({f.name, read, edited});
    }
    const KeyChangeResult result = ContractKeyService(m_session.DM()->database()).changeKey(from, to);
    wait.close();
    if (!result.ok) {
        if (Prompter* p = Prompter::instance())
            p->error(result.message);
        // After a failed move the row takes back its stored key. Its other edits were not touched
        // and are still pending.
        r->setValue(kAno, from.ano);
        r->setValue(kContrato, from.contrato);
        r->setValue(kEntidade, from.entidade);
        m_snapshot.leave(currentKey(), unidade());
        return false;
    }
    SharedState& s = m_session.state;
    // The state carries the new key before the contract is shown again. Showing it reads the row
    // afresh, which is why the edits were set aside.
    s.AnoAtual = to.ano;
    s.ContratoAtual = to.contrato;
    s.EntidadeAtual = to.entidade;
    m_display.MostraContrato();
    editRow();
    bool theirs = false;
    if (r->isEditing())
        for (const Pending& p : std::as_const(pending)) {
            // A column saved by someone else meanwhile keeps the user's value on screen, but the
            // user is told before a save puts it over the other's.
            theirs = theirs || r->value(p.name) != p.read;
            // With 100 read, 150 typed and 120 now in the database, 120 differs from 100, so
            // theirs is set; 150 then goes into the row and the warning follows. Had the database
            // still held 100, 150 would go in silently.
            if (r->value(p.name) != p.edited)
                r->setValue(p.name, p.edited);
        }
    if (theirs)
        if (Prompter* p = Prompter::instance())
            p->warning(QStringLiteral("O registro foi alterado por outro usuário."));
    m_snapshot.leave(currentKey(), unidade());
    return true;
}

// ---- reference fields -------------------------------------------------------------------------

bool ContractEditing::applyPlaceholder(const QString& field, bool missing)
{
    // Replaces a value that its register does not know with the placeholder, after telling the
    // user. True tells the caller that the value was unknown.
    const Placeholder* p = placeholderFor(field);
    Dataset* r = contract();
    if (!p || !r->isOpen() || r->isEmpty())
        return false;
    const QString value = r->asString(field);
    if (p->skipEmpty && value.isEmpty())
        return false;
    bool ok = true;
    // With missing set, the caller has already settled that the value is not acceptable and the
    // lookup is skipped. A lookup that fails proves nothing, so the value is then left alone.
    if (!missing && (isRegistered(m_session.DM()->database(), *p, value, &ok) || !ok))
        return false;
    say(p->message(value));
    // The placeholder is put into the register before the row takes it, so that the field refers
    // to an entry that is there.
    insertPlaceholder(m_session.DM()->database(), *p);
    if (r->isEditing() || r->edit())
        r->setValue(field, kPlaceholder);
    return true;
}

void ContractEditing::DBEdit3Exit()
{
    if (!m_inExit && writable()) {
        QScopedValueRollback guard(m_inExit, true);
        applyPlaceholder(QStringLiteral("LOCAL"));
    }
}

void ContractEditing::RxDBLookupCombo3Exit()
{
    if (!m_inExit && writable()) {
        QScopedValueRollback guard(m_inExit, true);
        applyPlaceholder(QStringLiteral("NATUREZADESP"));
    }
}

void ContractEditing::RxDBLookupCombo1Exit()
{
    if (m_inExit)
        return;
    // The type's rule runs on a locked page too, since it decides whether the panel shows; only
    // the placeholder needs a writable row. It comes second so that it sees the type finally
    // stored.
    QScopedValueRollback guard(m_inExit, true);
    if (writable())
        applyPlaceholder(QStringLiteral("TIPO"));
    typeChanged();
}

void ContractEditing::RxDBLookupCombo1Click()
{
    typeChanged();
}

void ContractEditing::typeChanged()
{
    Dataset* r = contract();
    auto* panel = control<QWidget>("Panel9");
    if (!panel || !r->isOpen() || r->isEmpty())
        return;
    // Hidden first, so that an unknown type, a failed query or a flag other than "S" leaves the
    // panel hidden.
    panel->hide();
    QSqlQuery q(m_session.DM2()->database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT UTILIZAEMBARQUE FROM TIPO WHERE TIPO = ?"));
    q.addBindValue(r->asString(QStringLiteral("TIPO")));
    if (!Database::exec(q) || !q.next() || q.value(0).toString() != QLatin1String("S"))
        return;
    panel->show();
    // The date is proposed only where none is set: with DTFINAL on 30 June, PREVULTEMBARQ becomes
    // 5 June. A date already entered stays, even if the type changes.
    if (writable() && r->isNull(QStringLiteral("PREVULTEMBARQ")) && !r->isNull(QStringLiteral("DTFINAL"))
        && (r->isEditing() || r->edit()))
        r->setValue(QStringLiteral("PREVULTEMBARQ"), r->asDate(QStringLiteral("DTFINAL")).addDays(-25));
}

void ContractEditing::DBEdit4Exit()
{
    if (m_inExit || !writable())
        return;
    QScopedValueRollback guard(m_inExit, true);
    Dataset* r = contract();
    const QString modality = r->asString(QStringLiteral("MODALIDADELICITA"));
    if (modality.isEmpty())
        return;
    Dataset* processes = m_session.DM3()->dataset(QStringLiteral("TblProcessos"));
    if (!processes || (!processes->isOpen() && !processes->open(Dataset::ErrorPolicy::Quiet)))
        return;
    if (processes->locate(QStringLiteral("PROCESSO"), modality))
        return;
    Prompter* p = Prompter::instance();
    // A modality missing from the register is added only if the user agrees. Refusing leaves it in
    // the contract all the same.
    if (!p || !p->confirm(kModalityQuestion, QStringLiteral("Confirmação")))
        return;
    if (processes->append()) {
        processes->setValue(QStringLiteral("PROCESSO"), modality);
        processes->post();
    }
}

// ---- other field rules ------------------------------------------------------------------------

void ContractEditing::DBDateEdit3Enter()
{
    Dataset* r = contract();
    // Kept for the exit rule to compare with; without a row it is an invalid value.
    m_dtFinalOnEnter = r->isOpen() && !r->isEmpty() ? r->value(QStringLiteral("DTFINAL")) : QVariant();
}

void ContractEditing::DBDateEdit3Exit()
{
    if (m_inExit || !writable())
        return;
    Dataset* r = contract();
    const QVariant now = r->value(QStringLiteral("DTFINAL"));
    // Tabbing through the date leaves a phase chosen by hand alone.
    if (now == m_dtFinalOnEnter)
        return;
    // Remembered so that a second exit with the same date does not set the phase again.
    m_dtFinalOnEnter = now;
    if (r->isEditing() || r->edit())
        r->setValue(QStringLiteral("ATIVO"), phaseForEndDate(r->asDate(QStringLiteral("DTFINAL")), Clock::today()));
}

void ContractEditing::XDBDateEdit2Exit()
{
    if (m_inExit || !writable())
        return;
    QScopedValueRollback guard(m_inExit, true);
    Dataset* r = contract();
    if (!r->isEditing())
        r->edit();
    const QDate inicio = r->asDate(QStringLiteral("DTINICIO"));
    const QDate fim = r->asDate(QStringLiteral("DTFINAL"));
    // The check needs both dates and only informs: a start of 10 March with an end of 5 March
    // brings the message, yet both dates stay. Equal dates pass.
    if (inicio.isValid() && fim.isValid() && inicio > fim)
        say(QStringLiteral("Data final é menor que a data inicial do contrato."));
    m_display.senaforo();
}

void ContractEditing::XDBNumEdit4Enter()
{
    Dataset* r = contract();
    // A total still null takes the initial value on entry: 5000 in VLCONTINICIAL gives 5000 in
    // TOTALCT. A total already entered, even 0, is kept.
    if (!writable() || !r->isNull(QStringLiteral("TOTALCT")) || r->isNull(QStringLiteral("VLCONTINICIAL")))
        return;
    if (r->isEditing() || r->edit())
        r->setValue(QStringLiteral("TOTALCT"), r->value(QStringLiteral("VLCONTINICIAL")));
}

void ContractEditing::DBEdit7Enter()
{
    auto* edit = control<QLineEdit>("DBEdit7");
    if (!edit || !writable())
        return;
    const QString mask = processMask(m_session.state.ConfigMascaraProcesso);
    if (mask.isEmpty())
        return;
    // Setting a mask reworks the text in the control, so the text is read before and set again
    // afterwards to be fitted into the mask.
    const QString text = edit->text();
    edit->setInputMask(mask);
    edit->setText(text);
}

void ContractEditing::DBEdit7Exit()
{
    auto* edit = control<QLineEdit>("DBEdit7");
    // No mask means that entering the field set none, so there is nothing to undo.
    if (!edit || edit->inputMask().isEmpty())
        return;
    // A mask left untouched holds only its separators: that is no process number.
    QLineEdit untouched;
    // A second line edit with the same mask shows what the mask looks like with nothing typed,
    // whatever its separators are.
    untouched.setInputMask(edit->inputMask());
    const bool typed = edit->displayText() != untouched.displayText();
    edit->setInputMask(QString());
    Dataset* r = contract();
    if (!typed && writable() && !r->isNull(QStringLiteral("PROCESSO2")) && (r->isEditing() || r->edit()))
        r->clearValue(QStringLiteral("PROCESSO2"));
    // Removing the mask changes the text in the control, so it is filled again from the row and
    // shows what is stored there.
    edit->setText(r->isOpen() && !r->isEmpty() ? r->asString(QStringLiteral("PROCESSO2")) : QString());
}

// ---- deletion ---------------------------------------------------------------------------------

void ContractEditing::ExcluiContrato()
{
    SharedState& s = m_session.state;
    Prompter* p = Prompter::instance();
    if (s.UsuarioTipo == QLatin1String("C")) {
        if (p)
            p->information(kNoPermission);
        return;
    }
    Dataset* r = contract();
    if (!r->isOpen() || r->isEmpty())
        return;
    // A new contract not saved yet is discarded without a question.
    if (r->state() == Dataset::State::Insert) {
        // Cancelling the insert drops the new row, and the row that the dataset then stands on
        // goes back into edit.
        r->cancel();
        editRow();
        return;
    }
    if (!p || !p->confirm(kDeleteQuestion, QStringLiteral("Confirmação")))
        return;
    // The stored key is used, not the one on screen: if the row was saved under 2023 and its year
    // has just been typed over as 2024, the contract of 2023 is deleted.
    const ContractKeyValues key{int(r->oldValue(kAno).toLongLong()), r->oldValue(kContrato).toString(),
                          r->oldValue(kEntidade).toString()};
    s.AnoAtual = key.ano;
    s.ContratoAtual = key.contrato;
    s.EntidadeAtual = key.entidade;
    // Pending edits are dropped before the deletion, so that a later post does not try to save
    // them for a row that is gone.
    r->cancel();

    WaitWindow wait(m_notebook->window());
    wait.show();
    wait.MostraMensagem(QStringLiteral("Aguarde, excluindo nas tabelas correspondentes ..."));
    const KeyChangeResult result = ContractKeyService(m_session.DM()->database()).deleteContract(key);
    wait.close();
    if (!result.ok) {
        p->error(result.message);
        // After a failed deletion the contract is shown again, with its stored key still in the
        // shared state, and the page is locked.
        m_display.MostraContrato();
        SomenteLeitura();
        return;
    }
    // The deleted row leaves the dataset; the last contract of the user's units comes up.
    m_display.MostraContrato();
    // A callback, when set, takes the place of the display's own way of finding the last contract.
    // Either way a contract is looked for before the page is locked, so the lock applies to what
    // is then on screen.
    if (onMostraUltimoContrato)
        onMostraUltimoContrato();
    else
        m_display.MostraUltimoContrato();
    SomenteLeitura();
}
