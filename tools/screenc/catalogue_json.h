#pragma once
// The installer's catalogue of screens and outcomes (control/catalogue.h) as JSON, for the
// end-to-end tests: screens with their role, purpose, items and the fields the program
// writes (rows, width, a fixed column or the row of their anchor); outcomes with their
// screens, exit code and line; the exit codes of the runs that do no work.
#include <string>

namespace screenc {

std::string CatalogueJson();

}  // namespace screenc
