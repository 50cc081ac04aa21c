#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QWidget>
#include <optional>

class QLineEdit;
class QTableView;
class QueryDataset;

// The catalogue's search list: the box "Localização do item", the read-only list of the products
// whose code or short description holds the typed text ("Código", "Descrição"), and the note
// "Duplo clique no item para selecionar". The list is searched again on every change of the box.
class ProductSearchList : public QWidget {
    Q_OBJECT
public:
    explicit ProductSearchList(QSqlDatabase db, QWidget* parent = nullptr);
    ~ProductSearchList() override;

    // Runs the search with the box as it stands; an error leaves the list empty.
    void search();
    // The rows found, in their order (the short description's).
    QueryDataset* rows() const { return m_rows; }
    QLineEdit* searchBox() const { return m_box; }
    QTableView* list() const { return m_list; }
    // The code of the row in hand; empty when the list is empty.
    QString currentCode() const;
    // Puts the list on the row of `codigo` (exact); false when it is not listed.
    bool showCode(const QString& codigo);

Q_SIGNALS:
    // The user put the list on a product (a key or a mouse press or release).
    void selected(const QString& codigo);
    // The user double-clicked a product.
    void chosen(const QString& codigo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSqlDatabase m_db;
    QueryDataset* m_rows = nullptr;
    QLineEdit* m_box = nullptr;
    QTableView* m_list = nullptr;
};

// "Visualização de produtos cadastrados" (TForm128): the product picker. It lists every product
// when shown; a double-click on a product chooses its code and closes the picker, "Fecha" closes
// it choosing nothing. Any window that needs a product code plugs it in through choose().
class ProductPicker : public QDialog {
    Q_OBJECT
public:
    explicit ProductPicker(QSqlDatabase db, QWidget* parent = nullptr);

    // The code double-clicked; nothing when the picker was closed with "Fecha".
    std::optional<QString> chosenCode() const { return m_chosen; }
    ProductSearchList* searchList() const { return m_search; }

    // Shows the picker modally; `code` (the shared state's ProdutoEscolhido) is overwritten only
    // when a product was chosen. True when one was.
    static bool choose(QSqlDatabase db, QString& code, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ProductSearchList* m_search = nullptr;
    std::optional<QString> m_chosen;
};
