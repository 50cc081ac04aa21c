/*
 * Narrows REGISTRO down to one contract through three combo boxes, where a choice refills the
 * boxes after it. A change of entity runs fillYears, which ends by calling fillContracts. Each
 * fill blocks the signals of the box it loads and the next fill is called directly, so the chain
 * runs once per choice. The queries share one restriction by business unit, added and bound under
 * the same test. chosenContract finally reads the selected contract again from the database.
 */
#include "ContractPicker.h"

#include "Prompter.h"
#include "db/SqlExec.h"
#include "lookup/LookupDialog.h"
#include "startup/ErrorTranslation.h"
#include "startup/SharedState.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>

ContractPicker::ContractPicker(SharedState& state, const QString& connectionName, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_connection(connectionName)
    , m_entity(new QComboBox(this))
    , m_year(new QComboBox(this))
    , m_contract(new QComboBox(this))
    , m_lookup(new QToolButton(this))
{
    m_entity->setObjectName(QStringLiteral("DBLookupComboBox1"));
    m_year->setObjectName(QStringLiteral("DBLookupComboBox2"));
    m_contract->setObjectName(QStringLiteral("DBLookupComboBox3"));
    m_lookup->setObjectName(QStringLiteral("SpeedButton1"));
    m_lookup->setText(QStringLiteral("..."));
    m_lookup->setToolTip(QStringLiteral("Consulta dinâmica"));
    m_entity->setMinimumContentsLength(40);
    m_entity->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_year->setMinimumContentsLength(6);
    m_contract->setMinimumContentsLength(18);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Entidade"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Ano"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Contrato"), this), 0, 3);
    auto* entityRow = new QHBoxLayout;
    entityRow->setSpacing(2);
    entityRow->addWidget(m_entity, 1);
    entityRow->addWidget(m_lookup);
    grid->addLayout(entityRow, 1, 0, 1, 2);
    grid->addWidget(m_year, 1, 2);
    grid->addWidget(m_contract, 1, 3);
    grid->setColumnStretch(0, 4);
    grid->setColumnStretch(3, 1);

    connect(m_entity, &QComboBox::currentIndexChanged, this, [this] { fillYears(); });
    connect(m_year, &QComboBox::currentIndexChanged, this, [this] { fillContracts(); });
    connect(m_lookup, &QToolButton::clicked, this, &ContractPicker::lookUpEntity);
}

Prompter* ContractPicker::prompter() const
{
    return Prompter::instance();
}

// hasWhere says whether the statement already has a where clause for the condition to join;
// fillEntities is the one caller without. Users whom restrictsUnits does not cover get an empty
// string, which leaves the statement as it was.
QString ContractPicker::restriction(bool hasWhere) const
{
    return restrictsUnits(m_state) ? RestricaoUnidade(hasWhere) : QString();
}

// Repeats the test of restriction, so :USUARIO is bound just when the condition was added. It has
// to come after prepare, since the value is bound to the prepared statement.
void ContractPicker::bindUser(QSqlQuery& q) const
{
    if (restrictsUnits(m_state))
        q.bindValue(QStringLiteral(":USUARIO"), m_state.UsuarioNome);
}

void ContractPicker::fillEntities()
{
    const QSignalBlocker block(m_entity);
    m_entity->clear();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (q.prepare(QStringLiteral("Select Distinct(ENTIDADE) From REGISTRO") + restriction(false)
                  + QStringLiteral(" order By ENTIDADE"))) {
        bindUser(q);
        if (Database::exec(q))
            while (q.next())
                m_entity->addItem(q.value(0).toString());
    }
    // A combo box selects its first item as soon as it gets one, so the index is set back to -1
    // and the user starts with no entity chosen. The signal is blocked, so fillYears is called by
    // hand to empty the other boxes.
    m_entity->setCurrentIndex(-1);
    fillYears();
}

void ContractPicker::fillYears()
{
    const QSignalBlocker block(m_year);
    m_year->clear();
    const QString entity = m_entity->currentText();
    if (!entity.isEmpty()) {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.setForwardOnly(true);
        if (q.prepare(QStringLiteral("Select Distinct(ANO) From Registro where (ENTIDADE = :cEntidade)") + restriction(true)
                      + QStringLiteral(" order By ANO"))) {
            q.bindValue(QStringLiteral(":cEntidade"), entity);
            bindUser(q);
            if (Database::exec(q))
                while (q.next())
                    m_year->addItem(q.value(0).toString());
        }
    }
    // The first year is preselected, unlike the entity, so choosing an entity leads straight to
    // the contracts of its earliest year.
    m_year->setCurrentIndex(m_year->count() > 0 ? 0 : -1);
    fillContracts();
}

std::optional<int> ContractPicker::chosenYear(bool tell)
{
    const QString text = m_year->currentText().trimmed();
    bool ok = false;
    // Spaces around the text are ignored: " 2020 " gives 2020, while "20x0" fails and is reported
    // as a translated conversion error. An empty text has a message of its own.
    const int year = text.toInt(&ok);
    if (ok)
        return year;
    if (tell && prompter()) {
        if (text.isEmpty())
            prompter()->warning(QStringLiteral("Escolha o ano do contrato."));
        else
            prompter()->warning(translateError(QStringLiteral("'%1' is not a valid integer value").arg(text)));
    }
    return std::nullopt;
}

void ContractPicker::fillContracts()
{
    const QSignalBlocker block(m_contract);
    m_contract->clear();
    const QString entity = m_entity->currentText();
    // Having nothing chosen is normal while the boxes are being filled, so it ends with an empty
    // list and no message, before chosenYear could warn.
    if (entity.isEmpty() || m_year->currentText().isEmpty())
        return;
    const std::optional<int> year = chosenYear(true);
    if (!year)
        return;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (q.prepare(QStringLiteral("Select CONTRATO From Registro where (ENTIDADE = :cEntidade) and (ANO = :cANO)")
                  + restriction(true) + QStringLiteral(" order By CONTRATO"))) {
        q.bindValue(QStringLiteral(":cEntidade"), entity);
        q.bindValue(QStringLiteral(":cANO"), *year);
        bindUser(q);
        if (Database::exec(q))
            while (q.next())
                m_contract->addItem(q.value(0).toString());
    }
    m_contract->setCurrentIndex(m_contract->count() > 0 ? 0 : -1);
}

void ContractPicker::lookUpEntity()
{
    const QString picked = pickLookupValue(this, m_state, m_connection, 1, m_entity->currentText());
    // The match covers the whole text and respects case. findText gives -1 when the picked value
    // is not listed, which leaves no entity chosen; a changed index then refills years and
    // contracts through currentIndexChanged.
    m_entity->setCurrentIndex(m_entity->findText(picked, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

std::optional<PickedContract> ContractPicker::chosenContract()
{
    const std::optional<int> year = chosenYear(true);
    if (!year)
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    std::optional<PickedContract> found;
    // The row is read afresh and under the same restriction, so a contract deleted since the lists
    // were filled is not returned.
    if (q.prepare(QStringLiteral("select entidade,ano,contrato,processo2,unidadenegocio from registro "
                                 "where ano = :ano and entidade = :entidade and contrato = :contrato")
                  + restriction(true))) {
        q.bindValue(QStringLiteral(":ano"), *year);
        q.bindValue(QStringLiteral(":entidade"), m_entity->currentText());
        q.bindValue(QStringLiteral(":contrato"), m_contract->currentText());
        bindUser(q);
        // PickedContract starts with year, contract and entity, while the query selects entity,
        // year and contract; hence the column order 1, 2, 0, 3, 4.
        if (Database::exec(q) && q.next())
            found = PickedContract{q.value(1).toInt(), q.value(2).toString(), q.value(0).toString(),
                                   q.value(3).toString(), q.value(4).toString()};
    }
    if (!found && prompter())
        prompter()->information(QStringLiteral("Não existe o contrato filtrado!"));
    return found;
}
