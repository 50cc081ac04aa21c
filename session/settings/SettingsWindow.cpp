/*
 * Edits the single settings row of TblConfigura in a tabbed dialog and starts several maintenance
 * routines on the database. The page builders register each control under its column name, and
 * bindFields() then ties them all to the row, so it has to run after the pages are built. The
 * first show opens the row and puts it in edit; done() stores it however the window is closed. The
 * row is shared with the mail windows, so it is posted before one of them opens and put back in
 * edit afterwards. The maintenance buttons work directly on the database or on other datasets and
 * take effect at once.
 */
#include "SettingsWindow.h"
#include "readonly/ReadOnlyLook.h"
#include "settings/SettingWrite.h"

#include "Prompter.h"
#include "settings/SettingsMaintenance.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "binders/FieldBinders.h"
#include "dateedit/DBDateEdit.h"
#include "dateedit/DateEdit.h"
#include "ini/IniFile.h"
#include "paths/DataFolder.h"
#include "startup/Session.h"
#include "users/UsersWindow.h"
#include "values/Clock.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace SettingsMaintenance;

namespace {

// The columns of CONFIGURA that hold whole numbers (typed in plain edits).
const QStringList kIntegerColumns = {
    QStringLiteral("AVISO1"), QStringLiteral("AVISO2"), QStringLiteral("AVISO3"), QStringLiteral("AVISO4"),
    QStringLiteral("TEMPOINDICA"), QStringLiteral("ANTECEDENF"), QStringLiteral("MANTEMAVISO"),
    QStringLiteral("FREQUENCIAEMAIL"), QStringLiteral("FREQUENCIAADMIN"), QStringLiteral("NUMERORECIBO")};

// Sets the wait cursor for the life of a routine.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; the destructor
    // gives it on every way out of a routine. The routines that ask for confirmation create this
    // after the answer, so the question itself is shown with the normal cursor.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    return l;
}

} // namespace

