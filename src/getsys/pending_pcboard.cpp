// Placeholder until the PCBoard formats are written.
#include "getsys/readers.h"
#include "putsys/writers.h"
#include "tarvel/errors.h"

namespace getsys {
void ReadPcbDat(tarvel::Door&) { tarvel::RaiseError(5, 0); }
void ReadPcboardSys(tarvel::Door&) { tarvel::RaiseError(5, 50); }
void ReadUsersSys(tarvel::Door&) { tarvel::RaiseError(5, 0); }
}  // namespace getsys

namespace putsys {
void WritePcboardSys(tarvel::Door&) { tarvel::RaiseError(5, 50); }
void WriteUsersSys(tarvel::Door&) { tarvel::RaiseError(5, 0); }
}  // namespace putsys
