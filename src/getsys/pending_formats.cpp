// Placeholder until the readers and writers of these formats are written.
#include "getsys/readers.h"
#include "putsys/writers.h"
#include "tarvel/errors.h"

namespace getsys {
void ReadSfDoors(tarvel::Door&) { tarvel::RaiseError(5, 120); }
void ReadUserInfo(tarvel::Door&) { tarvel::RaiseError(5, 75); }
void ReadGtUser(tarvel::Door&) { tarvel::RaiseError(5, 45); }
void ReadTriBbs(tarvel::Door&) { tarvel::RaiseError(5, 73); }
}  // namespace getsys

namespace putsys {
void WriteSfDoors(tarvel::Door&) { tarvel::RaiseError(5, 120); }
void WriteUserInfo(tarvel::Door&) { tarvel::RaiseError(5, 75); }
void WriteTriBbs(tarvel::Door&) { tarvel::RaiseError(5, 73); }
}  // namespace putsys