// The settings table comes from the session's DM2 and is not owned here. The pages must exist
// before bindFields() at the end, which walks the controls they registered.
SettingsWindow::SettingsWindow(Session& session, IniFile& ini, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_ini(ini)
    , m_cfg(session.DM2()->table(QStringLiteral("TblConfigura")))
{
    setObjectName(QStringLiteral("TForm13"));
    setWindowTitle(QStringLiteral("Configurações do aplicativo"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(companyPage(), QStringLiteral("Dados da empresa"));
    m_pages->addTab(noticesPage(), QStringLiteral("Avisos de antecedência"));
    m_pages->addTab(mailPage(), QStringLiteral("Configuração de e-mail"));
    m_pages->addTab(generalPage(), QStringLiteral("Configurações gerais"));
    m_pages->addTab(receiptPage(), QStringLiteral("Recibo pagamento"));

    auto* bottom = new QHBoxLayout;
    QPushButton* fix = pushButton(QStringLiteral("BitBtn3"), QStringLiteral("Remove inconsistências\ne acertos diversos"));
    connect(fix, &QPushButton::clicked, this, &SettingsWindow::removeInconsistencias);
    QPushButton* users = pushButton(QStringLiteral("BitBtn2"), QStringLiteral("Cadastra usuários"));
    // The function is looked up at the click, not now, so it can be assigned further down or
    // replaced later.
    connect(users, &QPushButton::clicked, this, [this] { openUsers(); });
    QPushButton* close = pushButton(QStringLiteral("BitBtn1"), QStringLiteral("Fecha"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(fix);
    bottom->addStretch();
    bottom->addWidget(users);
    bottom->addWidget(close);
    for (QPushButton* b : {fix, users, close}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(40);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(bottom);
    resize(860, 600);

    // Default action, opening the users window modally on top of this one.
    openUsers = [this] {
        UsersWindow w(m_session, this);
        w.exec();
    };
    // Binds only what is registered by now; a control added to the maps later would stay
    // unconnected to the row.
    bindFields();
}

// Only user type "A" gets in; others get a message, if there is a prompter, and false. For type
// "A" the call blocks until the window is closed and then returns true, which says that it was
// shown, not that anything was saved.
bool SettingsWindow::open(Session& session, IniFile& ini, QWidget* parent, std::function<void(const QString&)> openWindow)
{
    if (session.state.UsuarioTipo != QLatin1String("A")) {
        if (Prompter* p = session.prompter())
            p->information(QStringLiteral("Você não tem permissão para acessar este módulo"));
        return false;
    }
    SettingsWindow w(session, ini, parent);
    // Has to be set before exec(), since the mail buttons do nothing while it is empty.
    w.openWindow = std::move(openWindow);
    w.exec();
    return true;
}

// Finds a button at any depth by its object name, or gives nullptr when no button has that name.
QPushButton* SettingsWindow::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

// The button starts as a child of the dialog and moves to the page or group whose layout takes it
// in. Without auto default, Enter in a field does not press it.
QPushButton* SettingsWindow::pushButton(const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Creates a line edit and registers it for bindFields(). Whole-number columns accept 0 to
// 999999999, which fits a 32-bit int, and are always 90 pixels wide at most, whatever width is
// passed. For other columns a width of 0 or less sets no limit. Each column may be registered only
// once: a second insert replaces the first control, which would then never be bound.
QLineEdit* SettingsWindow::edit(const QString& column, int maxWidth)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("DBEdit_") + column);
    if (kIntegerColumns.contains(column)) {
        e->setValidator(new QIntValidator(0, 999999999, e));
        e->setMaximumWidth(90);
    } else if (maxWidth > 0) {
        e->setMaximumWidth(maxWidth);
    }
    m_controls.insert(column, e);
    return e;
}

QCheckBox* SettingsWindow::check(const QString& column, const QString& text)
{
    auto* c = new QCheckBox(text, this);
    c->setObjectName(QStringLiteral("DBCheckBox_") + column);
    m_controls.insert(column, c);
    return c;
}

// Button ids follow the order of the texts, starting at 0, and bindFields() builds the stored
// values the same way. Inserting or reordering texts would therefore change what the numbers
// already stored mean; new options belong at the end.
QButtonGroup* SettingsWindow::radios(const QString& column, const QStringList& texts, QWidget* box)
{
    auto* group = new QButtonGroup(box);
    group->setObjectName(QStringLiteral("DBRadioGroup_") + column);
    auto* l = new QVBoxLayout(box);
    for (int i = 0; i < texts.size(); ++i) {
        auto* r = new QRadioButton(texts[i], box);
        group->addButton(r, i);
        l->addWidget(r);
    }
    m_radios.insert(column, group);
    // The box goes in as the column's control as well, but no branch of the control loop in
    // bindFields() takes a group box; the binding itself uses the button group.
    m_controls.insert(column, box);
    return group;
}

QWidget* SettingsWindow::companyPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout;
    QLineEdit* razao = edit(QStringLiteral("RAZAO"));
    // This gives only the look; the binder is made read-only separately in bindFields().
    ReadOnlyLook::apply(razao);
    form->addRow(QStringLiteral("Razão Social"), razao);
    form->addRow(QStringLiteral("Endereço (logradouro)"), edit(QStringLiteral("ENDERECO")));
    form->addRow(QStringLiteral("Bairro"), edit(QStringLiteral("BAIRRO")));
    form->addRow(QStringLiteral("Cidade"), edit(QStringLiteral("CIDADE")));
    form->addRow(QStringLiteral("UF"), edit(QStringLiteral("UF"), 50));
    // No input masks: a masked edit left empty would store its literals ("-") instead of nothing.
    QLineEdit* cep = edit(QStringLiteral("CEP"), 110);
    // Five digits, the hyphen and three digits.
    cep->setMaxLength(9);
    cep->setPlaceholderText(QStringLiteral("99999-999"));
    form->addRow(QStringLiteral("CEP"), cep);
    QLineEdit* cnpj = edit(QStringLiteral("CNPJ"), 180);
    // Fourteen digits and four separators.
    cnpj->setMaxLength(18);
    cnpj->setPlaceholderText(QStringLiteral("99.999.999/9999-99"));
    form->addRow(QStringLiteral("CNPJ nº"), cnpj);
    form->addRow(QStringLiteral("Telefone"), edit(QStringLiteral("TELEFONE"), 180));

    auto* logoBox = new QGroupBox(QStringLiteral("Logotipo"), page);
    m_logo = new QLabel(logoBox);
    m_logo->setObjectName(QStringLiteral("DBImage1"));
    m_logo->setFixedSize(220, 140);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setFrameShape(QFrame::StyledPanel);
    // A label matches no branch of the loop in bindFields(), so the logo gets its image binder
    // after that loop.
    m_controls.insert(QStringLiteral("LOGO"), m_logo);
    QPushButton* load = pushButton(QStringLiteral("SpeedButton1"), QStringLiteral("Carrega imagem"));
    QPushButton* clear = pushButton(QStringLiteral("SpeedButton2"), QStringLiteral("Limpa imagem"));
    connect(load, &QPushButton::clicked, this, &SettingsWindow::loadLogo);
    connect(clear, &QPushButton::clicked, this, &SettingsWindow::clearLogo);
    auto* logoLayout = new QVBoxLayout(logoBox);
    logoLayout->addWidget(m_logo, 0, Qt::AlignHCenter);
    auto* logoButtons = new QHBoxLayout;
    logoButtons->addWidget(load);
    logoButtons->addWidget(clear);
    logoLayout->addLayout(logoButtons);
    logoLayout->addStretch();

    auto* row = new QHBoxLayout(page);
    row->addLayout(form, 1);
    row->addWidget(logoBox, 0, Qt::AlignTop);
    return page;
}

QWidget* SettingsWindow::noticesPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    // A row of the grid: text, qualifier, and the column for the number of days. An empty
    // qualifier still gets a label, which keeps the edits lined up.
    struct Line {
        const char* text;
        const char* when;
        const char* column;
    };
    const Line lines[] = {
        {"Contratos vencidos", "há mais de", "AVISO1"},
        {"Contratos à vencer", "nos próximos", "AVISO2"},
        {"Garantias/Eventos vencidos", "há mais de", "AVISO3"},
        {"Garantias/Eventos à vencer", "nos próximos", "AVISO4"},
        {"Reajustes vencendo", "nos próximos", "TEMPOINDICA"},
        {"Antecedência p/ lembretes pgtos e outros", "", "ANTECEDENF"},
        {"Mantém aviso lembretes por", "", "MANTEMAVISO"},
    };
    int r = 0;
    for (const Line& l : lines) {
        grid->addWidget(caption(QString::fromUtf8(l.text), page), r, 0);
        grid->addWidget(caption(QString::fromUtf8(l.when), page), r, 1);
        grid->addWidget(edit(QLatin1String(l.column)), r, 2);
        grid->addWidget(caption(QStringLiteral("dias"), page), r, 3);
        ++r;
    }
    grid->setColumnStretch(4, 1);
    // After the loop r is the number of lines, 7, so the empty row below the last one takes the
    // spare height and the lines stay together at the top.
    grid->setRowStretch(r, 1);
    return page;
}

QWidget* SettingsWindow::mailPage()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);

    auto* contacts = new QGroupBox(page);
    auto* cg = new QGridLayout(contacts);
    cg->addWidget(check(QStringLiteral("ENVIAEMAIL"), QStringLiteral("Enviar e-mail para contatos das entidades?")), 0, 0, 1, 4);
    cg->addWidget(caption(QStringLiteral("Frequência"), contacts), 1, 0);
    cg->addWidget(edit(QStringLiteral("FREQUENCIAEMAIL")), 1, 1);
    cg->addWidget(caption(QStringLiteral("dias"), contacts), 1, 2);
    QPushButton* text = pushButton(QStringLiteral("BitBtn4"), QStringLiteral("Texto no  e-mail"));
    // ModoTexto is set before the window opens, so TForm47 finds it there when it starts.
    connect(text, &QPushButton::clicked, this, [this] {
        m_session.state.ModoTexto = 10;
        openMailWindow(QStringLiteral("TForm47"));
    });
    QPushButton* clearDates = pushButton(QStringLiteral("BitBtn5"), QStringLiteral("Limpa data"));
    connect(clearDates, &QPushButton::clicked, this, &SettingsWindow::limpaData);
    cg->addWidget(text, 1, 4);
    cg->addWidget(clearDates, 1, 5);
    cg->setColumnStretch(3, 1);
    v->addWidget(contacts);

    // Builds one box with a send flag, the date of the last mail and a button to clear it. An
    // empty frequency leaves out the interval edit, as in the second call below. The lambda
    // captures by reference and is used only within this method.
    auto dated = [&](const QString& flag, const QString& flagText, const QString& dateColumn, const QString& clearName,
                     const QString& frequency) {
        auto* box = new QGroupBox(page);
        auto* g = new QGridLayout(box);
        g->addWidget(check(flag, flagText), 0, 0, 1, 6);
        g->addWidget(caption(QStringLiteral("Dt Últ e-mail "), box), 1, 0);
        auto* date = new TXDBDateEdit(box);
        date->setObjectName(QStringLiteral("DBDateEdit_") + dateColumn);
        date->setMaximumWidth(130);
        m_controls.insert(dateColumn, date);
        g->addWidget(date, 1, 1);
        QPushButton* clear = pushButton(clearName, QStringLiteral("Limpa"));
        // The column name is captured by value, because the click comes long after the builder has
        // returned. The date is cleared in the row being edited, after putting it in edit if need
        // be, and is stored when that row is posted; if edit is refused, nothing changes.
        connect(clear, &QPushButton::clicked, this, [this, dateColumn] {
            if (m_cfg->isEditing() || m_cfg->edit())
                m_cfg->clearValue(dateColumn);
        });
        g->addWidget(clear, 1, 2);
        if (!frequency.isEmpty()) {
            g->addWidget(caption(QStringLiteral("Frequência"), box), 1, 3);
            g->addWidget(edit(frequency), 1, 4);
            g->addWidget(caption(QStringLiteral("dias"), box), 1, 5);
        }
        g->setColumnStretch(6, 1);
        v->addWidget(box);
    };
    dated(QStringLiteral("ENVIAEMAILADMIN"), QStringLiteral("Enviar e-mail para a administrador?"), QStringLiteral("DATAUEMAIL"),
          QStringLiteral("SpeedButton3"), QStringLiteral("FREQUENCIAADMIN"));
    dated(QStringLiteral("ENVIAEMAILGERENTE"), QStringLiteral("Enviar e-mail para o Gerente da unidade de negócio?"),
          QStringLiteral("DATAUEMAILG"), QStringLiteral("SpeedButton4"), QString());

    auto* history = new QGroupBox(QStringLiteral("Exclui histórico de envio de emails"), page);
    auto* h = new QHBoxLayout(history);
    h->addWidget(caption(QStringLiteral("até......"), history));
    // Not registered as a control: the date is an argument for the delete routine and belongs to
    // no column.
    m_historyDate = new TXDateEdit(history);
    m_historyDate->setObjectName(QStringLiteral("DateEdit1"));
    m_historyDate->setMaximumWidth(130);
    h->addWidget(m_historyDate);
    QPushButton* erase = pushButton(QStringLiteral("BitBtn6"), QStringLiteral("Exclui"));
    connect(erase, &QPushButton::clicked, this, &SettingsWindow::excluiHistorico);
    h->addWidget(erase);
    h->addStretch();
    v->addWidget(history);

    auto* servers = new QHBoxLayout;
    QPushButton* mail = pushButton(QStringLiteral("BitBtn7"), QStringLiteral("Configurar Servidores"));
    connect(mail, &QPushButton::clicked, this, [this] { openMailWindow(QStringLiteral("TForm91")); });
    servers->addWidget(mail);
    servers->addStretch();
    v->addLayout(servers);
    v->addStretch();
    return page;
}

QWidget* SettingsWindow::generalPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);

    auto* balance = new QGroupBox(QStringLiteral("Qual opção p/ cálculo do valor disponível do contrato?"), page);
    // The value saved is the position in this list, from 0 for the first option to 5 for the
    // sixth.
    radios(QStringLiteral("CONSIDERAAGPG"),
           {QStringLiteral("Pagamentos agendados"), QStringLiteral("Pagamentos realizados"), QStringLiteral("Pagamentos programados"),
            QStringLiteral("Pagamentos programados e pagos"), QStringLiteral("Pagamentos registrados"),
            QStringLiteral("Pagamentos empenhados")},
           balance);
    auto* import = new QGroupBox(QStringLiteral("Opção em caso de importação?"), page);
    // Stored as 0, 1 or 2, with 0 standing for following the choice in the group above.
    radios(QStringLiteral("CONSIDERAEMBARQ"),
           {QStringLiteral("Conforme acima indicada"), QStringLiteral("Embarques programados"),
            QStringLiteral("Embarques programados e pagos")},
           import);
    QPushButton* all = pushButton(QStringLiteral("BitBtn8"), QStringLiteral("Define para todos os contratos"));
    connect(all, &QPushButton::clicked, this, &SettingsWindow::defineParaTodos);
    auto* left = new QVBoxLayout;
    left->addWidget(balance);
    left->addWidget(import);
    left->addWidget(all);

    auto* switches = new QVBoxLayout;
    switches->addWidget(check(QStringLiteral("LEMBRETEINICIO"), QStringLiteral("Mostra alertas ao iniciar aplicativo")));
    switches->addWidget(check(QStringLiteral("UTILIZAEMBARQUE"), QStringLiteral("Utiliza opção de EMBARQUE")));
    switches->addWidget(check(QStringLiteral("GERAAPOSTILAMENTO"), QStringLiteral("Utilizar a modalidade de  apostilamento")));
    switches->addWidget(check(QStringLiteral("VERAVISOINICIO"), QStringLiteral("Mostra avisos lembretes ao  iniciar")));
    switches->addWidget(check(QStringLiteral("VERNOTAEMPENHO"), QStringLiteral("Mostra botão de nota de empenho na tela principal")));
    switches->addWidget(check(QStringLiteral("VERABAADICIONAIS"), QStringLiteral("Mostra aba de informações adicionais (setor público)")));
    switches->addWidget(check(QStringLiteral("VERLICITACAO"), QStringLiteral("Visualizar módulo de licitação")));
    switches->addWidget(check(QStringLiteral("STATUSENCERRA"),
                              QStringLiteral("Ao iniciar muda status para ENCERRADO nos \ncontratos com data de término anteriores.")));
    switches->addWidget(check(QStringLiteral("VERFASEPRECEDE"), QStringLiteral("Verifica fase precedente antes de mudar de fase")));

    auto* screen = new QGroupBox(QStringLiteral("Configuração de tela"), page);
    auto* sl = new QHBoxLayout(screen);
    // Created directly and not through edit(), so it is not bound to the row; the skin is kept in
    // the ini file instead.
    m_skin = new QLineEdit(screen);
    m_skin->setObjectName(QStringLiteral("Edit1"));
    ReadOnlyLook::apply(m_skin);
    QPushButton* choose = pushButton(QStringLiteral("SpeedButton5"), QStringLiteral("..."));
    choose->setToolTip(QStringLiteral("Escolhe o arquivo de aparência"));
    connect(choose, &QPushButton::clicked, this, &SettingsWindow::chooseSkin);
    sl->addWidget(m_skin, 1);
    sl->addWidget(choose);
    switches->addWidget(screen);

    // A group box title holds one line only: the two-line title is a label inside the panel.
    auto* prefix = new QGroupBox(page);
    auto* pf = new QGridLayout(prefix);
    auto* prefixTitle = new QLabel(QStringLiteral("ROTINA PARA ALTERAR PREFIXOS DOS \nCAMINHOS DOS DOCUMENTOS DE CONTRATOS"), prefix);
    prefixTitle->setAlignment(Qt::AlignCenter);
    pf->addWidget(prefixTitle, 0, 0, 1, 3);
    // The two prefixes are likewise unbound and are only read when the swap button is clicked.
    m_from = new QLineEdit(prefix);
    m_from->setObjectName(QStringLiteral("Edit2"));
    m_to = new QLineEdit(prefix);
    m_to->setObjectName(QStringLiteral("Edit3"));
    QPushButton* swap = pushButton(QStringLiteral("BitBtn9"), QStringLiteral("Troca"));
    connect(swap, &QPushButton::clicked, this, &SettingsWindow::trocaPrefixo);
    pf->addWidget(caption(QStringLiteral("Trocar de"), prefix), 1, 0);
    pf->addWidget(m_from, 1, 1);
    pf->addWidget(caption(QStringLiteral("Para"), prefix), 2, 0);
    pf->addWidget(m_to, 2, 1);
    pf->addWidget(swap, 2, 2);
    switches->addWidget(prefix);
    QPushButton* rtf = pushButton(QStringLiteral("BitBtn10"), QStringLiteral("Rotina de correção de caracteres RTF"));
    connect(rtf, &QPushButton::clicked, this, &SettingsWindow::corrigeRtf);
    switches->addWidget(rtf, 0, Qt::AlignLeft);
    switches->addStretch();
    left->addStretch();

    grid->addLayout(left, 0, 0);
    grid->addLayout(switches, 0, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget* SettingsWindow::receiptPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Sequência"), edit(QStringLiteral("NUMERORECIBO")));
    auto* text = new QPlainTextEdit(page);
    text->setObjectName(QStringLiteral("DBMemo1"));
    // Registered as a plain text edit, which bindFields() connects as a memo.
    m_controls.insert(QStringLiteral("TEXTORECIBO"), text);
    form->addRow(QStringLiteral("Texto no rodapé do recibo"), text);
    return page;
}

