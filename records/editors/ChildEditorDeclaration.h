#pragma once

#include "databinding/DatasetGridBinding.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class ChildEditor;
class Dataset;
class Session;

// How to declare a child-record editor
// ------------------------------------
// A child-record editor edits the rows of one table that hang on a record in hand (a contract,
// a contract's invoice, an entity) through the data module's dataset of that table. A member
// window is a function that fills a ChildEditorDeclaration and, when it needs more than the
// declaration gives, hooks in a few lambdas; the ChildEditor window builds everything else:
//
//     ChildEditorDeclaration d;
//     d.formName = "TForm14";                         // objectName, found by tests and callers
//     d.caption = "Cadastramento de eventos do contrato";
//     d.title = "CADASTRAMENTO DE EVENTOS CONTRATUAIS";
//     d.dataset = [](Session& s) { return s.DM()->TblEventos; };
//     d.scope = EditorScope::contract();              // ANO, CONTRATO, ENTIDADE of the contract in hand
//     d.fields = {EditorField::date("DATA", "Data da criação"),
//                 EditorField::text("ASSUNTO", "Evento"),
//                 EditorField::richText("EVENTO", "Descrição do evento")};
//     d.columns = {{"DATA", "Data criação"}, {"ASSUNTO", "Evento"}};
//     d.keyField = "DATA";                            // entering it starts editing, key written again
//     d.todayFields = {"DATA"};                       // "Novo" puts today there
//     d.focusAfterNew = "DATA";
//     d.deleteQuestion = "Vai excluir este evento";
//     ChildEditor window(d, session, parent);
//     window.exec();
//
// What the window does by itself, for every member:
// - the scope key: the dataset is (re)opened on the scope's values when it is not already on
//   them; "Novo" and entering `keyField` write the scope's values into the row;
// - the contract header (ANO, CONTRATO, ENTIDADE, period and the read-only object of the contract
//   row) when `contractHeader` is set;
// - an edit page and a list page when `editPage`/`listPage` are named (a double click in the list
//   goes back to the edit page), otherwise the list under the form on one page;
// - "Novo" (or `newButtonText`) appends a row; first page; focus on `focusAfterNew`. Every new
//   row, however begun ("Novo", entering `keyField`, typing into an empty list), gets the scope,
//   `newValues`, today in `todayFields` and then `onNew`;
// - the unique-on-leave rule when `uniqueField` is set (see below);
// - "Exclui": `deleteRefusal` may refuse (it says why), then `deleteQuestion` under "Confirmação",
//   Yes deletes the current row;
// - Enter moves to the next field, except in rich-text fields where it starts a new line;
// - closing stores the pending row; a row that cannot be stored shows the translated error and
//   keeps the window open, so nothing typed is lost without the user knowing. `beforeClose` may
//   drop or fix the pending row first, `afterClose` cleans up once it is stored.

// One edited field and the control that edits it.
struct EditorField {
    enum class Kind {
        Text,      // one-line edit (the column's width limits it)
        Date,      // data-aware date edit with its calendar
        Number,    // data-aware numeric edit ("," and "." both type the decimal separator)
        Check,     // check box over an "S"/"N" column
        Radio,     // radio group: `items` shown, `values` stored
        Choice,    // editable list of `items`; a chosen item is cut to the column's width
        Lookup,    // list of the values of another dataset (`listSource`, `listField`)
        RichText,  // rich-text editor over an RTF column; Enter starts a new line
        ReadOnly,  // shown, never edited
    };
    QString field;
    QString label;
    Kind kind = Kind::Text;
    QString name;              // objectName of the control; the field name when empty
    QStringList items;         // Radio and Choice
    QVariantList values;       // Radio: stored code of each item
    int columns = 1;           // Radio: items per row
    bool beside = false;       // on the row of the field before it
    int stretch = 1;           // RichText: share of the free height
    int decimals = -1;         // Number: decimals shown (-1: none for whole numbers, else two)
    std::function<Dataset*(Session&)> listSource;  // Lookup
    QString listField;         // Lookup: key and shown field of the list

