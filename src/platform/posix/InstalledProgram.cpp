#include "platform/InstalledProgram.h"

namespace InstalledProgram {

// The build knows where "make install" puts the program.
QString folder() { return QStringLiteral(TAPESTREL_INSTALLED_BINDIR); }

} // namespace InstalledProgram
