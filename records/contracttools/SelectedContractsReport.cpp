/*
 * Prints a list of contracts as one block of eight lines per dataset row. A preview first loads
 * the OBJETO texts into a hash with one query, then builds the layout and the page header and
 * hands them to previewReport. The layout holds functions that run row by row and look the text up
 * by a key of year, contract and entity, so the hash has to be filled before any row is drawn.
 */
#include "SelectedContractsReport.h"

#include "ReportRenderer.h"
#include "ReportText.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "values/Formats.h"
#include "values/Money.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// The loader and the layout both build their key here, so the parts keep one order on both sides:
// 2020, 15 and X give "2020|15|X".
QString keyText(const QVariant& ano, const QVariant& contrato, const QVariant& entidade)
{
    return ano.toString() + QLatin1Char('|') + contrato.toString() + QLatin1Char('|') + entidade.toString();
}

QVariant fieldValue(const Dataset& d, int row, const char* field)
{
    return d.value(row, d.fieldIndex(QLatin1String(field)));
}

} // namespace

SelectedContractsReport::SelectedContractsReport(const QString& connectionName, QObject* parent)
    : QObject(parent)
    , m_connection(connectionName)
{
    setObjectName(QStringLiteral("TForm29"));
}

QString SelectedContractsReport::amount(const QVariant& value)
{
    // A value that yields no Money gives an empty text, not a zero.
    const std::optional<Money> m = moneyFromValue(value);
    if (!m)
        return {};
    // The mask gets the absolute amount and the sign comes back as parentheses. An amount of
    // -0.004 is negative but rounds to zero cents, so it gets none.
    const QString text = Formats::number(m->abs(), QStringLiteral("###,###,###,0.00"));
    return m->isNegative() && !m->roundedToCents().isZero() ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

QString SelectedContractsReport::endDate(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("INDETERMINADO");
    // A date with a time is cut to its date; a value that gives no valid date counts as no end
    // date.
    const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
    return d.isValid() ? Formats::date(d) : QStringLiteral("INDETERMINADO");
}

ReportLayout SelectedContractsReport::layout() const
{
    ReportLayout r;
    r.title = QStringLiteral("CONTRATOS  SELECIONADOS");
    r.orientation = QPageLayout::Portrait;
    r.margins = QMarginsF(10, 10, 10, 10);

    auto v = [](const char* field, double left, double width, const char* caption) {
        return ReportItem::value(QString::fromLatin1(field), left, width, QString::fromUtf8(caption));
    };
    // The inner function keeps its own copy of the field name, because it runs after layout() has
    // returned.
    auto money = [v](const char* field, double left, double width, const char* caption) {
        ReportItem i = v(field, left, width, caption);
        const QString name = QString::fromLatin1(field);
        i.compute = [name](const Dataset& d, int row) { return amount(d.value(row, d.fieldIndex(name))); };
        i.align = Qt::AlignRight;
        return i;
    };
    ReportItem dtFinal = v("DTFINAL", 30, 34, "DT FINAL");
    dtFinal.compute = [](const Dataset& d, int row) { return endDate(fieldValue(d, row, "DTFINAL")); };
    ReportItem objeto = v("OBJETO", 0, 190, "OBSERVAÇÕES");
    objeto.grows = true;
    // This function reads m_objects through the report object, so the report must outlive each use
    // of the layout.
    objeto.compute = [this](const Dataset& d, int row) {
        return reportRichText(m_objects.value(
            keyText(fieldValue(d, row, "ANO"), fieldValue(d, row, "CONTRATO"), fieldValue(d, row, "ENTIDADE"))));
    };

    ReportBand& b = r.detail;
    b.pointSize = 10;
    b.ruleAbove = 0.4;
    b.ruleBelow = 0.4;
    b.padding = 1.5;
    b.lines.append(ReportLine{{v("CONTRATO", 0, 44, "CONTRATO").bolded(), v("ANO", 46, 16, "ANO").bolded(),
                               v("ENTIDADE", 64, 126, "ENTIDADE").bolded()}});
    b.lines.append(ReportLine{{v("DTINICIO", 0, 28, "DT INÍCIO").formatted(QStringLiteral("dd/mm/yyyy")), dtFinal,
                               v("TIPO", 66, 64, "TIPO DE CONTRATO"), v("LOCAL", 132, 58, "LOCAL")}});
    b.lines.append(ReportLine{{v("UNIDADENEGOCIO", 0, 70, "UNIDADE DE NEGÓCIO"), v("LEI", 72, 58, "LEI"),
                               v("PROCESSO2", 132, 58, "PROCESSO")}});
    b.lines.append(ReportLine{{money("VALOR", 0, 40, "VL DISPONÍVEL"), v("NATUREZADESP", 44, 64, "NATUREZA DA DESPESA"),
                               money("VLINICIAL", 110, 40, "VL INICIAL DO CONTRATO"),
                               money("TOTALCT", 152, 38, "VL CONTRATUAL")}});
    b.lines.append(ReportLine{{money("TOTUTILIZADO", 0, 40, "VL utilizado"), v("SIMBOLO", 44, 14, "")}});
    b.lines.append(ReportLine{{v("ENDERECO", 0, 90, "ENDEREÇO"), v("BAIRRO", 92, 48, "BAIRRO"),
                               v("CIDADE", 142, 48, "CIDADE")}});
    b.lines.append(ReportLine{{v("CEP", 0, 28, "CEP"), v("ESTADO", 30, 12, "UF"), v("CNPJCPF", 44, 50, "CNPJ/CPF")}});
    b.lines.append(ReportLine{{objeto}});
    return r;
}

ReportHeader SelectedContractsReport::header() const
{
    ReportHeader h;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // When the query fails or CONFIGURA has no row, the header keeps an empty company and no logo.
    if (Database::exec(q, QStringLiteral("select RAZAO, LOGO from CONFIGURA")) && q.next()) {
        h.company = q.value(0).toString();
        const QByteArray logo = q.value(1).toByteArray();
        if (!logo.isEmpty())
            h.logo = QImage::fromData(logo);
    }
    return h;
}

void SelectedContractsReport::readObjects()
{
    // Emptied first, so a failed query doesn't leave the texts of an earlier preview behind.
    m_objects.clear();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    // An error leaves the texts empty.
    if (!Database::exec(q, QStringLiteral("Select S.ANO, S.CONTRATO, S.ENTIDADE, R.OBJETO From SELECIONADOS S join REGISTRO R "
                               "on (R.ANO = S.ANO) and (R.CONTRATO = S.CONTRATO) and (R.ENTIDADE = S.ENTIDADE)")))
        return;
    // insert() replaces, so if the join gives a key twice, the row read last wins.
    while (q.next())
        m_objects.insert(keyText(q.value(0), q.value(1), q.value(2)), q.value(3));
}

bool SelectedContractsReport::preview(const Dataset& selections, QWidget* parent)
{
    // The texts are read afresh for each preview, before the layout's functions can ask for them.
    readObjects();
    return previewReport(layout(), selections, header(), parent);
}
