/*
 * Edits one RTF work file in a modal dialog: the file is read into the editor on first show and
 * written back when the dialog is done, whatever the result code. Tool bar handlers merge small
 * formats into the text, and selectionChanged() carries the format at the cursor back to the tool
 * bar. Both directions share m_updating, which keeps the second from setting off the first. A
 * successful load() is the condition for save(), and the outcome of that save is what the caller
 * reads after closing.
 */
#include "TemplateEditorWindow.h"

#include "Prompter.h"
#include "banner/XBanner.h"
#include "richedit/RichTextEdit.h"
#include "rtf/RtfWriter.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFile>
#include <QFontComboBox>
#include <QLabel>
#include <QSaveFile>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The substitution table and the editor's starting formats both use this name; they must agree, or
// new text would miss the substitution.
const QString kDefaultFont = QStringLiteral("MS Sans Serif");

// The templates were written in the Windows default dialog font; its name stays in the saved
// documents while the screen shows a font this machine has.
void substituteDefaultFont()
{
    // The static initialiser runs the lambda once per process, because the substitution table
    // belongs to the whole application and not to one window.
    static const bool done = [] {
        QFont::insertSubstitutions(kDefaultFont, {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                                                  QStringLiteral("Sans Serif")});
        return true;
    }();
    Q_UNUSED(done);
}

// RTF that holds what the editor drops on saving: tables, pictures, embedded objects.
bool holdsUnkeptContent(const QByteArray& rtf)
{
    // A plain search of the raw bytes, so "\shp" also finds longer control words such as
    // "\shppict". A hit changes nothing by itself; it makes save() ask before writing.
    return rtf.contains("\\trowd") || rtf.contains("\\pict") || rtf.contains("\\object") || rtf.contains("\\shp");
}

struct NamedColor {
    const char* name;
    QColor color;
};

// The order sets the combo's indices: load() selects index 0, which is black. selectionChanged()
// looks a colour up by value, so text in a colour outside this table leaves the combo with no
// entry selected.
const NamedColor kColors[] = {
    {"Preto", QColor(0, 0, 0)},          {"Marrom", QColor(128, 0, 0)},     {"Verde", QColor(0, 128, 0)},
    {"Oliva", QColor(128, 128, 0)},      {"Azul-marinho", QColor(0, 0, 128)}, {"Roxo", QColor(128, 0, 128)},
    {"Azul-petróleo", QColor(0, 128, 128)}, {"Cinza", QColor(128, 128, 128)}, {"Prata", QColor(192, 192, 192)},
    {"Vermelho", QColor(255, 0, 0)},     {"Verde-limão", QColor(0, 255, 0)}, {"Amarelo", QColor(255, 255, 0)},
    {"Azul", QColor(0, 0, 255)},         {"Fúcsia", QColor(255, 0, 255)},   {"Ciano", QColor(0, 255, 255)},
    {"Branco", QColor(255, 255, 255)},
};

} // namespace

TemplateEditorWindow::TemplateEditorWindow(const QString& workFile, QWidget* parent, Prompter* prompter)
    : QDialog(parent)
    , m_workFile(workFile)
    , m_prompter(prompter)
{
    substituteDefaultFont();
    setObjectName(QStringLiteral("TF_EditorMinuta"));
    setWindowTitle(QStringLiteral("Edição minuta do contrato"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* banner = new XBanner(this);
    banner->setCaption(QStringLiteral("EDIÇÃO DE MINUTA"));
    banner->setMinimumHeight(28);
    layout->addWidget(banner);

    m_editor = new RichTextEdit(this);
    m_editor->setObjectName(QStringLiteral("Editor"));
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab types a tab character into the template instead of moving the focus away.
    m_editor->setTabChangesFocus(false);
    // The selection stays visible when the tool bar takes the focus.
    QPalette pal = m_editor->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    m_editor->setPalette(pal);

    // The tool bar is built after the editor, since its cut, copy and paste actions connect
    // straight to m_editor; the layout still places it above.
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("StandardToolBar"));
    buildToolBar(bar);
    layout->addWidget(bar);
    layout->addWidget(m_editor, 1);

    auto* reminder = new QLabel(QStringLiteral("Campos variáveis inserir #campo99#  onde 99 é o número do campo editável de 1 "
                                               "a 35 | Data por extenso coloque a variável #dt#"),
                                this);
    reminder->setObjectName(QStringLiteral("Panel1"));
    reminder->setWordWrap(true);
    // A label leaves its background unpainted by default, so the yellow Window colour needs
    // auto-fill to show.
    reminder->setAutoFillBackground(true);
    QPalette yellow = reminder->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 160));
    yellow.setColor(QPalette::WindowText, Qt::black);
    reminder->setPalette(yellow);
    reminder->setMargin(6);
    layout->addWidget(reminder);

    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &TemplateEditorWindow::selectionChanged);
    connect(m_editor, &QTextEdit::selectionChanged, this, &TemplateEditorWindow::selectionChanged);
    // Gives the tool bar a first state from the empty document; load() calls it again once the
    // real text is in.
    selectionChanged();
    // Text typed into an empty document takes the templates' default font.
    m_editor->document()->setDefaultFont(QFont(kDefaultFont, 8));
    // The document's default font is not a property of the characters, so the family and size are
    // also put on the typing format, where they become part of the text.
    QTextCharFormat start;
    start.setFontFamilies({kDefaultFont});
    start.setFontPointSize(8);
    m_editor->setCurrentCharFormat(start);
    resize(1040, 640);
}

