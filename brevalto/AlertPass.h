#pragma once

#include <QString>
#include <functional>

class AlertsDataModule;
struct AlertsOpening;

// The window's choices as they stood when the walk began: the pass reads this copy, never the
// boxes themselves, which belong to the window's thread.
struct AlertBoxes {
    bool CheckBox1 = false;  // "Não considerar o registro de soluções"
    bool CheckBox2 = false;  // "Envia todos os e-mails mesmo se já tiver sido enviado"
    bool CheckBox3 = false;  // "Com solicitação de confirmação de leitura"
    int prioridade = 1;      // RadioGroup1: 0 "Alta", 1 "Normal", 2 "Baixa"
};

// What the pass over one database is given: the database opened with its settings checked, and
// the ways back to the window. Runs on the walk's thread.
struct AlertPassContext {
    AlertsDataModule& dm;
    const AlertsOpening& opening;
    QString caminhoDataBase;
    AlertBoxes boxes;
    std::function<void(const QString& message)> log;        // a line of the log
    std::function<void(const QString& text)> balloon;       // the status shown on the tray icon
    std::function<void(const QString& line)> errorLine;     // a line of the error panel
    std::function<bool()> stopRequested;                    // the program is ending: stop between mails
    int mailsSent = 0;                                      // the pass adds the mails that went out
    int mailsLeft = 0;                                      // and those it left to another run mailing them
};

// One alert pass over a database whose opening and settings passed the checks. An exception
// that leaves run() is logged by the walk, which goes on with the next database.
class AlertPass {
public:
    virtual ~AlertPass() = default;
    virtual void run(AlertPassContext& context) = 0;
};

