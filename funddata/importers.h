#pragma once

// The importers of every fund-data file type, installed into an import engine for one run. Each
// keeps its tables and look-ups for the run, so a run gets its own set.

namespace db {
class Database;
}

namespace funddata {

class ImportEngine;

void InstallImporters(ImportEngine &engine, db::Database &dbPELK);

} // namespace funddata
