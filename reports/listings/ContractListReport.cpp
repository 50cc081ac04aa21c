/*
 * Describes the printed contract list as data: a card of lines per contract, two keyed sub-lists
 * under it, a counting footer and the SQL that feeds the sub-lists. layout() assembles the whole,
 * taking the heading from title(), the time line from timeCaption() and timeText(), and the
 * sub-lists from two local helpers. No query runs here and nothing is drawn; computed items carry
 * lambdas that receive a dataset and a row when their text is wanted. labels() stands apart from
 * the layout, for the caller to put into the report header. Times are counted from the `today`
 * passed in, not from the clock.
 */
#include "ContractListReport.h"
#include "ListingItems.h"

#include "ContractListDetails.h"
#include "data/ContractFields.h"
#include "db/Dataset.h"
#include "values/Formats.h"
#include "values/Money.h"

using listing::kAmount;
using listing::caption;

namespace {

// The card has room for a four-digit year (DTINICIO is 21 wide); the sub-lists print two digits
// because their date columns are only 16 or 18 wide.
const QString kDate = QStringLiteral("dd/mm/yyyy");
const QString kShortDate = QStringLiteral("dd/mm/yy");

// Takes the dataset as an argument because the same helper serves the contract rows and the
// sub-list rows; the field position is looked up by name on each call.
QVariant at(const Dataset& d, int row, const QString& field)
{
    return d.value(row, d.fieldIndex(field));
}

ReportItem captioned(const QString& field, double left, double width, const QString& title)
{
    return ReportItem::value(field, left, width, title);
}

// The title is optional because card amounts carry their own caption, while sub-list amounts stand
// under a headings band.
ReportItem amount(const QString& field, double left, double width, const QString& title = {})
{
    return ReportItem::value(field, left, width, title).right().formatted(kAmount);
}

// Starts from an empty label and hangs the function on it, so the printed text is worked out per
// row. The function outlives the call that built it, so its captures must be held by value or by
// shared ownership.
ReportItem computed(double left, double width, std::function<QString(const Dataset&, int)> compute,
                    const QString& title = {})
{
    ReportItem i = ReportItem::label(QString(), left, width);
    i.caption = title;
    i.compute = std::move(compute);
    return i;
}

// Must name the same kinds for which timeCaption() gives a text: a kind added only here would get
// a time line without a caption, and one added only there would get no line at all.
bool showsTime(ContractListKind kind)
{
    return kind == ContractListKind::Expired || kind == ContractListKind::Active || kind == ContractListKind::Expiring
        || kind == ContractListKind::ActiveOnDate;
}

// Has no singular form, unlike timeText(): 1 gives "1 DIAS".
QString daysLabel(int days)
{
    return QString::number(days) + QStringLiteral(" DIAS");
}

// Rows belong to a card when year, contract and entity all match, the same three columns that lead
// the sort in amendmentRowsSql(). Headings and detail repeat the same left positions and widths,
// so a column has to be moved in both bands.
ReportSubList amendmentsSubList()
{
    ReportSubList l;
    l.source = ContractListReport::kAmendmentRows;
    l.keys = {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")};
    l.condition = ReportCondition::option(ContractListReport::kAmendments);
    l.title = ReportBand::of({caption(QStringLiteral("ADITIVOS AO CONTRATO"), 10, 60)});
    l.headings = ReportBand::of({caption(QStringLiteral("NÚMERO"), 10, 22), caption(QStringLiteral("DT INÍCIO"), 33, 18),
                                 caption(QStringLiteral("DT TÉRMINO"), 52, 18), caption(QStringLiteral("TIPO"), 71, 10),
                                 caption(QStringLiteral("VL ADITIVO"), 82, 30, true),
                                 caption(QStringLiteral("VL CONTRATUAL"), 113, 32, true),
                                 caption(QStringLiteral("DESCRIÇÃO"), 148, 136)});
    l.headings.pointSize = 7;
    // The VL CONTRATUAL column is not the stored field as it stands: amendmentValue() derives it
    // from the amendment's type and both amounts. An amount that cannot be read counts as zero,
    // and a missing result also prints as zero.
    ReportItem value = computed(113, 32, [](const Dataset& d, int row) {
        const QString tipo = at(d, row, QStringLiteral("TIPO")).toString();
        const Money contratual = moneyFromValue(at(d, row, QStringLiteral("VLCONTRATUAL"))).value_or(Money());
        const Money aditivo = moneyFromValue(at(d, row, QStringLiteral("VLADITIVO"))).value_or(Money());
        return Formats::number(ContractFields::amendmentValue(tipo, contratual, aditivo).value_or(Money()), kAmount);
    });
    value.right();
    l.detail = ReportBand::of({ReportItem::value(QStringLiteral("ADITIVO"), 10, 22),
                               ReportItem::value(QStringLiteral("DTINICIO"), 33, 18).formatted(kShortDate),
                               ReportItem::value(QStringLiteral("DTFINAL"), 52, 18).formatted(kShortDate),
                               ReportItem::value(QStringLiteral("TIPO"), 71, 10), amount(QStringLiteral("VLADITIVO"), 82, 30),
                               value, ReportItem::value(QStringLiteral("DESCRICAO"), 148, 136).rich()});
    l.detail.pointSize = 7;
    return l;
}

// Built like the amendments list and matched on the same three keys, but shown under its own
// option, so either sub-list can print without the other.
ReportSubList apostillesSubList()
{
    ReportSubList l;
    l.source = ContractListReport::kApostilleRows;
    l.keys = {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")};
    l.condition = ReportCondition::option(ContractListReport::kApostilles);
    l.title = ReportBand::of({caption(QStringLiteral("APOSTILAMENTOS AO CONTRATO"), 10, 70)});
    l.headings = ReportBand::of({caption(QStringLiteral("REFERÊNCIA"), 10, 22), caption(QStringLiteral("NÚMERO"), 33, 30),
                                 caption(QStringLiteral("DATA"), 64, 16), caption(QStringLiteral("EMPENHO"), 81, 30),
                                 caption(QStringLiteral("TIPO"), 112, 90), caption(QStringLiteral("VALOR"), 203, 30, true)});
    l.headings.pointSize = 7;
    l.detail = ReportBand::of({ReportItem::value(QStringLiteral("REFERENTE"), 10, 22),
                               ReportItem::value(QStringLiteral("NUMERO"), 33, 30),
                               ReportItem::value(QStringLiteral("DATA"), 64, 16).formatted(kShortDate),
                               ReportItem::value(QStringLiteral("EMPENHO"), 81, 30),
                               computed(112, 90, [](const Dataset& d, int row) {
                                   // The TIPO column is fed by the STATUS field, turned from its
                                   // stored code into a text.
                                   return ContractFields::apostilleStatusText(at(d, row, QStringLiteral("STATUS")).toString());
                               }),
                               amount(QStringLiteral("VALOR"), 203, 30)});
    l.detail.pointSize = 7;
    return l;
}

} // namespace

namespace ContractListReport {

// Expired and expiring lists print the number of days the statement really used, while the closed
// list repeats the text as typed. With days 30 the expired title ends in "30 DIAS"; with the text
// "30" the closed one ends in "30 dias".
QString title(ContractListKind kind, const ContractListPrintOptions& options)
{
    switch (kind) {
    case ContractListKind::Expired:
        return QStringLiteral("RELAÇÃO DE CONTRATOS VENCIDOS HÁ MAIS DE ") + daysLabel(options.days);
    case ContractListKind::Active:
    case ContractListKind::ActiveOnDate:
        return QStringLiteral("RELAÇÃO DE CONTRATOS ATIVOS");
    case ContractListKind::Closed:
        return QStringLiteral("RELAÇÃO CONTRATOS ENCERRADOS - ") + options.daysText + QStringLiteral(" dias");
    case ContractListKind::All:
        return QStringLiteral("RELAÇÃO CONTRATOS - ATIVOS E  INATIVOS");
    case ContractListKind::Expiring:
        return QStringLiteral("RELAÇÃO DE CONTRATOS À VENCER NOS PRÓXIMOS  ") + daysLabel(options.days);
    }
    // Reached only by a value outside the enumeration, since each named kind returns above.
    return {};
}

// Gives two lines for closed contracts and three for the other kinds, where the third says either
// that all phases are listed or which one was chosen.
QStringList labels(ContractListKind kind, const ContractListPrintOptions& options)
{
    QStringList out{QStringLiteral("Tipo: ") + options.contractType, QStringLiteral("Entidade: ") + options.entity};
    if (kind == ContractListKind::Closed)
        return out;
    if (options.allPhases)
        out << (kind == ContractListKind::Expired ? QStringLiteral("fase: Todas as fases") : QStringLiteral("Fase: Todas as fases"));
    else
        out << QStringLiteral("Fase: ") + options.phase;
    return out;
}

// The sign is dropped, so the order of the arguments does not matter: 10 March and 15 March give 5
// either way. A caller that needs to know whether the date has passed must compare the dates
// itself, as timeCaption() does.
int DifDias(const QDate& a, const QDate& b)
{
    if (!a.isValid() || !b.isValid())
        return 0;
    return int(qAbs(a.daysTo(b)));
}

// Says how many days but not in which direction; the caption beside it tells that. Both 0 and 1
// take the singular, so a contract ending today reads "0 dia", tomorrow "1 dia" and the day after
// "2 dias".
QString timeText(const QDate& dtFinal, const QDate& today)
{
    if (!dtFinal.isValid())
        return {};
    const int n = DifDias(today, dtFinal);
    return QString::number(n) + (n < 2 ? QStringLiteral(" dia") : QStringLiteral(" dias"));
}

// Only the two active kinds look at the dates; the others have a fixed caption or none. The
// comparison is strict, so a contract ending today still reads as having time left.
QString timeCaption(ContractListKind kind, const QDate& dtFinal, const QDate& today)
{
    switch (kind) {
    case ContractListKind::Expired:
        return QStringLiteral("TEMPO DE VENCIMENTO");
    case ContractListKind::Expiring:
        return QStringLiteral("TEMPO PARA VENCER");
    case ContractListKind::Active:
    case ContractListKind::ActiveOnDate:
        // A contract without an end date counts as ended at the earliest date.
        return !dtFinal.isValid() || today > dtFinal ? QStringLiteral("TEMPO VENCIMENTO") : QStringLiteral("TEMPO PARA VENCER");
    case ContractListKind::Closed:
    case ContractListKind::All:
        break;
    }
    return {};
}

// Lines are appended in print order: the three fixed lines, the time, the values, the memo lines,
// then the bidding block. The lambdas share ownership of `details`, so the caller may let go of
// its own pointer once the layout is returned.
ReportLayout layout(ContractListKind kind, const ContractListPrintOptions& options,
                    std::shared_ptr<const ContractListDetails> details, const QDate& today)
{
    ReportLayout r;
    r.title = title(kind, options);
    r.orientation = QPageLayout::Landscape;
    const bool allKinds = kind == ContractListKind::All;

    auto endOf = [](const Dataset& d, int row) { return at(d, row, QStringLiteral("DTFINAL")).toDate(); };
    // A contract without an end date prints "INDETER" here, while its time value further down
    // stays empty.
    ReportItem endLabel = computed(66, 22, [endOf](const Dataset& d, int row) {
        const QDate end = endOf(d, row);
        return end.isValid() ? Formats::date(end) : QStringLiteral("INDETER");
    }, allKinds ? QStringLiteral("DT TÉRMINO") : QStringLiteral("DATA TÉRMINO"));

    // Positions run from 0 to 284, the full width of a memo line: OBJETO starts at 182 and is 102
    // wide, which ends exactly there. Widening one item means taking the room from its neighbours.
    r.detail.lines = {
        ReportLine{{captioned(QStringLiteral("CONTRATO"), 0, 30, QStringLiteral("CONTRATO")).bolded(),
                    captioned(QStringLiteral("ANO"), 31, 12, QStringLiteral("ANO")),
                    captioned(QStringLiteral("DTINICIO"), 44, 21, allKinds ? QStringLiteral("DT INÍCIO") : QStringLiteral("DATA INÍCIO"))
                        .formatted(kDate),
                    endLabel,
                    captioned(QStringLiteral("UNIDADENEGOCIO"), 89, 90, QStringLiteral("UNIDADE DE NEGÓCIO:")),
                    captioned(QStringLiteral("OBJETO"), 182, 102, QStringLiteral("OBJETO")).rich()},
                   {}},
        ReportLine{{captioned(QStringLiteral("ENTIDADE"), 0, 110, QStringLiteral("ENTIDADE")).bolded(),
                    captioned(QStringLiteral("CNPJCPF"), 111, 34, QStringLiteral("CNPJ/CPF")),
                    captioned(QStringLiteral("FASE"), 146, 34, QStringLiteral("FASE"))},
                   {}},
        ReportLine{{captioned(QStringLiteral("NATUREZADESP"), 0, 80, QStringLiteral("NATUREZA DA DESPESA")),
                    captioned(QStringLiteral("TIPO"), 81, 64, QStringLiteral("TIPO DE CONTRATO")),
                    amount(QStringLiteral("VLINICIAL"), 146, 34, QStringLiteral("VALOR PREVISTO MENSAL"))},
                   {}},
    };
    if (showsTime(kind)) {
        ReportItem timeTitle = computed(0, 40, [kind, today, endOf](const Dataset& d, int row) {
            return timeCaption(kind, endOf(d, row), today);
        });
        timeTitle.bold = true;
        ReportItem time = computed(41, 40, [today, endOf](const Dataset& d, int row) {
            return timeText(endOf(d, row), today);
        });
        time.text = QStringLiteral("Tempo: ");
        r.detail.lines.append(ReportLine{{timeTitle, time}, {}});
    }
    r.detail.lines.append(ReportLine{{captioned(QStringLiteral("PROCESSO2"), 0, 60, QStringLiteral("PROCESSO")),
                                      amount(QStringLiteral("TOTUTILIZADO"), 61, 34, QStringLiteral("TOTAL UTILIZADO")),
                                      amount(QStringLiteral("VALOR"), 96, 34, QStringLiteral("VALOR DISPONÍVEL")),
                                      amount(QStringLiteral("VLCONTINICIAL"), 131, 34, QStringLiteral("VALOR ORIGINAL")),
                                      amount(QStringLiteral("TOTALCT"), 166, 34, QStringLiteral("VALOR CONTRATUAL"))},
                                     {}});

    // The ticked memo lines, in the order the details give them.
    int memo = 0;
    // The index advances only for ticked boxes, because it is a position among the lines the
    // details return and not a box number. With managers off and the other two on, the unit
    // manager takes index 0 and the contacts index 1. The order of this list must therefore match
    // the order in which the details build their lines.
    for (bool ticked : {options.managers, options.unitManager, options.contacts}) {
        if (!ticked || !details)
            continue;
        const int index = memo++;
        ReportItem line = computed(0, 284, [details, index](const Dataset& d, int row) {
            const ContractKey key = ContractKey::make(at(d, row, QStringLiteral("ANO")),
                                                      at(d, row, QStringLiteral("CONTRATO")).toString(),
                                                      at(d, row, QStringLiteral("ENTIDADE")).toString());
            // Each memo line asks for the contract's whole detail and picks its own entry; an
            // index past the end gives an empty text.
            const ContractDetail c = details->detailFor(key, at(d, row, QStringLiteral("UNIDADENEGOCIO")).toString(),
                                                        at(d, row, QStringLiteral("DTFINAL")).toDate());
            return c.lines.value(index);
        });
        line.grows = true;
        r.detail.lines.append(ReportLine{{line}, {}});
    }

    // The bidding block; kind 0 and kind 4 caption it in their own words.
    const QString modality = kind == ContractListKind::Expired ? QStringLiteral("MODALIDADE LICITAÇÃO")
                                                               : QStringLiteral("MODALIDADE DE LICITAÇÃO");
    const QString notice = kind == ContractListKind::Expiring ? QStringLiteral("EDTAL Nº") : QStringLiteral("EDITAL Nº");
    // This line is part of the layout for each kind and is shown or hidden at print time by the
    // kTenders option in the report sources. `options.tenders` is not read here, so the caller
    // must set that option too.
    r.detail.lines.append(ReportLine{{captioned(QStringLiteral("MODALIDADELICITA"), 0, 80, modality),
                                      captioned(QStringLiteral("PROCESSO2"), 81, 60, QStringLiteral("PROCESSO")),
                                      captioned(QStringLiteral("EDITAL"), 142, 60, notice)},
                                     ReportCondition::option(kTenders)});
    r.detail.ruleBelow = 0.2;
    // Both sub-lists are added whatever was ticked; their own conditions decide whether they
    // print.
    r.subLists = {apostillesSubList(), amendmentsSubList()};

    const QString count = kind == ContractListKind::Expiring ? QStringLiteral("Contratos listados:")
                                                             : QStringLiteral("Total de contratos:");
    r.summary = ReportBand::of({ReportItem::count(count + QLatin1Char(' '), QStringLiteral("CONTRATO"), 0, 80).bolded()});
    r.summary.ruleAbove = 0.3;
    return r;
}

// Reads the whole table, not just the listed contracts. The three key columns come first so that a
// contract's amendments stay together, and the chosen order only arranges the rows within one
// contract.
QString amendmentRowsSql(int amendmentOrder)
{
    // The order column comes from the fixed list only.
    return QStringLiteral("select * from Aditivos order by ANO, CONTRATO, ENTIDADE, ")
        + ContractListQuery::amendmentOrder(amendmentOrder);
}

// Sorted by the same keys as the amendments, then by date; the user has no choice of order for
// this list.
QString apostilleRowsSql()
{
    return QStringLiteral("select * from Apostilamento order by ANO, CONTRATO, ENTIDADE, Data ASC");
}

} // namespace ContractListReport
