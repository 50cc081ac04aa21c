#pragma once

#include "products/ContractProducts.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QListWidget;
class Session;

// "Relação de Produtos x Entidades" (TForm131): the product lines of the contracts of the ticked
// entities, optionally only of contracts still active and only at each product's lowest price,
// in one of four orders, printed as "RELAÇÃO DE ENTIDADES x PRODUTOS". Users other than "A" see
// only the contracts of their business units.
class ProductsByEntityWindow : public QDialog {
    Q_OBJECT
public:
    explicit ProductsByEntityWindow(Session& session, QWidget* parent = nullptr);

    QListWidget* entities() const { return m_entities; }
    // What the window's choices ask for, and the rows they give in the printed order.
    EntityProductQuery query() const;
    QList<EntityProductRow> reportRows() const;
    // "Imprimir": the rows on the screen preview; false when nothing was shown.
    bool print();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void fillEntities();
    EntityProductOrder order() const;

    Session& m_session;
    QListWidget* m_entities = nullptr;
    QCheckBox* m_all = nullptr;
    QCheckBox* m_active = nullptr;
    QCheckBox* m_unique = nullptr;
    QCheckBox* m_lowest = nullptr;
    QButtonGroup* m_order = nullptr;
};
