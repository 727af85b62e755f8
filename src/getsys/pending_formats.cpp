// Placeholder until the readers and writers of these formats are written.
#include "getsys/readers.h"
#include "putsys/writers.h"
#include "tarvel/errors.h"

namespace getsys {
void ReadTriBbs(tarvel::Door&) { tarvel::RaiseError(5, 73); }
}  // namespace getsys

namespace putsys {
void WriteTriBbs(tarvel::Door&) { tarvel::RaiseError(5, 73); }
}  // namespace putsys