// Qt sends this event each time the window is shown again, so the loading is done on the first one
// only. Repeating it would replace a path the user has since chosen and jump back to the first
// page.
void SettingsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    SharedState& s = m_session.state;
    // The ini file holds only the name. A name "Azul" becomes the data folder's path followed by
    // "/Skins/Azul.qss", and that full path is what the edit shows.
    s.NomePele = m_ini.value(QStringLiteral("Skin"), QStringLiteral("Skin"));
    // No skin chosen: nothing to show, rather than the path of a file named ".qss".
    m_skinFile = s.NomePele.trimmed().isEmpty()
        ? QString()
        : DataFolder::path() + QStringLiteral("/Skins/") + s.NomePele + QStringLiteral(".qss");
    m_skin->setText(m_skinFile);
    if (!m_cfg->isOpen())
        m_cfg->open();
    // A row already in edit is left where it is, so changes under way in the shared table are
    // kept.
    if (!m_cfg->isEditing()) {
        m_cfg->first();
        m_cfg->edit();
    }
    m_pages->setCurrentIndex(0);
}

void SettingsWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter moves to the next control, except in the multi-line receipt text.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The multi-line edits need Enter for their own line breaks. For the others the event
        // stops here, so QDialog never gets to press a default button.
        QWidget* f = focusWidget();
        if (!qobject_cast<QPlainTextEdit*>(f) && !qobject_cast<QTextEdit*>(f)) {
            focusNextChild();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

// Cancelling the file dialog, or having no prompter, leaves the current logo as it is. The image
// is handed to the binder and not written to the database here.
void SettingsWindow::loadLogo()
{
    Prompter* p = m_session.prompter();
    const QString file = p ? p->openFileName(QStringLiteral("Logotipo"), QString(), QStringLiteral("Bitmaps (*.bmp)")) : QString();
    if (file.isEmpty())
        return;
    QByteArray bytes;
    const LogoLoad result = SettingsMaintenance::loadLogo(file, &bytes);
    if (result == LogoLoad::TooLarge && p)
        p->information(logoTooLargeMessage());
    m_logoBinder->setImageData(bytes);
}

// An empty byte array stands for no logo. The binder exists by the time of any click, since the
// constructor creates it.
void SettingsWindow::clearLogo()
{
    m_logoBinder->setImageData({});
}

void SettingsWindow::chooseSkin()
{
    Prompter* p = m_session.prompter();
    const QString file = p ? p->openFileName(QStringLiteral("Configuração de tela"), DataFolder::path() + QStringLiteral("/Skins"),
                                             QStringLiteral("Aparências (*.qss)"))
                           : QString();
    // On cancel the earlier path stays, and the lines below write the same choice again.
    if (!file.isEmpty())
        m_skinFile = file;
    m_skin->setText(m_skinFile);
    // The reverse of the step in showEvent(): the state and the ini file keep the name taken from
    // the path, not the path itself.
    m_session.state.NomePele = skinNameFromFile(m_skinFile);
    writeSetting(m_ini, QStringLiteral("Skin"), QStringLiteral("Skin"), m_session.state.NomePele);
}

void SettingsWindow::limpaData()
{
    Prompter* p = m_session.prompter();
    // Without a prompter nobody can agree, so nothing is cleared; the other confirmed routines
    // keep the same rule.
    if (!p || !p->confirm(QStringLiteral("Deseja limpar datas de e-mails lembretes enviadas para gestores e contatos ?")))
        return;
    WaitCursor wait;
    LimpaDatasEmail(m_session.DM()->database());
}

void SettingsWindow::excluiHistorico()
{
    const QDate until = m_historyDate->dateValue();
    // An empty or incomplete date deletes nothing.
    if (!until.isValid())
        return;
    WaitCursor wait;
    ExcluiHistoricoEmails(m_session.DM()->database(), until);
}

// Needed before the row is read or posted from code, because a binder may still be waiting for its
// control to lose focus.
void SettingsWindow::writePending()
{
    // A control the user is still in hands its text to the row first.
    if (QWidget* f = focusWidget())
        f->clearFocus();
}

void SettingsWindow::openMailWindow(const QString& id)
{
    if (!openWindow)
        return;
    // The mail windows read and store the same settings row: what was typed here is stored first,
    // and the row is back in edit for this window when they return.
    writePending();
    // If the row cannot be stored the mail window does not open, so it never works beside unsaved
    // changes, and the row stays in edit here.
    if (m_cfg->isEditing() && !m_cfg->post())
        return;
    openWindow(id);
    // The window may have left the row posted, closed or in edit; only an open row that is not
    // being edited needs to be put in edit again.
    if (m_cfg->isOpen() && !m_cfg->isEditing())
        m_cfg->edit();
}

// Takes both calculation choices as they stand in the settings row, which is not posted here, and
// has them applied to all contracts.
void SettingsWindow::defineParaTodos()
{
    Prompter* p = m_session.prompter();
    if (!p || !p->confirm(QStringLiteral("Define este padrão de cálculo para todos os contratos")))
        return;
    writePending();
    WaitCursor wait;
    DefineParaTodosContratos(m_session.DM()->database(), m_cfg->value(QStringLiteral("CONSIDERAAGPG")),
                             m_cfg->value(QStringLiteral("CONSIDERAEMBARQ")));
}

void SettingsWindow::trocaPrefixo()
{
    Prompter* p = m_session.prompter();
    // Both prefixes are trimmed before the check, so blanks at either end never count as part of a
    // path.
    const QString from = m_from->text().trimmed(), to = m_to->text().trimmed();
    const PrefixCheck check = checkPrefixes(from, to);
    // The check comes before the question, so the user is not asked to confirm a swap that would
    // be refused.
    if (check != PrefixCheck::Ok) {
        if (p)
            p->information(prefixMessage(check));
        return;
    }
    if (!p || !p->confirm(QStringLiteral("Deseja realmente trocar ? ")))
        return;
    WaitCursor wait;
    if (TableDataset* paths = m_session.DM2()->table(QStringLiteral("tblCaminhosTroca"))) {
        // The dataset is closed first and handed over that way, so the routine does not start on
        // rows loaded earlier.
        paths->close();
        TrocaPrefixoCaminhos(*paths, from, to);
    }
}

// Works on the contracts now loaded in tblRegistros, not on the whole table, and does nothing
// while that dataset is closed.
void SettingsWindow::corrigeRtf()
{
    Dataset* contracts = m_session.DM()->dataset(QStringLiteral("tblRegistros"));
    if (!contracts || !contracts->isOpen())
        return;
    WaitCursor wait;
    QVector<ContractKey> keys;
    // The column positions are looked up once, ahead of the loop. Year, contract number and entity
    // together identify a contract.
    const int ano = contracts->fieldIndex(QStringLiteral("ANO")), contrato = contracts->fieldIndex(QStringLiteral("CONTRATO")),
              entidade = contracts->fieldIndex(QStringLiteral("ENTIDADE"));
    for (int row = 0; row < contracts->recordCount(); ++row)
        keys.append({contracts->value(row, ano).toInt(), contracts->value(row, contrato).toString(),
                     contracts->value(row, entidade).toString()});
    // Rows are read again only when at least one text was corrected, and not while a contract is
    // being edited.
    if (CorrigeObjetoRtf(m_session.DM()->database(), keys) > 0 && !contracts->isEditing())
        contracts->refresh();  // the rows in memory must not write the old text back
}

// Runs without a question. The clean-up goes first, so the phase check, made against today's date,
// sees the data as the clean-up left it.
void SettingsWindow::removeInconsistencias()
{
    WaitCursor wait;
    QSqlDatabase db = m_session.DM()->database();
    RemoveInconsistencias(db);
    verificafases(db, Clock::today());
}

// The close button, Escape and the title bar all end here, so every way out saves; there is no way
// to leave and discard the changes. The order matters: text still in a control reaches the row
// first, then the closing defaults are applied, then the row is posted.
void SettingsWindow::done(int result)
{
    writePending();
    // A row that is not in edit is put in edit, because the closing defaults have to be written
    // even when the user changed nothing.
    if (m_cfg->isOpen() && (m_cfg->isEditing() || m_cfg->edit())) {
        applyClosingDefaults(*m_cfg);
        // A row that cannot be saved is left as it was stored, without a message.
        if (!m_cfg->post(Dataset::ErrorPolicy::Quiet))
            m_cfg->cancel();
    }
    QDialog::done(result);
}

// Chooses the binder by the type of each registered control, with the map key as the column name.
// Types without a branch, the logo label and the radio boxes, are skipped and bound after the
// loop.
void SettingsWindow::bindFields()
{
    for (auto it = m_controls.constBegin(); it != m_controls.constEnd(); ++it) {
        const QString& column = it.key();
        if (auto* e = qobject_cast<QLineEdit*>(it.value())) {
            LineEditBinder* b = Bind::edit(e, m_cfg, column);
            // The company name is shown from the row but cannot be changed in this window.
            if (column == QLatin1String("RAZAO"))
                b->setReadOnly(true);
        } else if (auto* c = qobject_cast<QCheckBox*>(it.value())) {
            Bind::check(c, m_cfg, column);
        } else if (auto* d = qobject_cast<TXDBDateEdit*>(it.value())) {
            d->setDataSource(m_cfg);
            d->setDataField(column);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(it.value())) {
            Bind::memo(m, m_cfg, column);
        }
    }
    for (auto it = m_radios.constBegin(); it != m_radios.constEnd(); ++it) {
        QVariantList values;
        // One value per button in the order they were added, which is also the order of their ids:
        // three options give 0, 1, 2.
        for (int i = 0; i < it.value()->buttons().size(); ++i)
            values << i;
        Bind::radio(it.value(), m_cfg, it.key(), values);
    }
    // Kept in a member because loading and clearing the logo go through this binder and not
    // through the label.
    m_logoBinder = Bind::image(m_logo, m_cfg, QStringLiteral("LOGO"));
}
