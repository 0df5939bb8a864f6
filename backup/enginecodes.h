#pragma once

// The engine's result codes: their texts, and which error classes each operation turns into a
// code (the rest it passes on, or gives 99 for).

#include <QString>

namespace backup {

enum class EngineOperation { Backup, Restore, Verify, Catalog, RetrieveComment };

QString engineCodeText(int code);

// Called inside a catch block: the code of the error in flight, or -1 when `operation` does not
// map it (an error of another kind, or an engine class the operation leaves alone).
int mappedCode(EngineOperation operation);

} // namespace backup
