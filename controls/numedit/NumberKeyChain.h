#pragma once

#include <QChar>
#include <QString>
#include <functional>

// The key filter of the numeric edits: every character typed goes through it, so that the
// text stays a number with at most `decimals` decimals that fits the visible width.
namespace NumberKeys {

// Character codes of the keys the chain knows besides printable characters.
inline constexpr QChar CopyKey = QChar(3);
inline constexpr QChar BackspaceKey = QChar(8);
inline constexpr QChar EnterKey = QChar(13);
inline constexpr QChar PasteKey = QChar(22);
inline constexpr QChar CutKey = QChar(24);
inline constexpr QChar EscapeKey = QChar(27);

// The text with its caret; a selection runs from `cursor` for `selectionLength` characters.
struct EditState {
    QString text;
    int cursor = 0;
    int selectionLength = 0;
};

struct Options {
    int decimals = 2;
    bool dataAware = false;      // the data-aware edit also takes Esc (restores the field)
    bool buttonEnabled = false;  // "C" clicks the embedded button
    int maxLength = 0;           // 0: no limit
    // Room left in the visible width for this character; unset: always room.
    std::function<bool(const EditState&, QChar)> fits;
    // Asked before a key changes the text (the data link goes into edit, or the plain edit
    // is not read-only); unset: always allowed.
    std::function<bool()> beginEdit;
};

// Why a key or a paste was refused, in the user's words.
namespace Reasons {
inline const QString CommaSeparator = QStringLiteral("Use o ponto como separador decimal");
inline const QString NotANumber = QStringLiteral("Digite somente números");
inline const QString BeforeSign = QStringLiteral("Nada pode ser digitado antes do sinal de menos");
inline const QString NoDecimals = QStringLiteral("Este valor não tem casas decimais");
inline const QString DoesNotFit = QStringLiteral("O valor não cabe no campo");
// "No máximo 2 casas decimais"
QString TooManyDecimals(int decimals);
} // namespace Reasons

struct Result {
    enum class Clipboard { None, Copy, Cut, Paste };
    bool changed = false;       // the text, caret or selection changed
    bool beep = false;          // refused key
    QString reason;             // why the key was refused or dropped; empty when it was not
    bool clickButton = false;   // "C": the embedded button's click
    bool forwardToForm = false; // Enter or Esc: the window's own key handling gets it
    bool restoreField = false;  // Esc in the data-aware edit: the field's value comes back
    Clipboard clipboard = Clipboard::None;  // left to the edit, which owns the clipboard
};

Result Press(EditState& state, QChar key, const Options& options);

// Pasted text: its number's plain text typed character by character into an empty edit,
// each through Press; the caret ends at the end. A paste goes in whole or not at all: one that
// would lose decimals or digits, or whose "," is a decimal comma (1.234,56 or 25,5), leaves the
// state as it was and gives the reason.
Result PasteNumber(EditState& state, const QString& clipboardText, const Options& options);

} // namespace NumberKeys