Prompter* TemplateEditorWindow::prompter() const
{
    return m_prompter ? m_prompter : Prompter::instance();
}

// Makes an action owned by the window and files it in m_actions under its object name.
// buildToolBar(), selectionChanged() and the public action() find it by that name, so names must
// be unique.
QAction* TemplateEditorWindow::addAction(const QString& name, const QString& text, const QString& hint, bool checkable)
{
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    // "short|long": the tip shows the first part, the status line the whole.
    action->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
    // Takes the part after the last bar: "Tópicos|Entrar com tópicos" gives the tip "Tópicos" and
    // the status "Entrar com tópicos". A hint without a bar serves whole for both.
    action->setStatusTip(hint.section(QLatin1Char('|'), -1));
    action->setCheckable(checkable);
    m_actions.insert(name, action);
    return action;
}

void TemplateEditorWindow::buildToolBar(QToolBar* bar)
{
    bar->addAction(addAction(QStringLiteral("CutButton"), QStringLiteral("Recortar"), QStringLiteral("Recortar seleção"), false));
    bar->addAction(addAction(QStringLiteral("CopyButton"), QStringLiteral("Copiar"),
                             QStringLiteral("Copiar seleção para a área de transferência"), false));
    bar->addAction(addAction(QStringLiteral("PasteButton"), QStringLiteral("Colar"),
                             QStringLiteral("Colar da área de transferência"), false));
    // These lookups must follow the addAction() calls above, because operator[] on the hash would
    // insert a null action for a name it does not hold.
    connect(m_actions[QStringLiteral("CutButton")], &QAction::triggered, m_editor, &QTextEdit::cut);
    connect(m_actions[QStringLiteral("CopyButton")], &QAction::triggered, m_editor, &QTextEdit::copy);
    connect(m_actions[QStringLiteral("PasteButton")], &QAction::triggered, m_editor, &QTextEdit::paste);
    bar->addSeparator();

    m_fontName = new QFontComboBox(bar);
    m_fontName->setObjectName(QStringLiteral("FontName"));
    m_fontName->setToolTip(QStringLiteral("Selecionar fonte"));
    bar->addWidget(m_fontName);
    connect(m_fontName, &QFontComboBox::textActivated, this, [this](const QString& family) {
        if (m_updating)
            return;
        // The format carries the family alone, so merging it leaves the size, weight and colour of
        // the selected text as they are.
        QTextCharFormat f;
        f.setFontFamilies({family});
        applyCharFormat(f);
    });

    m_fontSize = new QSpinBox(bar);
    m_fontSize->setObjectName(QStringLiteral("FontSize"));
    m_fontSize->setRange(1, 1638);
    m_fontSize->setToolTip(QStringLiteral("Tamanho da fonte"));
    m_fontSize->setStatusTip(QStringLiteral("Selecionar tamanho da fontes"));
    bar->addWidget(m_fontSize);
    // valueChanged also fires when selectionChanged() calls setValue(), so without the m_updating
    // test merely moving the cursor would write the size shown into the text.
    connect(m_fontSize, &QSpinBox::valueChanged, this, [this](int points) {
        if (m_updating)
            return;
        QTextCharFormat f;
        f.setFontPointSize(points);
        applyCharFormat(f);
    });
    bar->addSeparator();

    // Builds one toggle button from a function that sets a property on a format. The function runs
    // first on a blank format to draw the caption in its own style, then again at each toggle, so
    // the connection keeps a copy of it.
    auto style = [this, bar](const QString& name, const QString& text, const QString& hint, auto apply) {
        QAction* a = addAction(name, text, hint, true);
        QTextCharFormat look;
        apply(look, true);
        QFont font = a->font();
        font.setBold(look.fontWeight() >= QFont::Bold);
        font.setItalic(look.fontItalic());
        font.setUnderline(look.fontUnderline());
        a->setFont(font);
        bar->addAction(a);
        connect(a, &QAction::toggled, this, [this, apply](bool on) {
            if (m_updating)
                return;
            QTextCharFormat f;
            // Switching off writes an explicit value, such as QFont::Normal; a merge leaves alone
            // any property the new format lacks, so an empty format would not remove the bold.
            apply(f, on);
            applyCharFormat(f);
        });
    };
    style(QStringLiteral("BoldButton"), QStringLiteral("N"), QStringLiteral("Negrito"),
          [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    style(QStringLiteral("ItalicButton"), QStringLiteral("I"), QStringLiteral("Itálico"),
          [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
    style(QStringLiteral("UnderlineButton"), QStringLiteral("S"), QStringLiteral("Underline"),
          [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); });
    bar->addSeparator();

    m_alignGroup = new QActionGroup(this);
    // Exclusive, so checking the button of the current alignment unchecks the previous one and
    // selectionChanged() has to set just one.
    m_alignGroup->setExclusive(true);
    // AlignAbsolute keeps left and right literal; without it Qt swaps the two in right-to-left
    // text.
    const struct { const char* name; const char* text; const char* hint; Qt::Alignment alignment; } aligns[] = {
        {"LeftAlign", "Esq.", "Alinhar a esquerda", Qt::AlignLeft | Qt::AlignAbsolute},
        {"CenterAlign", "Centro", "Centralizar", Qt::AlignHCenter},
        {"RightAlign", "Dir.", "Alinhar a direita", Qt::AlignRight | Qt::AlignAbsolute},
        {"JustifyAlign", "Just.", "", Qt::AlignJustify},
    };
    for (const auto& a : aligns) {
        QAction* action = addAction(QString::fromLatin1(a.name), QString::fromUtf8(a.text), QString::fromUtf8(a.hint), true);
        action->setData(int(a.alignment));
        m_alignGroup->addAction(action);
        bar->addAction(action);
        // Uses triggered, which setChecked() does not emit, so neither the group nor
        // selectionChanged() can realign a paragraph by changing the checks.
        connect(action, &QAction::triggered, this, [this, action] {
            if (!m_updating)
                setAlignment(Qt::Alignment(action->data().toInt()));
        });
    }
    bar->addSeparator();

    QAction* bullets = addAction(QStringLiteral("BulletsButton"), QStringLiteral("Tópicos"),
                                 QStringLiteral("Tópicos|Entrar com tópicos"), true);
    bar->addAction(bullets);
    // toggled does fire on setChecked(), so the guard keeps a cursor move into or out of a list
    // from rebuilding or dissolving it.
    connect(bullets, &QAction::toggled, this, [this](bool on) {
        if (!m_updating)
            setBullets(on);
    });

    m_colorName = new QComboBox(bar);
    m_colorName->setObjectName(QStringLiteral("ColorName"));
    m_colorName->setToolTip(QStringLiteral("SElecionar cor da letra"));
    for (const NamedColor& c : kColors) {
        QPixmap swatch(12, 12);
        swatch.fill(c.color);
        m_colorName->addItem(QIcon(swatch), QString::fromUtf8(c.name), c.color);
    }
    bar->addWidget(m_colorName);
    connect(m_colorName, &QComboBox::activated, this, [this](int index) {
        if (m_updating)
            return;
        QTextCharFormat f;
        f.setForeground(m_colorName->itemData(index).value<QColor>());
        applyCharFormat(f);
    });
}

// With a selection the format goes on the selected text; without one it becomes the format of
// what is typed next.
void TemplateEditorWindow::applyCharFormat(const QTextCharFormat& format)
{
    m_editor->mergeCurrentCharFormat(format);
    // Hands the focus back so that typing goes on in the text right after a tool bar command.
    m_editor->setFocus();
}

void TemplateEditorWindow::setAlignment(Qt::Alignment alignment)
{
    m_editor->setAlignment(alignment);
    m_editor->setFocus();
}

void TemplateEditorWindow::setBullets(bool on)
{
    QTextCursor cursor = m_editor->textCursor();
    // Groups the changes to several paragraphs into a single undo step; each path below must reach
    // endEditBlock().
    cursor.beginEditBlock();
    if (on) {
        QTextListFormat list;
        list.setStyle(QTextListFormat::ListDisc);
        list.setIndent(1);
        cursor.createList(list);
    } else {
        // Every selected paragraph leaves its list.
        const int end = cursor.selectionEnd();
        // Without a selection, start and end are both the cursor position. With the cursor at 14
        // and paragraphs starting at 10 and 20, the loop handles the one at 10 and stops because
        // 20 is past 14.
        QTextBlock block = m_editor->document()->findBlock(cursor.selectionStart());
        while (block.isValid() && block.position() <= end) {
            if (QTextList* list = block.textList()) {
                // Removing a paragraph from a list moves the list's indent onto the paragraph
                // itself, so the indent is cleared afterwards. The block format is read after the
                // removal, or setting it would put the paragraph back in the list.
                list->remove(block);
                QTextCursor c(block);
                QTextBlockFormat f = block.blockFormat();
                f.setIndent(0);
                c.setBlockFormat(f);
            }
            block = block.next();
        }
    }
    cursor.endEditBlock();
    m_editor->setFocus();
}

// Copies the format at the cursor to the buttons and combos. It returns early while the tool bar
// does not exist yet.
void TemplateEditorWindow::selectionChanged()
{
    if (!m_fontName)
        return;
    // Stays set until the last control is updated, since setChecked() and setValue() below emit
    // the signals that format the text. A return added in between would leave the tool bar without
    // effect.
    m_updating = true;
    const QTextCharFormat f = m_editor->currentCharFormat();
    m_actions[QStringLiteral("BoldButton")]->setChecked(f.fontWeight() >= QFont::Bold);
    m_actions[QStringLiteral("ItalicButton")]->setChecked(f.fontItalic());
    m_actions[QStringLiteral("UnderlineButton")]->setChecked(f.fontUnderline());
    const QTextCursor cursor = m_editor->textCursor();
    m_actions[QStringLiteral("BulletsButton")]->setChecked(cursor.currentList() != nullptr);
    const QFont font = f.font();
    const QStringList families = f.fontFamilies().toStringList();
    // Text without a family of its own shows the document's default, as does text without a size
    // further down.
    const QString family = families.isEmpty() ? m_editor->document()->defaultFont().family() : families.first();
    m_fontName->setCurrentFont(QFont(family));
    // Set separately so that the stored family name is displayed even if the font list does not
    // contain it.
    m_fontName->setEditText(family);
    const double points = f.fontPointSize() > 0 ? f.fontPointSize() : m_editor->document()->defaultFont().pointSizeF();
    // The spin box holds whole points, so 10.5 shows as 11. The text keeps its 10.5, because the
    // handler ignores changes made during the update.
    m_fontSize->setValue(qRound(points));
    const QColor color = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(Qt::black);
    const int colorIndex = m_colorName->findData(color);
    m_colorName->setCurrentIndex(colorIndex);
    const Qt::Alignment a = m_editor->alignment();
    const char* name = (a & Qt::AlignHCenter)   ? "CenterAlign"
                       : (a & Qt::AlignJustify) ? "JustifyAlign"
                       : (a & Qt::AlignRight)   ? "RightAlign"
                                                : "LeftAlign";
    m_actions[QString::fromLatin1(name)]->setChecked(true);
    m_updating = false;
}

bool TemplateEditorWindow::load()
{
    // Set before the file is opened, so a failed attempt, or a load() called ahead of showing, is
    // not repeated by showEvent().
    m_triedLoad = true;
    QFile file(m_workFile);
    if (!file.open(QIODevice::ReadOnly)) {
        prompter()->error(QStringLiteral("Não foi possível ler o arquivo da minuta (%1): %2").arg(m_workFile, file.errorString()));
        m_loaded = false;
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Must look at the bytes as read: once setRtf() has run, the document no longer tells what was
    // dropped.
    m_unkeptContent = holdsUnkeptContent(bytes);
    m_editor->setRtf(bytes);
    m_loaded = true;
    m_colorName->setCurrentIndex(0);
    selectionChanged();
    m_editor->setFocus();
    return true;
}

void TemplateEditorWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The rejection is queued so that the dialog finishes showing before it closes. It still
    // passes through done(), where save() refuses because nothing was loaded.
    if (!m_triedLoad && !load())
        QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
}

bool TemplateEditorWindow::save()
{
    if (!m_loaded)
        return false;   // what could not be read is never written over
    if (m_unkeptContent
        && !prompter()->confirm(QStringLiteral("A minuta contém tabelas ou figuras que este editor não conserva. "
                                               "Gravar assim mesmo, sem elas?")))
        return false;
    // QSaveFile writes to a temporary file and replaces the work file in commit(), so an error at
    // any step before that leaves the old contents in place.
    QSaveFile file(m_workFile);
    const QByteArray bytes = Rtf::write(m_editor->document());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        prompter()->error(QStringLiteral("Não foi possível gravar o arquivo da minuta (%1).").arg(m_workFile));
        return false;
    }
    return true;
}

// Accepting, rejecting and the title bar's close button all arrive here, so each of them saves. A
// failed or declined save does not keep the window open; it shows in savedFile().
void TemplateEditorWindow::done(int result)
{
    if (!m_closing) {
        // Set before saving, so a second call neither asks nor writes again and m_saved keeps the
        // first outcome.
        m_closing = true;
        m_updating = false;
        m_saved = save();
    }
    QDialog::done(result);
}
