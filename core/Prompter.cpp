/*
 * Holds the shared prompter pointer, null until set and never deleted here.
 */
#include "Prompter.h"

namespace {
Prompter* g_prompter = nullptr;
}

Prompter* Prompter::instance()
{
    return g_prompter;
}

void Prompter::setInstance(Prompter* prompter)
{
    g_prompter = prompter;
}