    static EditorField text(const QString& field, const QString& label) { return make(field, label, Kind::Text); }
    static EditorField date(const QString& field, const QString& label) { return make(field, label, Kind::Date); }
    static EditorField number(const QString& field, const QString& label) { return make(field, label, Kind::Number); }
    static EditorField check(const QString& field, const QString& label) { return make(field, label, Kind::Check); }
    static EditorField richText(const QString& field, const QString& label) { return make(field, label, Kind::RichText); }
    static EditorField readOnly(const QString& field, const QString& label) { return make(field, label, Kind::ReadOnly); }
    static EditorField radio(const QString& field, const QString& label, const QStringList& items,
                             const QVariantList& values, int columns)
    {
        EditorField f = make(field, label, Kind::Radio);
        f.items = items;
        f.values = values;
        f.columns = columns;
        return f;
    }
    static EditorField choice(const QString& field, const QString& label, const QStringList& items)
    {
        EditorField f = make(field, label, Kind::Choice);
        f.items = items;
        return f;
    }
    static EditorField lookup(const QString& field, const QString& label, std::function<Dataset*(Session&)> source,
                              const QString& listField)
    {
        EditorField f = make(field, label, Kind::Lookup);
        f.listSource = std::move(source);
        f.listField = listField;
        return f;
    }
    // The same field, placed on the row of the field before it.
    EditorField besidePrevious() const
    {
        EditorField f = *this;
        f.beside = true;
        return f;
    }
    EditorField withDecimals(int count) const
    {
        EditorField f = *this;
        f.decimals = count;
        return f;
    }
    EditorField named(const QString& objectName) const
    {
        EditorField f = *this;
        f.name = objectName;
        return f;
    }

private:
    static EditorField make(const QString& field, const QString& label, Kind kind)
    {
        EditorField f;
        f.field = field;
        f.label = label;
        f.kind = kind;
        return f;
    }
};

// One column of the key the rows hang on, and where its value comes from.
struct EditorScopeColumn {
    QString column;
    std::function<QVariant(Session&)> value;
};

namespace EditorScope {
// ANO, CONTRATO, ENTIDADE := AnoAtual, ContratoAtual, EntidadeAtual.
QList<EditorScopeColumn> contract();
// ENTIDADE := EntidadeAtual.
QList<EditorScopeColumn> entity();
// The contract key and further columns (an invoice's NOTAFISCAL and SEQ, ...).
QList<EditorScopeColumn> contractPlus(const QList<EditorScopeColumn>& more);
} // namespace EditorScope

// Where the cursor goes when the window is shown.
enum class EditorStart { Keep, First, Last };

struct ChildEditorDeclaration {
    QString formName;          // objectName of the window (TForm2, ...)
    QString caption;           // window title
    QString title;             // title panel; none when empty
    std::function<Dataset*(Session&)> dataset;
    QList<EditorScopeColumn> scope = EditorScope::contract();
    bool contractHeader = true;

    QList<EditorField> fields;
    QList<GridColumn> columns; // the list; fields with their titles
    QString editPage;          // both named: two pages, the form and the list
    QString listPage;
    int width = 900;
    int height = 640;

    QString newButtonText = QStringLiteral("Novo");
    QString deleteButtonText = QStringLiteral("Exclui");
    QVariantMap newValues;     // set on "Novo" besides the scope
    QStringList todayFields;   // set to today on "Novo"
    QString focusAfterNew;
    QString keyField;          // entering it starts editing and writes the scope again
    bool keyRefillAlways = false; // ... even when the row is already being edited

    // The unique-on-leave rule: when `uniqueField` is left with a value other than the one it had
    // when entered, the rows of the scope that hold the new value are counted; the row in hand
    // never counts (a stored row that gets its own value back is not a duplicate). When one is
    // found, the pending change is cancelled (a new row goes away) and the cursor moves to that
    // row, without a message. `uniqueFromEmpty` false: a value typed into an empty field (a new
    // row's number) is left to the save, where the key violation catches it.
    QString uniqueField;
    bool uniqueFromEmpty = true;

    QString deleteQuestion;    // "Vai excluir este ..."
    // Says "Nenhum registro para excluir" when there is no row.
    bool deleteNeedsRow = false;
    // Stores the pending row before asking (errors ignored).
    bool postBeforeDelete = false;
    // Returns the refusal to show, or an empty text when the row may be deleted.
    std::function<QString(ChildEditor&)> deleteRefusal;
    // Deletes the current row in place of the dataset's own delete, so that rows hanging on it
    // go in the same transaction; returns "" or why nothing was deleted.
    std::function<QString(ChildEditor&)> removeRow;

    EditorStart start = EditorStart::Last;
    bool editOnShow = false;   // the current row is put in edit when the window shows

    // Hooks, all optional.
    std::function<void(ChildEditor&)> onBuild;   // the controls exist (extra buttons, handlers)
    std::function<void(ChildEditor&)> onShow;    // the dataset is open and positioned
    std::function<void(ChildEditor&)> onNew;     // after the defaults of a new row
    std::function<void(ChildEditor&)> afterDelete; // after "Exclui", whatever the answer
    std::function<void(ChildEditor&)> onListDoubleClick; // after going back to the edit page
    std::function<void(ChildEditor&)> beforeClose; // may cancel or fix the pending row
    std::function<void(ChildEditor&)> afterClose;  // the row is stored; clean-up
};

// The rows' columns where another window lists them (the contract page's records grids): the
// list's own columns, then the other edited fields under their labels, so every column shown
// has the caption this editor gives it.
QList<GridColumn> recordColumns(const ChildEditorDeclaration& declaration);
