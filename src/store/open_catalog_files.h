#pragma once

#include "catalog/catalog_names.h"
#include "catalog/control_file.h"
#include "catalog/data_files.h"
#include "store/journal_kept_file.h"

namespace kornix::store {

// The files of an open catalogue, as a change writes them: its names, its data files, its control file, and its
// journal, kept between its changes while the program holds the catalogue.
struct OpenCatalogFiles {
  catalog::CatalogNames names;
  catalog::DataFiles dataFiles;
  catalog::ControlFile control;
  KeptJournalFile journalFile;
};

}  // namespace kornix::store
