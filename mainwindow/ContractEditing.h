#pragma once

#include "contracts/ContractEditRules.h"
#include "contracts/ContractNumbering.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class ContractDisplay;
class Dataset;
class QStackedWidget;
class QWidget;
class Session;

// The life cycle of the "Edita" page: the contract row stays in edit (or insert) state and the
// page is locked (every data-aware control read-only) or unlocked; both switches save the row
// first. Also the new contract, the key fields with their snapshot and cascade, the automatic
// number, the placeholders of the reference registers, the small field rules and the deletion.
// The controls are found by their names on the page, so the page only has to build them.
class ContractEditing : public QObject {
    Q_OBJECT
public:
    ContractEditing(QStackedWidget* notebook, Session& session, ContractDisplay& display, QObject* parent = nullptr);

    // Hooks the page's controls (after the pages are built).
    void attach();

    bool locked() const { return m_locked; }
    void SomenteLeitura();   // post, lock
    void PermiteGravar();    // post, unlock
    // Post when the key is complete, reopen the child datasets. False when the row could not be
    // stored: the reason was told and the edit stays on screen.
    bool GravaRegistro();
    // The last save of the row failed (its reason told); what would drop the edit must not run.
    bool saveFailed() const { return m_saveFailed; }

    void sBitBtn4Click();    // "Novo (Ins)"
    void ExcluiContrato();   // "Exclui" of the page
    // Carries a changed key column (ChaveAlterada) to every table of the contract. False when it
    // was refused or failed; the row then shows its old key again.
    bool Altera();

    // Field events of the page.
    void keyFieldEnter();        // DBEdit2, DBEdit1, DBEdit10, DBEdit11
    void DBEdit2Exit();          // ANO
    void DBEdit1Exit();          // CONTRATO
    void DBEdit10Exit();         // ENTIDADE
    void DBEdit11Exit();         // UNIDADENEGOCIO
    void DBEdit3Exit();          // LOCAL
    void DBEdit4Exit();          // MODALIDADELICITA
    void RxDBLookupCombo1Exit(); // TIPO
    void RxDBLookupCombo1Click();
    void RxDBLookupCombo3Exit(); // NATUREZADESP
    void DBDateEdit3Enter();     // DTFINAL
    void DBDateEdit3Exit();
    void XDBDateEdit2Exit();     // PREVULTEMBARQ
    void XDBNumEdit4Enter();     // TOTALCT
    void DBEdit7Enter();         // PROCESSO2
    void DBEdit7Exit();

    ContractEditRules::KeySnapshot& snapshot() { return m_snapshot; }

    // The contract search, run when the entity typed gives the key of another contract (whose key
    // then stands in AnoAtual, ContratoAtual, EntidadeAtual).
    std::function<void()> onLocalizaContrato;
    // Closes the summary queries of the "Lista" page before a save.
    std::function<void()> closeSummaryQueries;
    // Shows the last contract of the user's units (after a deletion).
    std::function<void()> onMostraUltimoContrato;

private:
    Dataset* contract() const;
    QWidget* editPage() const;
    template <class W>
    W* control(const char* name) const;
    bool writable() const;
    ContractKeyValues currentKey() const;
    QString unidade() const;
    bool postRow();
    void editRow();
    void setControlsWritable(bool writable);
    void fillCombos();
    // `missing`: already known not to be a value the user may choose.
    bool applyPlaceholder(const QString& field, bool missing = false);
    void numberFromUnit(ContractNumbering::Variant variant);
    bool keyTaken(const ContractKeyValues& key) const;
    void restoreKeyColumn(int column);
    void typeChanged();
    void installHooks();
    void say(const QString& text);

    QStackedWidget* m_notebook;
    Session& m_session;
    ContractDisplay& m_display;
    ContractEditRules::KeySnapshot m_snapshot;
    bool m_locked = true;
    bool m_inExit = false;
    QVariant m_dtFinalOnEnter;
    bool m_saveFailed = false;
};
