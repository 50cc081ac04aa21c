/*
 * Builds the declaration behind the entity register, and puts a borrowed dataset back when its
 * borrower goes away. The declaration joins fixed texts and SQL with a rename list read from the
 * live schema. SharedEntityFilter notes a dataset's open state and ENTIDADE parameter when
 * constructed and restores both when destroyed.
 */
#include "EntityRegister.h"

#include "db/Dataset.h"

namespace EntityRegister {

namespace {
const QString kTable = QStringLiteral("ENTIDADE");
} // namespace

QList<ColumnRef> referenceColumns(QSqlDatabase db, QString* error)
{
    QList<ColumnRef> columns = SchemaColumns::columnsNamed(db, kTable, error);
    // The register's own key column is taken out, so the list holds just the columns that refer to
    // it.
    columns.removeAll(ColumnRef{kTable, kTable});
    return columns;
}

RegisterDeclaration declaration(QSqlDatabase db, QString* error)
{
    RegisterDeclaration d;
    d.formName = QStringLiteral("TForm4");
    d.caption = QStringLiteral("Cadastramento de Entidades Cadastrais");
    d.module = QStringLiteral("DM2");
    d.dataset = QStringLiteral("TblEntidades");
    d.table = kTable;
    d.key = kTable;
    d.keyLabel = QStringLiteral("Entidade");
    d.renames = referenceColumns(db, error);
    d.renameQuestion = QStringLiteral("Modifica entidade em todos os registros para este que foi alterado");
    d.guardSql = QStringLiteral("Select count(Entidade) as Total From REGISTRO where Entidade = ?");
    d.guardRefusal = QStringLiteral("Existem contratos cadastrados para esta entidade!");
    d.deleteQuestion = QStringLiteral("Vai excluir esta entidade");
    d.deleteAlso = {QStringLiteral("DELETE FROM DADOSENTIDADE where (Entidade = ?)"),
                    QStringLiteral("Delete From DOCContrato where (Entidade = ?)")};
    return d;
}

} // namespace EntityRegister

SharedEntityFilter::SharedEntityFilter(Dataset* dataset)
    : m_dataset(dataset)
{
    if (dataset) {
        m_wasOpen = dataset->isOpen();
        m_entity = dataset->param(QStringLiteral("ENTIDADE"));
    }
}

SharedEntityFilter::~SharedEntityFilter()
{
    if (!m_dataset)
        return;
    // Pending edits are dropped, not posted. The parameter goes back while the dataset is closed,
    // so the reopening reads the noted entity.
    if (m_dataset->isEditing())
        m_dataset->cancel();
    m_dataset->close();
    m_dataset->setParam(QStringLiteral("ENTIDADE"), m_entity);
    if (m_wasOpen)
        m_dataset->open(Dataset::ErrorPolicy::Quiet);
}
