// Placeholder until the console driver and the font table are written.
#include "dosio/cons.h"
#include "dosio/routines.h"

namespace dosio {

void ConsDevice::Write(std::string_view bytes) { video_.Print(bytes); }
void ConsDevice::WriteLine(std::string_view bytes) { video_.PrintLine(bytes); }
const std::array<std::array<std::uint8_t, 8>, 128> kFont8x8{};

}  // namespace dosio
