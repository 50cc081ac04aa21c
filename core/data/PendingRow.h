#pragma once

class Dataset;
class Prompter;

// Storing the row a window holds pending, for the windows that store it themselves and say why
// it was refused (the child-record editors, the tender register, payment entry).
namespace PendingRow {

enum class Outcome {
    Stored,   // nothing was pending, or the row is stored
    Dropped,  // refused for its key, told, and the row is gone
    Refused,  // refused and told; the row stays in edit as typed
};

// Posts the pending row and says why it was refused, once: a repeated key that the data module
// answers in its own words (it drops the row and shows the one that holds the key) is not told
// a second time in the database's words.
Outcome post(Dataset& dataset, Prompter* prompter);

// The same as the window closes. A row refused for a key already told, as it stands, is dropped
// without a word, so that the window closes: as typed it can never be stored, and nothing stored
// goes with it. A refusal met here first is told and keeps the row, and the window, for the user
// to mend (or to close again).
Outcome postOnClose(Dataset& dataset, Prompter* prompter);

} // namespace PendingRow
